// The own data file at 100,000 rows by 20 columns: saving the sheet and opening it again (the
// peer figure for the opening: bench/peers/fileopen_peer.R); and a file of 160,000 columns.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "workbench/sheetreset.h"
#include "numerics/numbers.h"
#include "workbench/workbook.h"

namespace {

const int datarows = 100000;
const int datacols = 20;

Workbook& bigworkbook()
{
  // The lambda runs on the first call only, and the workbook then stays for the rest of the run.
  // The saving and opening benchmarks share it, so a change made by one would reach the other.
  static Workbook* wb = [] {
    auto* w = new Workbook;
    w->startup();
    SheetGrid g = w->sheet.grid();
    // Rows 0 to 2 and columns 0 to 3 hold headings and row attributes; the data start at row 3,
    // column 4.
    g.resize(datarows + 3, datacols + 4);
    for (int c = 4; c < datacols + 4; ++c) {
      g.setcell(1, c, c == 4 ? "Group" : "-");
      g.setcell(2, c, "C" + std::to_string(c));
    }
    for (int r = 3; r < datarows + 3; ++r) {
      const std::string name = std::to_string(r - 2);
      g.setcell(r, 0, name);
      g.setcell(r, 1, r % 3 ? "Black" : "Red");
      g.setcell(r, 2, r % 5 ? "Dot" : "Star");
      g.setcell(r, 3, "sample " + name);
      // Values are eighths from 0 to 124.875, exact in binary and short in decimal: row 3, column
      // 4 gives 121 / 8 = 15.125.
      for (int c = 4; c < datacols + 4; ++c) g.setcell(r, c, formatgeneral((r * 31 + c * 7) % 1000 / 8.0, 15, '.'));
    }
    w->sheet.setgrid(g);
    return w;
  }();
  return *wb;
}

QString tempfile(const char* name)
{
  // The directory is shared by all calls and removed with its files when the program ends.
  static QTemporaryDir dir;
  return dir.filePath(QString::fromLatin1(name));
}

void BM_writeQarn_100000x20(benchmark::State& state)
{
  Workbook& wb = bigworkbook();
  const QString file = tempfile("write.dat");
  for (auto _ : state) benchmark::DoNotOptimize(writeQarn(wb, file, {}));
}
BENCHMARK(BM_writeQarn_100000x20)->Unit(benchmark::kMillisecond);

void BM_openQarn_100000x20(benchmark::State& state)
{
  const QString file = tempfile("open.dat");
  // The file is written before the clock starts, so only the opening is timed.
  writeQarn(bigworkbook(), file, {});
  Workbook target;
  // One target serves all passes, so from the second on the file is opened over the table already
  // there.
  target.startup();
  for (auto _ : state) {
    OpenedFile opened;
    benchmark::DoNotOptimize(opendatafile(target, file, opened));
  }
}
BENCHMARK(BM_openQarn_100000x20)->Unit(benchmark::kMillisecond);

// A 160 KB file of 160,000 columns: the sheet grows once to the file's width.
void BM_openQarn_160000columns(benchmark::State& state)
{
  const int cols = 160000;
  // The first and third lines carry the 160,000 columns, after their leading cells; the second is
  // only a tab.
  std::string text = ":\t\t\t";
  for (int c = 0; c < cols; ++c) text += "-\t";
  text += "\r\n\t\r\nBlack\tDot\t1\t";
  for (int c = 0; c < cols; ++c) text += "1\t";
  text += "\r\n";
  const QString file = tempfile("wide.dat");
  {
    // The inner block closes f at its end, which flushes the buffered bytes before the file is
    // opened for reading.
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  Workbook target;
  target.startup();
  for (auto _ : state) {
    OpenedFile opened;
    benchmark::DoNotOptimize(opendatafile(target, file, opened));
  }
}
BENCHMARK(BM_openQarn_160000columns)->Unit(benchmark::kMillisecond);

} // namespace
