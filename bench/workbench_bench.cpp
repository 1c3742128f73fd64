// The data sheet at 100,000 rows by 50 columns: reading the whole selection, recording undo
// snapshots, and typing a cell with the history running.
#include <benchmark/benchmark.h>

#include "workbench/sheetreset.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"
#include "workbench/undo.h"

namespace {

const int datarows = 100000;
const int datacols = 50;

void fill(DataSheet& sheet, int rows = datarows, int cols = datacols)
{
  initializeGrid(sheet);
  SheetGrid g = sheet.grid();
  g.resize(rows + 3, cols + 4);
  for (int c = 4; c < cols + 4; ++c) {
    g.setcell(1, c, "-");
    g.setcell(2, c, "C" + std::to_string(c));
  }
  for (int r = 3; r < rows + 3; ++r) {
    const std::string name = std::to_string(r - 2);
    g.setcell(r, 0, name);
    g.setcell(r, 1, "Black");
    g.setcell(r, 2, "Dot");
    g.setcell(r, 3, name);
    for (int c = 4; c < cols + 4; ++c) g.setcell(r, c, formatgeneral((r * 31 + c * 7) % 1000 / 8.0, 15, '.'));
  }
  sheet.setgrid(g);
}

DataSheet& bigsheet()
{
  static DataSheet* sheet = [] {
    auto* s = new DataSheet;
    fill(*s);
    return s;
  }();
  return *sheet;
}

// Reads the whole data block of `sheet` as numbers, once per iteration.
void readwhole(benchmark::State& state, DataSheet& sheet)
{
  const auto sel = SheetSelection::range(3, 4, sheet.rowcount() - 1, sheet.colcount() - 1);
  for (auto _ : state) {
    TmyarrayP arr = nullptr;
    getarray(sheet, sel, arr, false);
    benchmark::DoNotOptimize(arr);
    freearray(arr);
  }
}

void BM_getarray_100000x50(benchmark::State& state) { readwhole(state, bigsheet()); }
BENCHMARK(BM_getarray_100000x50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as separate columns.
void readcolumnswhole(benchmark::State& state, DataSheet& sheet)
{
  const auto sel = SheetSelection::range(3, 4, sheet.rowcount() - 1, sheet.colcount() - 1);
  for (auto _ : state) {
    TcolumnsP cols = nullptr;
    getcolumns(sheet, sel, cols);
    benchmark::DoNotOptimize(cols);
    freecolumns(cols);
  }
}

void BM_getcolumns_100000x50(benchmark::State& state) { readcolumnswhole(state, bigsheet()); }
BENCHMARK(BM_getcolumns_100000x50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million rows of ten columns: what a window that reads its selection on the UI thread holds
// the window for.
DataSheet& tallsheet()
{
  static DataSheet* sheet = [] {
    auto* s = new DataSheet;
    fill(*s, 1000000, 10);
    return s;
  }();
  return *sheet;
}

void BM_getarray_1000000x10(benchmark::State& state) { readwhole(state, tallsheet()); }
BENCHMARK(BM_getarray_1000000x10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_getcolumns_1000000x10(benchmark::State& state) { readcolumnswhole(state, tallsheet()); }
BENCHMARK(BM_getcolumns_1000000x10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with its first column a group column of five labels: the readers look for rows left
// wholly empty between its labels.
DataSheet& groupedsheet()
{
  static DataSheet* sheet = [] {
    auto* s = new DataSheet;
    fill(*s);
    SheetGrid g = s->grid();
    g.setcell(1, 4, "Group");
    for (int r = 3; r < datarows + 3; ++r) g.setcell(r, 4, "g" + std::to_string(r % 5));
    s->setgrid(g);
    return s;
  }();
  return *sheet;
}

void BM_getarray_grouped_100000x50(benchmark::State& state) { readwhole(state, groupedsheet()); }
BENCHMARK(BM_getarray_grouped_100000x50)->Unit(benchmark::kMillisecond)->UseRealTime();

// One snapshot after a command that rewrote one whole column.
void BM_snapshot_after_column_rewrite(benchmark::State& state)
{
  DataSheet& sheet = bigsheet();
  UndoStore undo(sheet);
  undo.undosave(false);
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int c = 4 + (k++ % datacols);
    sheet.beginbatch();
    for (int r = 3; r < sheet.rowcount(); ++r) sheet.setcell(r, c, QStringLiteral("1.5"));
    sheet.endbatch();
    state.ResumeTiming();
    undo.undosave(false);
  }
}
BENCHMARK(BM_snapshot_after_column_rewrite)->Unit(benchmark::kMicrosecond);

// Memory of ten snapshots, each after one column was rewritten: what the history holds beyond
// the sheet itself.
void BM_ten_snapshots_memory(benchmark::State& state)
{
  for (auto _ : state) {
    DataSheet sheet;
    fill(sheet);
    const std::size_t sheetbytes = sheet.grid().unsharedbytes();
    UndoStore undo(sheet);
    undo.undosave(false);
    std::size_t extra = 0;
    for (int i = 0; i < 10; ++i) {
      sheet.beginbatch();
      for (int r = 3; r < sheet.rowcount(); ++r) sheet.setcell(r, 4 + i, QStringLiteral("2.25"));
      sheet.endbatch();
      extra += sheet.grid().unsharedbytes();
      undo.undosave(false);
    }
    state.counters["sheet_MB"] = double(sheetbytes) / 1e6;
    state.counters["history_extra_MB"] = double(extra) / 1e6;
  }
}
BENCHMARK(BM_ten_snapshots_memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten full rewrites (a sort or transform of everything) kept in the history.
void BM_ten_full_rewrites_memory(benchmark::State& state)
{
  for (auto _ : state) {
    DataSheet sheet;
    fill(sheet);
    UndoStore undo(sheet);
    undo.undosave(false);
    std::size_t total = sheet.grid().unsharedbytes();
    for (int i = 0; i < 10; ++i) {
      {
        SheetGrid g = sheet.grid();
        std::vector<int> order(static_cast<std::size_t>(g.rowcount()));
        for (int r = 0; r < g.rowcount(); ++r) order[static_cast<std::size_t>(r)] = r < 3 ? r : g.rowcount() - 1 - (r - 3);
        g.permuterows(order);
        sheet.setgrid(g);
      }
      total += sheet.grid().unsharedbytes();
      undo.undosave(false);
    }
    state.counters["all_states_MB"] = double(total) / 1e6;
  }
}
BENCHMARK(BM_ten_full_rewrites_memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The user types one cell: the write, the change signals and the single-cell undo state.
void BM_type_cell_100000x50(benchmark::State& state)
{
  DataSheet& sheet = bigsheet();
  UndoStore undo(sheet);
  undo.undosave(false);
  int k = 0;
  for (auto _ : state) {
    const int r = 3 + (k * 7919) % datarows;
    sheet.setData(sheet.cellindex(r, 4 + k % datacols), QString::number(k), Qt::EditRole);
    ++k;
  }
}
BENCHMARK(BM_type_cell_100000x50)->Unit(benchmark::kMicrosecond);

void BM_undo_step_100000x50(benchmark::State& state)
{
  DataSheet& sheet = bigsheet();
  UndoStore undo(sheet);
  undo.undosave(false);
  for (auto _ : state) {
    state.PauseTiming();
    sheet.setData(sheet.cellindex(5, 5), QStringLiteral("x"), Qt::EditRole);
    state.ResumeTiming();
    undo.undo();
  }
}
BENCHMARK(BM_undo_step_100000x50)->Unit(benchmark::kMicrosecond);

} // namespace
