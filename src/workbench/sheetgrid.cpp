#include "workbench/sheetgrid.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "numerics/hotloops.h"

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
  return b->at(r % blockrows);
}

bool SheetGrid::cellempty(int r, int c) const
{
  if (r < 0 || c < 0 || r >= rows || c >= cols) return true;
  const BlockP& b = slot(r, c);
  if (!b) return true;
  const int i = r % blockrows;
  return b->end(i) == b->start(i);
}

SheetGrid::BlockList& SheetGrid::own()
{
  if (!list || list.use_count() > 1) {
    allocating();
    list = list ? std::make_shared<BlockList>(*list) : std::make_shared<BlockList>();
  }
  return *list;
}

SheetGrid::BlockP SheetGrid::makeblock(int room)
{
  struct Free {
    void operator()(Block* b) const
    {
      b->~Block();
      ::operator delete(b);
    }
  };
  void* memory = ::operator new(sizeof(Block) + static_cast<std::size_t>(room) * sizeof(std::uint32_t));
  Block* b = new (memory) Block;
  b->room = static_cast<std::uint32_t>(room);
  return BlockP(b, Free{});   // which frees the block itself when it cannot take it
}

SheetGrid::BlockP SheetGrid::copyblock(const Block& b, int room)
{
  BlockP copy = makeblock(std::max(room, static_cast<int>(b.count)));
  copy->text = b.text;
  copy->count = b.count;
  std::copy(b.ends(), b.ends() + b.count, copy->ends());
  return copy;
}

SheetGrid::Block& SheetGrid::writable(int r, int c)
{
  BlockP& b = own()[slotindex(r, c)];
  // Room for every row of the block the grid has now, so that typing down a column makes it once.
  const int room = std::min(blockrows, rows - r / blockrows * blockrows);
  const bool grow = b && b->room < static_cast<std::uint32_t>(room);
  if (!b || b.use_count() > 1 || grow) allocating();
  if (!b) b = makeblock(room);
  else if (b.use_count() > 1) b = copyblock(*b, room);
  else if (grow) {
    BlockP larger = makeblock(room);
    std::copy(b->ends(), b->ends() + b->count, larger->ends());
    larger->count = b->count;
    larger->text = std::move(b->text);
    b = std::move(larger);
  }
  return *b;
}

int SheetGrid::lastfilledrow(int c, int from) const
{
  if (c < 0 || c >= cols || rows == 0) return -1;
  from = std::max(from, 0);
  // From the bottom, a block at a time: a block's end offsets show its last non-empty cell.
  for (int blk = (rows - 1) / blockrows; blk >= 0 && (blk + 1) * blockrows > from; --blk) {
    const Block* b = slot(blk * blockrows, c).get();
    if (!b || b->text.empty()) continue;
    for (int i = std::min({blockrows, rows - blk * blockrows, static_cast<int>(b->count)}) - 1; i >= 0; --i) {
      const int r = blk * blockrows + i;
      if (r < from) return -1;
      if (b->end(i) != b->start(i)) return r;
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
  const auto n = static_cast<std::uint32_t>(i) + 1;
  std::uint32_t* ends = b.ends();
  if (b.count < n) {
    std::fill(ends + b.count, ends + n, static_cast<std::uint32_t>(b.text.size()));
    b.count = n;
  }
  const std::uint32_t start = b.start(i);
  const std::uint32_t oldlen = ends[i] - start;
  b.text.replace(start, oldlen, text);
  const auto delta = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(oldlen);
  if (delta != 0)
    for (std::uint32_t k = n - 1; k < b.count; ++k) ends[k] = static_cast<std::uint32_t>(ends[k] + delta);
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
      if (!b || b->count <= static_cast<std::uint32_t>(keep)) continue;
      BlockP t = makeblock(keep);
      t->count = static_cast<std::uint32_t>(keep);
      std::copy(b->ends(), b->ends() + keep, t->ends());
      t->text.assign(b->text, 0, t->ends()[keep - 1]);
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
  const std::size_t target = slotindex(blk * blockrows, c);
  BlockP block = pack(texts, n);
  if (!block) {
    if (slot(blk * blockrows, c)) own()[target] = nullptr;
    return;
  }
  own()[target] = std::move(block);   // the texts may have viewed the old block: replaced only now
}

SheetGrid::BlockP SheetGrid::pack(const std::string_view* texts, int n)
{
  // Measured first, so that the block takes no more room than it holds; offsets stop at the
  // last filled row.
  std::size_t total = 0;
  int filled = 0;
  for (int i = 0; i < n; ++i)
    if (!texts[i].empty()) {
      total += texts[i].size();
      filled = i + 1;
    }
  if (total == 0) return nullptr;
  allocating();
  BlockP block = makeblock(filled);
  block->text.reserve(total);
  std::uint32_t* ends = block->ends();
  for (int i = 0; i < filled; ++i) {
    block->text.append(texts[i]);
    ends[i] = static_cast<std::uint32_t>(block->text.size());
  }
  block->count = static_cast<std::uint32_t>(filled);
  return block;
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
  allocating();
  auto out = std::make_shared<BlockList>(all().size());
  // Pieces of a column are independent: each reads the old blocks and fills its own slots of
  // `out`, on several threads. They go in rounds, between which the calling thread asks whether
  // to go on: so it is asked as often, whatever the threads do.
  constexpr std::size_t piece = 32;   // blocks: a few thousand rows read from anywhere in the column
  const std::size_t pieces = (nblocks + piece - 1) / piece;
  const std::size_t total = static_cast<std::size_t>(cols) * pieces;
  // A round holds about a million cells, a tenth of a second's work on one thread, also where the
  // columns are short (a transposed sheet): each round ends by waiting for the slowest thread,
  // which on a busy machine may sit out milliseconds.
  const std::size_t blocks = std::max<std::size_t>(1, std::min(piece, nblocks));
  const std::size_t rowsper = static_cast<std::size_t>(std::clamp(rows, 1, blockrows));
  const std::size_t round = std::max<std::size_t>(1, (std::size_t{1} << 20) / rowsper / blocks);
  for (std::size_t first = 0; first < total; first += round) {
    if (keepgoing && !keepgoing(static_cast<double>(first) / static_cast<double>(total))) return false;
    parallelfor(
        static_cast<int>(std::min(round, total - first)),
        [&](int k) {
          const std::size_t at = first + static_cast<std::size_t>(k);
          const int c = static_cast<int>(at / pieces);
          const std::size_t from = at % pieces * piece;
          std::string_view texts[blockrows];
          for (std::size_t b = from; b < std::min(from + piece, nblocks); ++b) {
            for (int i = 0; i < blockrows; ++i) {
              const int r = static_cast<int>(b) * blockrows + i;
              texts[i] = r < rows && r < static_cast<int>(order.size()) ? cell(order[static_cast<std::size_t>(r)], c) : std::string_view();
            }
            (*out)[static_cast<std::size_t>(c) * nblocks + b] = pack(texts, blockrows);
          }
        },
        // A cell read from a random row costs a miss of the cache or two.
        static_cast<double>(blocks) * blockrows * 100.0);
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
    if (b && b.use_count() == 1) total += sizeof(Block) + b->room * sizeof(std::uint32_t) + b->text.capacity();
  return total;
}
