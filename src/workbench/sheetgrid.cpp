#include "workbench/sheetgrid.h"

#include <algorithm>
#include <cstring>

namespace {
std::size_t blockcount(int rows) { return static_cast<std::size_t>((rows + SheetGrid::blockrows - 1) / SheetGrid::blockrows); }
} // namespace

SheetGrid::SheetGrid(const SheetGrid& other) : rows(other.rows), cols(other.cols), nblocks(other.nblocks), list(other.list) {}

SheetGrid& SheetGrid::operator=(const SheetGrid& other)
{
  if (this != &other) *this = SheetGrid(other);
  return *this;
}

std::string_view SheetGrid::cell(int r, int c) const
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return {};
  const BlockP& b = slot(r, c);
  if (!b) return {};
  const int i = r % blockrows;
  const std::uint32_t start = i == 0 ? 0 : b->ends[i - 1];
  return std::string_view(b->text).substr(start, b->ends[i] - start);
}

bool SheetGrid::cellempty(int r, int c) const
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return true;
  const BlockP& b = slot(r, c);
  if (!b) return true;
  const int i = r % blockrows;
  return b->ends[i] == (i == 0 ? 0u : b->ends[i - 1]);
}

SheetGrid::BlockList& SheetGrid::own()
{
  if (!list || list.use_count() > 1) {
    allocating();
    list = list ? std::make_shared<BlockList>(*list) : std::make_shared<BlockList>();
  }
  return *list;
}

SheetGrid::Block& SheetGrid::writable(int r, int c)
{
  BlockP& b = own()[slotindex(r, c)];
  if (!b || b.use_count() > 1) allocating();
  if (!b) b = std::make_shared<Block>();
  else if (b.use_count() > 1) b = std::make_shared<Block>(*b);
  return *b;
}

int SheetGrid::lastfilledrow(int c, int from) const
{
  if (c < 0 || c >= cols || rows == 0) return -1;
  from = std::max(from, 0);
  // From the bottom, a block at a time: a block's end offsets show its last non-empty cell.
  for (int blk = (rows - 1) / blockrows; blk >= 0 && (blk + 1) * blockrows > from; --blk) {
    const Block* b = slot(blk * blockrows, c).get();
    if (!b || b->ends[blockrows - 1] == 0) continue;
    for (int i = std::min(blockrows, rows - blk * blockrows) - 1; i >= 0; --i) {
      const int r = blk * blockrows + i;
      if (r < from) return -1;
      if (b->ends[i] != (i == 0 ? 0u : b->ends[i - 1])) return r;
    }
  }
  return -1;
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
  allocating();
  newrows = std::max(newrows, 0);
  newcols = std::max(newcols, 0);
  const std::size_t newblocks = blockcount(newrows);
  const int keptcols = std::min(cols, newcols);
  const std::size_t kept = std::min(nblocks, newblocks);
  // Forget the cells below the new last row inside the last kept block, so that growing again
  // shows empty cells. Those blocks are made first: until the end nothing changes.
  std::vector<BlockP> trimmed;
  const int keep = newrows % blockrows;
  const bool trim = newrows < rows && newblocks > 0 && keep != 0;
  if (trim) {
    trimmed.resize(static_cast<std::size_t>(keptcols));
    for (int c = 0; c < keptcols; ++c) {
      const BlockP& b = (*list)[static_cast<std::size_t>(c) * nblocks + newblocks - 1];
      if (!b) continue;
      auto t = std::make_shared<Block>(*b);
      t->text.resize(t->ends[keep - 1]);
      for (int k = keep; k < blockrows; ++k) t->ends[k] = t->ends[keep - 1];
      trimmed[static_cast<std::size_t>(c)] = std::move(t);
    }
  }
  const std::size_t size = static_cast<std::size_t>(newcols) * newblocks;
  if (newblocks == nblocks && list && list.use_count() == 1) {
    // Columns come and go at the end: nothing else moves.
    list->resize(size);
  } else {
    // A new list; the blocks move out of a list no other grid shares.
    auto out = std::make_shared<BlockList>(size);
    const bool shared = list && list.use_count() > 1;
    for (std::size_t c = 0; c < static_cast<std::size_t>(keptcols); ++c)
      for (std::size_t b = 0; b < kept; ++b) {
        BlockP& from = (*list)[c * nblocks + b];
        (*out)[c * newblocks + b] = shared ? from : std::move(from);
      }
    list = std::move(out);
  }
  for (std::size_t c = 0; c < trimmed.size(); ++c)
    if (trimmed[c]) (*list)[c * newblocks + newblocks - 1] = std::move(trimmed[c]);
  nblocks = newblocks;
  rows = newrows;
  cols = newcols;
}

