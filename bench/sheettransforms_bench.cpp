// The in-place transforms and the removal of uninformative lines on 100,000 x 50 cells. Large
// selections are read and written on several threads: the times are wall time, and QARN_THREADS=1
// gives the one-thread figures. The target: well under a second each.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "numerics/numbers.h"
#include "workbench/selection.h"
#include "workbench/sheetremove.h"
#include "workbench/sheettransforms.h"
#include "workbench/workbook.h"

namespace {

const int datarows = 100000;
const int datacols = 50;

// Positive values with a few ties, and every fifth column all zero (for the removal); filled
// block by block, as the file readers and paste fill a sheet.
SheetGrid sheetof(bool zerocolumns)
{
  SheetGrid g(datarows + 3, datacols + 4);
  constexpr int B = SheetGrid::blockrows;
  std::vector<std::string> texts(B);
  std::string_view views[B];
  for (int c = 1; c < datacols + 4; ++c) {
    if (c == 3) continue;
    for (int blk = 0; blk * B < datarows + 3; ++blk) {
      for (int k = 0; k < B; ++k) {
        const int r = blk * B + k;
        if (r < 3) texts[k].clear();
        else if (c == 1) texts[k] = "Black";
        else if (c == 2) texts[k] = "Dot";
        else if (zerocolumns && c % 5 == 0) texts[k] = "0";
        else texts[k] = formatgeneral(1 + ((r * 7919 + c * 31) % 100003) / 7.0, 15, '.');
        views[k] = texts[k];
      }
      g.setblock(c, blk, views);
    }
  }
  for (int c = 4; c < datacols + 4; ++c) {
    g.setcell(1, c, "-");
    g.setcell(2, c, std::to_string(c));
  }
  return g;
}

void runtransform(benchmark::State& state, void (*command)(Workbook&, const SheetSelection&), int cols)
{
  const SheetGrid g = sheetof(false);
  Workbook book;
  const SheetSelection sel = SheetSelection::range(3, 4, datarows + 2, 3 + cols);
  for (auto _ : state) {
    state.PauseTiming();
    book.startup();
    book.sheet.setgrid(g);
    state.ResumeTiming();
    command(book, sel);
    benchmark::DoNotOptimize(book.sheet.rowcount());
  }
}

void BM_log(benchmark::State& s) { runtransform(s, logtransform, datacols); }
void BM_subtractmean(benchmark::State& s) { runtransform(s, subtractmean, datacols); }
void BM_removetrend(benchmark::State& s) { runtransform(s, removetrend, 2); }
void BM_ranks(benchmark::State& s) { runtransform(s, converttoranks, datacols); }
void BM_rowpercentage(benchmark::State& s) { runtransform(s, rowpercentage, datacols); }
void BM_rownormalize(benchmark::State& s) { runtransform(s, rownormalizelength, datacols); }
void BM_bookstein(benchmark::State& s) { runtransform(s, booksteinfit, datacols); }
BENCHMARK(BM_log)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_subtractmean)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_removetrend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ranks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_rowpercentage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_rownormalize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_bookstein)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_removeuninformative(benchmark::State& state)
{
  const SheetGrid g = sheetof(true);
  Workbook book;
  const RemoveKinds all{true, true, true, true};
  for (auto _ : state) {
    state.PauseTiming();
    book.startup();
    book.sheet.setgrid(g);
    state.ResumeTiming();
    removeuninformative(book, all, all);
    benchmark::DoNotOptimize(book.sheet.colcount());
  }
}
BENCHMARK(BM_removeuninformative)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
