// Editing the data sheet at 100,000 rows: pasting 100,000 x 20 cells and sorting the rows.
#include <benchmark/benchmark.h>

#include <string>

#include "workbench/sheetreset.h"
#include "numerics/numbers.h"
#include "workbench/sheetcommands.h"
#include "workbench/workbook.h"

namespace {

const int datarows = 100000;
const int datacols = 20;

QString clipboardtext()
{
  std::string t;
  for (int r = 0; r < datarows; ++r) {
    for (int c = 0; c < datacols; ++c) {
      if (c > 0) t += '\t';
      t += formatgeneral(((r * 7919 + c * 31) % 100003) / 7.0, 15, '.');
    }
    t += "\r\n";
  }
  return QString::fromStdString(t);
}

void BM_paste_100000x20(benchmark::State& state)
{
  const QString text = clipboardtext();
  Workbook book;
  for (auto _ : state) {
    state.PauseTiming();
    book.startup();
    state.ResumeTiming();
    pastecells(book, 3, 4, text);
    benchmark::DoNotOptimize(book.sheet.rowcount());
  }
}
BENCHMARK(BM_paste_100000x20)->Unit(benchmark::kMillisecond);

void BM_sort_100000rows(benchmark::State& state)
{
  const QString text = clipboardtext();
  Workbook book;
  book.startup();
  pastecells(book, 3, 4, text);
  bool descending = false;
  for (auto _ : state) {
    // Alternating directions, so that every run has real work to do.
    SheetGrid g = book.sheet.grid();
    sortsheetrows(g, 4, descending);
    book.sheet.setgrid(std::move(g));
    descending = !descending;
  }
}
BENCHMARK(BM_sort_100000rows)->Unit(benchmark::kMillisecond);

// A transposed tall sheet: a million columns of eight data rows, each column one short block.
void BM_sort_8rows_1000000cols(benchmark::State& state)
{
  SheetGrid g(11, 1000004);
  for (int c = 4; c < g.colcount(); ++c)
    for (int r = 3; r < 11; ++r) g.setcell(r, c, formatgeneral(((r * 7919 + c * 31) % 100003) / 7.0, 15, '.'));
  bool descending = false;
  for (auto _ : state) {
    sortsheetrows(g, 4, descending);
    descending = !descending;
  }
}
BENCHMARK(BM_sort_8rows_1000000cols)->Unit(benchmark::kMillisecond);

} // namespace
