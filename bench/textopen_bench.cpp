// Opening a CSV of 1,000,000 rows (about 107 MB, as R's write.csv writes a data frame) through the
// main window: "Open" up to the text-import dialog, then "Import". The counter "hold" is the
// longest the window kept the user waiting at one time (the events are handled every few
// milliseconds meanwhile, as the screen would); the benchmark's time is the whole open and
// import. bench/peers/textopen_peer.sh times data.table's fread and R's read.csv on the same file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <string>

#include "app/importfileForm.h"
#include "app/mainForm.h"
#include "widgets/formregistry.h"

namespace {

TmainForm& window()
{
  static TmainForm* form = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "textopen_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    auto* f = new TmainForm;
    f->resize(1200, 900);
    f->show();
    QApplication::processEvents();
    return f;
  }();
  return *form;
}

// The file: a quoted row name, eight numbers and a quoted text per line. QARN_TEXTOPEN_FILE names
// another (the peer script writes the same file).
QString csvfile()
{
  if (qEnvironmentVariableIsSet("QARN_TEXTOPEN_FILE")) return qEnvironmentVariable("QARN_TEXTOPEN_FILE");
  static QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("million.csv"));
  if (QFile::exists(name)) return name;
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return name;
  std::string block = "\"\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"site\"\n";
  char line[256];
  for (long r = 1; r <= 1000000; ++r) {
    const long k = r * 7919 % 100003;
    const int n = std::snprintf(line, sizeof line, "\"%ld\",%.6f,%.5f,%ld,%.4f,%.7f,%ld,%.3f,%.6f,\"s%ld\"\n", r, k / 7.0, k / 13.0,
                                k % 1000, k / 3.0, k / 101.0, k % 97, k / 1.7, k / 11.0, k % 50);
    block.append(line, static_cast<std::size_t>(n));
    if (block.size() > (1 << 20)) {
      f.write(block.data(), static_cast<qint64>(block.size()));
      block.clear();
    }
  }
  f.write(block.data(), static_cast<qint64>(block.size()));
  return name;
}

// Handles the window's events until `done` says so, keeping the longest one pass held the UI.
template <class Done>
void pump(qint64& hold, Done done)
{
  while (!done()) {
    QElapsedTimer e;
    e.start();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    hold = std::max(hold, e.elapsed());
  }
}

void BM_open_and_import_million_rows(benchmark::State& state)
{
  TmainForm& m = window();
  // "at once": the whole file judged and imported on the UI thread, as small files are.
  TimportfileForm::atoncebytes = state.range(0) ? std::numeric_limits<qsizetype>::max() : qsizetype{4 << 20};
  const QString file = csvfile();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    qint64 hold = 0, dialog = 0, importing = 0;
    {
      QElapsedTimer c;
      c.start();
      m.openfile(file);
      hold = c.elapsed();
      pump(hold, [&] { return !m.opening(); });   // a large file is read in a task
      dialog = c.elapsed();
    }
    auto* d = m.findChild<TimportfileForm*>();
    if (!d) {
      state.SkipWithError("not offered as text");
      break;
    }
    pump(hold, [&] { return !d->judging(); });
    const qint64 judged = t.elapsed(), judginghold = hold;
    {
      QElapsedTimer c;
      c.start();
      d->okButton->click();
      importing = c.elapsed();
      hold = std::max(hold, importing);
    }
    QPointer<TimportfileForm> alive(d);
    pump(hold, [&] { return !alive || !alive->importing(); });
    state.SetIterationTime(t.elapsed() / 1000.0);
    state.counters["hold"] = hold / 1000.0;
    std::fprintf(stderr,
                 "dialog shown after %.3f s, file judged at %.2f s (longest hold till then %.3f s), import clicked %.3f s, all %.2f s, "
                 "longest hold %.3f s, %d rows\n",
                 dialog / 1000.0, judged / 1000.0, judginghold / 1000.0, importing / 1000.0, t.elapsed() / 1000.0, hold / 1000.0,
                 m.sheet.rowcount() - 3);
    m.dirtyflag = false;
  }
}
// A CSV of one line of 400,000 numbers (about 2.7 MB), as a logger or a transposed export writes
// it: opened through the main window, then each separator clicked in the dialog. The counters
// are the longest the window kept the user waiting on opening and on any click ("hold").
QString onelinefile()
{
  static QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("oneline.csv"));
  if (QFile::exists(name)) return name;
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return name;
  std::string line;
  char field[32];
  for (long k = 0; k < 400000; ++k) {
    const int n = std::snprintf(field, sizeof field, "%s%.3f", k ? "," : "", static_cast<double>(k * 7919 % 100003) / 37.0);
    line.append(field, static_cast<std::size_t>(n));
  }
  line += '\n';
  f.write(line.data(), static_cast<qint64>(line.size()));
  return name;
}

void BM_one_line_of_400000_fields(benchmark::State& state)
{
  TmainForm& m = window();
  TimportfileForm::atoncebytes = qsizetype{4 << 20};
  const QString file = onelinefile();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    qint64 openhold = 0, clickhold = 0;
    {
      QElapsedTimer c;
      c.start();
      m.openfile(file);
      openhold = c.elapsed();
      pump(openhold, [&] { return !m.opening(); });
    }
    auto* d = m.findChild<TimportfileForm*>();
    if (!d) {
      state.SkipWithError("not offered as text");
      break;
    }
    pump(openhold, [&] { return !d->judging(); });
    for (const SeparatorButton& b : separatorbuttons) {
      auto* radio = d->findChild<QRadioButton*>(QLatin1String(b.object));
      QElapsedTimer c;
      c.start();
      radio->click();
      clickhold = std::max(clickhold, c.elapsed());
      pump(clickhold, [&] { return !d->judging(); });
    }
    state.SetIterationTime(t.elapsed() / 1000.0);
    state.counters["openhold"] = openhold / 1000.0;
    state.counters["clickhold"] = clickhold / 1000.0;
    d->close();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_one_line_of_400000_fields)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One run a process: the first open of a file is what the user meets (bench/peers/textopen_peer.sh
// runs rounds of it beside R).
BENCHMARK(BM_open_and_import_million_rows)->ArgName("atonce")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
