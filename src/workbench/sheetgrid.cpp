#include "workbench/sheetgrid.h"

#include <algorithm>
#include <cstring>

namespace {
int blockcount(int rows) { return (rows + SheetGrid::blockrows - 1) / SheetGrid::blockrows; }
} // namespace

std::string_view SheetGrid::cell(int r, int c) const
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return {};
  const BlockP& b = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(r / blockrows)];
  if (!b) return {};
  const int i = r % blockrows;
  const std::uint32_t start = i == 0 ? 0 : b->ends[i - 1];
  return std::string_view(b->text).substr(start, b->ends[i] - start);
}

bool SheetGrid::cellempty(int r, int c) const
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return true;
  const BlockP& b = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(r / blockrows)];
  if (!b) return true;
  const int i = r % blockrows;
  return b->ends[i] == (i == 0 ? 0u : b->ends[i - 1]);
}

SheetGrid::Block& SheetGrid::writable(int r, int c)
{
  BlockP& b = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(r / blockrows)];
  if (!b) b = std::make_shared<Block>();
  else if (b.use_count() > 1) b = std::make_shared<Block>(*b);
  return *b;
}

void SheetGrid::setcell(int r, int c, std::string_view text)
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return;
  if (text.empty() && cellempty(r, c)) return;
  Block& b = writable(r, c);
  const int i = r % blockrows;
  const std::uint32_t start = i == 0 ? 0 : b.ends[i - 1];
  const std::uint32_t oldlen = b.ends[i] - start;
  b.text.replace(start, oldlen, text);
  const auto delta = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(oldlen);
  if (delta != 0)
    for (int k = i; k < blockrows; ++k) b.ends[k] = static_cast<std::uint32_t>(b.ends[k] + delta);
}

void SheetGrid::resize(int newrows, int newcols)
{
  newrows = std::max(newrows, 0);
  newcols = std::max(newcols, 0);
  if (newrows < rows) {
    // Forget the cells below the new last row inside the last kept block, so that growing again
    // shows empty cells.
    const int keep = newrows % blockrows;
    for (int c = 0; c < cols; ++c) {
      auto& col = columns[static_cast<std::size_t>(c)];
      col.resize(static_cast<std::size_t>(blockcount(newrows)));
      if (keep == 0 || col.empty() || !col.back()) continue;
      BlockP& b = col.back();
      if (b.use_count() > 1) b = std::make_shared<Block>(*b);
      b->text.resize(b->ends[keep - 1]);
      for (int k = keep; k < blockrows; ++k) b->ends[k] = b->ends[keep - 1];
    }
  }
  const auto nblocks = static_cast<std::size_t>(blockcount(newrows));
  if (nblocks != static_cast<std::size_t>(blockcount(rows)))
    for (auto& col : columns) col.resize(nblocks);
  columns.resize(static_cast<std::size_t>(newcols), std::vector<BlockP>(nblocks));
  rows = newrows;
  cols = newcols;
}

void SheetGrid::setblock(int c, int blk, const std::string_view* texts)
{
  if (c < 0 || c >= cols || blk < 0 || blk >= blockcount(rows)) return;
  const int n = std::min(blockrows, rows - blk * blockrows);
  std::size_t total = 0;
  for (int i = 0; i < n; ++i) total += texts[i].size();
  BlockP& slot = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(blk)];
  if (total == 0) {
    slot = nullptr;
    return;
  }
  auto block = std::make_shared<Block>();
  block->text.reserve(total);
  for (int i = 0; i < n; ++i) {
    block->text.append(texts[i]);
    block->ends[i] = static_cast<std::uint32_t>(block->text.size());
  }
  for (int i = n; i < blockrows; ++i) block->ends[i] = static_cast<std::uint32_t>(block->text.size());
  slot = std::move(block);   // the texts may have viewed the old block: replaced only now
}

void SheetGrid::clear()
{
  for (auto& col : columns) std::fill(col.begin(), col.end(), nullptr);
}

void SheetGrid::permuterows(const std::vector<int>& order)
{
  // Each new block is packed in one pass.
  std::vector<std::vector<BlockP>> out(static_cast<std::size_t>(cols));
  const int nblocks = blockcount(rows);
  for (int c = 0; c < cols; ++c) {
    auto& col = out[static_cast<std::size_t>(c)];
    col.resize(static_cast<std::size_t>(nblocks));
    for (int b = 0; b < nblocks; ++b) {
      auto block = std::make_shared<Block>();
      for (int i = 0; i < blockrows; ++i) {
        const int r = b * blockrows + i;
        if (r < rows && r < static_cast<int>(order.size())) block->text.append(cell(order[static_cast<std::size_t>(r)], c));
        block->ends[i] = static_cast<std::uint32_t>(block->text.size());
      }
      if (!block->text.empty()) col[static_cast<std::size_t>(b)] = std::move(block);
    }
  }
  columns = std::move(out);
}

void SheetGrid::movecolumn(int from, int to)
{
  if (from < 0 || to < 0 || from >= cols || to >= cols || from == to) return;
  auto moved = std::move(columns[static_cast<std::size_t>(from)]);
  columns.erase(columns.begin() + from);
  columns.insert(columns.begin() + to, std::move(moved));
}

void SheetGrid::insertrows(int at, int count)
{
  if (count <= 0 || at < 0 || at > rows) return;
  const int old = rows;
  resize(rows + count, cols);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < at; ++r) order.push_back(r);
  for (int r = old; r < old + count; ++r) order.push_back(r);
  for (int r = at; r < old; ++r) order.push_back(r);
  permuterows(order);
}

void SheetGrid::insertcolumns(int at, int count)
{
  if (count <= 0 || at < 0 || at > cols) return;
  columns.insert(columns.begin() + at, static_cast<std::size_t>(count),
                 std::vector<BlockP>(static_cast<std::size_t>(blockcount(rows))));
  cols += count;
}

void SheetGrid::removerows(const std::vector<int>& which)
{
  std::vector<bool> gone(static_cast<std::size_t>(rows), false);
  int n = 0;
  for (int r : which)
    if (r >= 0 && r < rows && !gone[static_cast<std::size_t>(r)]) {
      gone[static_cast<std::size_t>(r)] = true;
      ++n;
    }
  if (n == 0) return;
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(rows - n));
  for (int r = 0; r < rows; ++r)
    if (!gone[static_cast<std::size_t>(r)]) order.push_back(r);
  permuterows(order);
  resize(rows - n, cols);
}

void SheetGrid::removecolumns(const std::vector<int>& which)
{
  std::vector<bool> gone(static_cast<std::size_t>(cols), false);
  for (int c : which)
    if (c >= 0 && c < cols) gone[static_cast<std::size_t>(c)] = true;
  std::vector<std::vector<BlockP>> kept;
  for (int c = 0; c < cols; ++c)
    if (!gone[static_cast<std::size_t>(c)]) kept.push_back(std::move(columns[static_cast<std::size_t>(c)]));
  columns = std::move(kept);
  cols = static_cast<int>(columns.size());
}

std::size_t SheetGrid::unsharedbytes() const
{
  std::size_t total = 0;
  for (const auto& col : columns)
    for (const auto& b : col)
      if (b && b.use_count() == 1) total += sizeof(Block) + b->text.capacity();
  return total;
}
