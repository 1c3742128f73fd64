// The transforms of a large selection: an expression over 100,000 cells, and resampling 100,000
// rows by the windowed sinc (antialiasing) and linearly. Each includes reading the selection and
// writing the sheet with its undo snapshot, as the windows do.
#include <benchmark/benchmark.h>

#include <string>

#include "numerics/numbers.h"
#include "workbench/expression.h"
#include "workbench/selectionreaders.h"
#include "workbench/reginterpol.h"
#include "workbench/selection.h"
#include "workbench/sheetcommands.h"
#include "workbench/workbook.h"

namespace {

const int datarows = 100000;

// Two columns: uneven positions and a signal.
void filldata(Workbook& book)
{
  std::string t;
  double x = 0;
  for (long long r = 0; r < datarows; ++r) {
    x += 0.5 + static_cast<double>((r * 7919) % 1000) / 1000.0;
    t += formatgeneral(x, 15, '.') + '\t' + formatgeneral(static_cast<double>((r * 31337) % 10007) / 97.0, 15, '.') + "\r\n";
  }
  book.startup();
  pastecells(book, 3, 4, QString::fromStdString(t));
}

void BM_expression_100000cells(benchmark::State& state)
{
  // The same cells again each time: every run finds numbers where the last one wrote them.
  Workbook book;
  filldata(book);
  for (auto _ : state) {
    TcolumnsP cols = nullptr;
    getcolumns(book.sheet, SheetSelection::range(3, 5, datarows + 2, 5), cols);
    const expression::Outcome out = expression::evaluate(book, *cols, QStringLiteral("sqrt(abs(x - mean)) * 2 + u / 3 - i mod 7"));
    freecolumns(cols);
    benchmark::DoNotOptimize(out.written);
  }
}
BENCHMARK(BM_expression_100000cells)->Unit(benchmark::kMillisecond);

void resample(benchmark::State& state, reginterpol::Method method)
{
  Workbook book;
  filldata(book);
  for (auto _ : state) {
    TmyarrayP arr = nullptr;
    getarray(book.sheet, SheetSelection::range(3, 4, datarows + 2, 5), arr, false);
    reginterpol::Series s;
    reginterpol::prepare(*arr, s);
    double newdt = 0;
    reginterpol::spacingforrows(s, datarows, arr->firstrow, newdt);
    reginterpol::compute(book, *arr, s, method, datarows, newdt);
    freearray(arr);
  }
}

void BM_reginterpol_sinc_100000rows(benchmark::State& state) { resample(state, reginterpol::Method::Antialiasing); }
BENCHMARK(BM_reginterpol_sinc_100000rows)->Unit(benchmark::kMillisecond);

void BM_reginterpol_linear_100000rows(benchmark::State& state) { resample(state, reginterpol::Method::Linear); }
BENCHMARK(BM_reginterpol_linear_100000rows)->Unit(benchmark::kMillisecond);

} // namespace
