// Delimited text: opening a 100 MB file up to the text-import dialog (the readers' recognition
// and the dialog's preview must not cost much more than the one read), and importing a 50 MB file
// into the sheet.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include "fileformats/datafile.h"
#include "fileformats/textimport.h"
#include "workbench/workbook.h"

namespace {

QString textfile(qint64 bytes)
{
  static QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t%1.txt").arg(bytes));
  if (QFile::exists(name)) return name;
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return name;
  std::string line;
  qint64 written = 0;
  for (long r = 1; written < bytes; ++r) {
    line = "sample" + std::to_string(r);
    for (int c = 0; c < 20; ++c) line += '\t' + std::to_string((r * 31 + c * 7) % 1000) + '.' + std::to_string(c % 10);
    line += "\r\n";
    f.write(line.data(), static_cast<qint64>(line.size()));
    written += static_cast<qint64>(line.size());
  }
  return name;
}

void BM_opentext_uptodialog_100MB(benchmark::State& state)
{
  const QString file = textfile(100 << 20);
  Workbook wb;
  wb.startup();
  for (auto _ : state) {
    OpenedFile opened;
    if (opendatafile(wb, file, opened) || !opened.textimport) state.SkipWithError("not offered as text");
    TextLines lines(opened.content);
    // The dialog's choices, and the whole text's records under them for its preview.
    const TextImportChoice choice = guesschoice(lines.text());
    benchmark::DoNotOptimize(scantext(lines.text(), choice.separator));
  }
}
BENCHMARK(BM_opentext_uptodialog_100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_importtext_50MB(benchmark::State& state)
{
  const QString file = textfile(50 << 20);
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  const TextLines lines(f.readAll());
  Workbook wb;
  wb.startup();
  for (auto _ : state) {
    SheetGrid grid;
    QString error;
    if (!importtext(lines, {3, 2, TextSeparator::Tab}, grid, error)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    committextimport(wb, file, std::move(grid));
  }
}
BENCHMARK(BM_importtext_50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
