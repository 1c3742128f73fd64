#pragma once
// The text cells of the data sheet as a value type. Cells are kept column by column in blocks of
// rows; each block packs its texts into one buffer. A copy of a grid shares the list of blocks
// until one of them writes: the writer then copies the list (the block pointers) and the block it
// touches, so undo snapshots of a large sheet cost little more than the cells that changed after
// them, and taking one costs nothing whatever the size.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SheetGrid {
public:
  SheetGrid() = default;
  SheetGrid(int rows, int cols) { resize(rows, cols); }
  // A copy shares the blocks and their list.
  SheetGrid(const SheetGrid& other);
  SheetGrid& operator=(const SheetGrid& other);
  SheetGrid(SheetGrid&&) noexcept = default;
  SheetGrid& operator=(SheetGrid&&) noexcept = default;

  int rowcount() const { return rows; }
  int colcount() const { return cols; }

  // Cell text in UTF-8; empty outside the grid. The view stays valid until the next write.
  std::string_view cell(int r, int c) const;
  bool cellempty(int r, int c) const;
  void setcell(int r, int c, std::string_view text);
  // Changes the size; cells that fall off are forgotten, new cells are empty. Adding columns at
  // an unchanged row count costs only the new columns.
  void resize(int newrows, int newcols);
  // Calls f(r, text) for rows from..to of column c in order (rows outside the grid skipped),
  // walking the column's blocks instead of looking up every cell: for readers of whole columns.
  template <class F>
  void eachcell(int c, int from, int to, F&& f) const
  {
    if (c < 0 || c >= cols) return;
    from = from < 0 ? 0 : from;
    to = to >= rows ? rows - 1 : to;
    for (int r = from; r <= to;) {
      const Block* b = slot(r, c).get();
      const int base = r / blockrows * blockrows;
      const int end = std::min(to, base + blockrows - 1);
      if (!b) {
        for (; r <= end; ++r) f(r, std::string_view());
        continue;
      }
      // Held in locals: f may write memory, and the compiler would read them again for every cell.
      const char* text = b->text.data();
      const std::uint32_t* ends = b->ends();
      const int last = std::min(end, base + static_cast<int>(b->count) - 1);
      std::uint32_t start = b->start(r - base);
      for (; r <= last; ++r) {
        const std::uint32_t stop = ends[r - base];
        f(r, std::string_view(text + start, stop - start));
        start = stop;
      }
      for (; r <= end; ++r) f(r, std::string_view());
    }
  }
  // The last row from `from` on whose cell in column c holds text; -1 when there is none.
  int lastfilledrow(int c, int from) const;
  // Writes the cells of column c in rows blk * blockrows to blk * blockrows + blockrows - 1 at
  // once: texts[i] for row blk * blockrows + i (rows beyond the grid are ignored). A text may
  // view the cell it replaces.
  // Several threads may write blocks of their own at once after unshare().
  void setblock(int c, int blk, const std::string_view* texts);
  // Gives the grid a list of blocks of its own (a copy shares its list until it writes), so that
  // writers of blocks on several threads find nothing to copy: called before they start.
  void unshare() { own(); }
  // Empties every cell, keeping the size.
  void clear();
  // Moves whole rows: the result's row i is the old row order[i] (order holds every row once).
  // `keepgoing`, when given, hears the share done; once it answers false the grid stays as it was
  // and the answer is false.
  bool permuterows(const std::vector<int>& order, const std::function<bool(double)>& keepgoing = {});
  // Moves column `from` to position `to`, the columns between shifting by one.
  void movecolumn(int from, int to);
  // Empty rows or columns before row or column `at`; the ones from `at` on move down or right.
  void insertrows(int at, int count);
  void insertcolumns(int at, int count);
  // Removes the listed rows or columns (any order, repeats ignored); the rest close up.
  void removerows(const std::vector<int>& which);
  void removecolumns(const std::vector<int>& which);

  // True when both hold the very same cells: one is a copy of the other and neither has been
  // written since (a write copies a block that another grid shares). For a task that built a new
  // grid from a copy of the sheet's: whether the sheet has changed meanwhile.
  bool samecells(const SheetGrid& other) const
  {
    return rows == other.rows && cols == other.cols && (list == other.list || all() == other.all());
  }

  // Bytes held by the blocks that this grid shares with no other grid (for the benchmarks).
  std::size_t unsharedbytes() const;

  static constexpr int blockrows = 128;
  // The largest sheet: limits that keep a mistyped count or a ragged file from exhausting memory
  // (the block pointers alone take rows x cols / 8 bytes).
  static constexpr long long maxrows = 10'000'000, maxcols = 1'000'000, maxcells = 2'000'000'000;
  static bool canhold(long long rows, long long cols) { return rows <= maxrows && cols <= maxcols && rows * cols <= maxcells; }

  // Test seam: when set, called each time a grid is about to take memory for its cells (a copy,
  // a resize, a block written or rebuilt). Tests make it throw std::bad_alloc at a chosen call to
  // check that a change it interrupts leaves the sheet, its views and undo as they were. The
  // program never sets it.
  static inline void (*allocationhook)() = nullptr;

private:
  static void allocating()
  {
    if (allocationhook) allocationhook();
  }

  // A block keeps offsets only up to its last filled row (rows from `count` on are empty), in
  // room sized when it is made: a short column (a transposed sheet has a million of them) does not
  // pay for 128 rows. The offsets follow the block in its own allocation, as readers of a column
  // meet them right after it.
  struct Block {
    std::string text;         // the texts, one after the other
    std::uint32_t room = 0;   // offsets there is room for
    std::uint32_t count = 0;  // offsets kept; the last is text.size()
    Block() = default;
    Block(const Block&) = delete;   // the offsets would stay behind: copyblock
    Block& operator=(const Block&) = delete;
    // End offset of each cell's text in `text`.
    std::uint32_t* ends() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* ends() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
    std::uint32_t end(int i) const { return static_cast<std::uint32_t>(i) < count ? ends()[i] : static_cast<std::uint32_t>(text.size()); }
    std::uint32_t start(int i) const { return i == 0 ? 0 : end(i - 1); }
    std::string_view at(int i) const
    {
      const std::uint32_t s = start(i);
      return std::string_view(text.data() + s, end(i) - s);
    }
  };
  static_assert(sizeof(Block) % alignof(std::uint32_t) == 0);
  using BlockP = std::shared_ptr<Block>;
  using BlockList = std::vector<BlockP>;

  const BlockList& all() const
  {
    static const BlockList none;
    return list ? *list : none;
  }
  // The list to write to: copied first while another grid shares it.
  BlockList& own();
  Block& writable(int r, int c);
  // A block holding texts[0..n-1]; null when they are all empty.
  static BlockP pack(const std::string_view* texts, int n);
  // An empty block with room for `room` offsets; a copy of b with room for at least `room`.
  static BlockP makeblock(int room);
  static BlockP copyblock(const Block& b, int room);
  std::size_t slotindex(int r, int c) const { return static_cast<std::size_t>(c) * nblocks + static_cast<std::size_t>(r / blockrows); }
  const BlockP& slot(int r, int c) const { return (*list)[slotindex(r, c)]; }

  int rows = 0;
  int cols = 0;
  std::size_t nblocks = 0;      // blocks per column
  // Column after column, each column's blocks top to bottom, in one array; a null block: all
  // empty. Shared by copies of the grid; null while the grid has no cells.
  std::shared_ptr<BlockList> list;
};
