// The main window over a sheet of 100,000 rows by 50 columns: scrolling to a new place and
// typing a cell, each with the repaint of the sheet (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTableView>

#include "numerics/numbers.h"
#include "app/mainForm.h"

namespace {

TmainForm& bigwindow()
{
  // The initializer runs on the first call only; both benchmarks then share this one window, which
  // is never deleted.
  static TmainForm* form = [] {
    // Must come before the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "mainForm_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    auto* f = new TmainForm;
    SheetGrid g = f->sheet.grid();
    // Three leading rows and four leading columns surround the 100,000 by 50 data cells.
    g.resize(100003, 54);
    for (int c = 4; c < 54; ++c) {
      g.setcell(1, c, "-");
      g.setcell(2, c, "C" + std::to_string(c));
    }
    for (int r = 3; r < 100003; ++r) {
      const std::string name = std::to_string(r - 2);
      g.setcell(r, 0, name);
      g.setcell(r, 1, "Black");
      g.setcell(r, 2, r % 2 ? "Dot" : "Star");
      g.setcell(r, 3, name);
      // Multiples of 1/8 from 0 to 124.875: row 3, column 4 gives 121 / 8 = 15.125.
      for (int c = 4; c < 54; ++c) g.setcell(r, c, formatgeneral((r * 31 + c * 7) % 1000 / 8.0, 15, '.'));
    }
    f->sheet.setgrid(g);
    f->resize(1200, 900);
    f->rowAttribCheck->setChecked(true);
    f->colAttribCheck->setChecked(true);
    f->show();
    QApplication::processEvents();
    return f;
  }();
  return *form;
}

void BM_scroll_and_repaint(benchmark::State& state)
{
  TmainForm& f = bigwindow();
  QScrollBar* v = f.MainGrid->verticalScrollBar();
  QScrollBar* h = f.MainGrid->horizontalScrollBar();
  int k = 0;
  for (auto _ : state) {
    // The large stride lands far from the last position; the maximum of at least 1 avoids a
    // remainder by zero when there is nothing to scroll.
    v->setValue((k * 7919) % std::max(v->maximum(), 1));
    h->setValue(k % std::max(h->maximum(), 1));
    ++k;
    // Rendering into a pixmap makes the painting happen inside the timed pass.
    benchmark::DoNotOptimize(f.grab());
  }
}
BENCHMARK(BM_scroll_and_repaint)->Unit(benchmark::kMillisecond);

void BM_type_cell_and_repaint(benchmark::State& state)
{
  TmainForm& f = bigwindow();
  f.MainGrid->verticalScrollBar()->setValue(50000);
  int k = 0;
  for (auto _ : state) {
    // Asks for the row shown 40 pixels down, so the edit falls on a row in view.
    const int r = f.MainGrid->rowAt(40) + 1;
    f.sheet.setData(f.sheet.cellindex(r, 5 + k % 5), QString::number(k), Qt::EditRole);
    ++k;
    benchmark::DoNotOptimize(f.grab());
  }
  f.dirtyflag = false;
}
BENCHMARK(BM_type_cell_and_repaint)->Unit(benchmark::kMillisecond);

} // namespace