void SheetGrid::setblock(int c, int blk, const std::string_view* texts)
{
  if (c < 0 || c >= cols || blk < 0 || static_cast<std::size_t>(blk) >= nblocks) return;
  const int n = std::min(blockrows, rows - blk * blockrows);
  std::size_t total = 0;
  for (int i = 0; i < n; ++i) total += texts[i].size();
  const std::size_t target = slotindex(blk * blockrows, c);
  if (total == 0) {
    if (slot(blk * blockrows, c)) own()[target] = nullptr;
    return;
  }
  allocating();
  auto block = std::make_shared<Block>();
  block->text.reserve(total);
  for (int i = 0; i < n; ++i) {
    block->text.append(texts[i]);
    block->ends[i] = static_cast<std::uint32_t>(block->text.size());
  }
  for (int i = n; i < blockrows; ++i) block->ends[i] = static_cast<std::uint32_t>(block->text.size());
  own()[target] = std::move(block);   // the texts may have viewed the old block: replaced only now
}

void SheetGrid::clear()
{
  if (!list) return;
  if (list.use_count() == 1) std::fill(list->begin(), list->end(), nullptr);
  else {
    allocating();
    list = std::make_shared<BlockList>(list->size());
  }
}

bool SheetGrid::permuterows(const std::vector<int>& order, const std::function<bool(double)>& keepgoing)
{
  // Each new block is packed in one pass, its text measured first so that it takes no more room
  // than it holds.
  allocating();
  auto out = std::make_shared<BlockList>(all().size());
  std::string_view texts[blockrows];
  const double all = static_cast<double>(cols) * static_cast<double>(nblocks);
  for (int c = 0; c < cols; ++c) {
    for (std::size_t b = 0; b < nblocks; ++b) {
      // Asked every few thousand rows: a block's rows are read from anywhere in the column.
      if (keepgoing && b % 32 == 0 && !keepgoing((static_cast<double>(c) * static_cast<double>(nblocks) + static_cast<double>(b)) / all))
        return false;
      std::size_t total = 0;
      for (int i = 0; i < blockrows; ++i) {
        const int r = static_cast<int>(b) * blockrows + i;
        texts[i] = r < rows && r < static_cast<int>(order.size()) ? cell(order[static_cast<std::size_t>(r)], c) : std::string_view();
        total += texts[i].size();
      }
      if (total == 0) continue;
      auto block = std::make_shared<Block>();
      block->text.reserve(total);
      for (int i = 0; i < blockrows; ++i) {
        block->text.append(texts[i]);
        block->ends[i] = static_cast<std::uint32_t>(block->text.size());
      }
      (*out)[static_cast<std::size_t>(c) * nblocks + b] = std::move(block);
    }
  }
  list = std::move(out);
  return true;
}

void SheetGrid::movecolumn(int from, int to)
{
  if (from < 0 || to < 0 || from >= cols || to >= cols || from == to) return;
  BlockList& blocks = own();
  const auto column = [&](int c) { return blocks.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(c) * nblocks); };
  if (from < to) std::rotate(column(from), column(from + 1), column(to + 1));
  else std::rotate(column(to), column(from), column(from + 1));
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
  allocating();
  BlockList& blocks = own();
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * nblocks),
                static_cast<std::size_t>(count) * nblocks, nullptr);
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
  BlockList& blocks = own();
  std::size_t kept = 0;
  for (int c = 0; c < cols; ++c) {
    if (gone[static_cast<std::size_t>(c)]) continue;
    for (std::size_t b = 0; b < nblocks; ++b) blocks[kept * nblocks + b] = std::move(blocks[static_cast<std::size_t>(c) * nblocks + b]);
    ++kept;
  }
  blocks.resize(kept * nblocks);
  cols = static_cast<int>(kept);
}

std::size_t SheetGrid::unsharedbytes() const
{
  std::size_t total = 0;
  if (!list || list.use_count() > 1) return 0;
  for (const auto& b : *list)
    if (b && b.use_count() == 1) total += sizeof(Block) + b->text.capacity();
  return total;
}
