// The "Procrustes fit" window through the menu: the fit written into the sheet where the values
// came from, the size column, undo of the whole change, and refusals that change nothing; a large
// selection fitted in the window's task, which Cancel stops with nothing changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/procrustesForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "app/mainForm.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

namespace {

class ProcrustesWindow : public MainWindowTest {
protected:
  // Three specimens of four 2-D landmarks in columns 5..12 with a group column in column 7,
  // between the first landmark's x and y; column 4 holds unrelated numbers.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "other", {"7", "8", "9"});
    const double v[3][8] = {{0, 0, 2, 0, 2, 1, 0, 1}, {5, 5, 5, 9, 3, 9, 3, 5.2}, {1, 1, 2, 1, 2, 1.4, 1, 1.5}};
    int c = 5;
    for (int j = 0; j < 8; ++j, ++c) {
      if (c == 7) {
        main->sheet.setcell(1, 7, QStringLiteral("Group"));
        column(7, "grp", {"a", "b", "a"});
        ++c;
      }
      QStringList cells;
      for (int i = 0; i < 3; ++i) cells << QString::number(v[i][j]);
      column(c, QStringLiteral("L%1").arg(j + 1), cells);
    }
    // As after the user's own typing: the history holds this sheet.
    main->undosave(true);
  }
  double value(int r, int c)
  {
    double x = 0;
    EXPECT_TRUE(parsenumber(main->sheet.cell(r, c).toStdString(), x)) << r << " " << c;
    return x;
  }
  TprocrustesForm* open() { return menu<TprocrustesForm>("MenuItemProcrustes"); }

  // `rows` specimens of four 3-D (six 2-D) landmarks in columns 20..31: one shape, each specimen
  // turned, sized and moved, a little rough. Selected.
  void landmarks(int rows)
  {
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.02);
    std::uniform_real_distribution<double> turn(0, 6.28), grow(0.5, 2);
    const double shape[12] = {0, 0, 0, 1, 0, 0.2, 0.5, 1, 0.1, 0.4, 0.3, 0.9};
    SheetGrid g = main->sheet.grid();
    g.resize(rows + 3, 33);
    for (int c = 20; c < 32; ++c) g.setcell(2, c, "c" + std::to_string(c));
    for (int r = 3; r < rows + 3; ++r) {
      const double a = turn(random), s = grow(random), dx = 10 * grow(random);
      for (int l = 0; l < 4; ++l) {
        const double x = shape[3 * l] + noise(random), y = shape[3 * l + 1] + noise(random), z = shape[3 * l + 2] + noise(random);
        const double v[3] = {s * (x * std::cos(a) - y * std::sin(a)) + dx, s * (x * std::sin(a) + y * std::cos(a)), s * z};
        for (int k = 0; k < 3; ++k) g.setcell(r, 20 + 3 * l + k, std::to_string(v[k]));
      }
    }
    main->sheet.setgrid(g);
    main->undosave(true);
    main->selectrange(3, 20, rows + 2, 31);
  }
  // The sheet as the fit of the selection with these options writes it, from the core.
  SheetGrid expected(const procrustes::Options& o)
  {
    SelectedArray sel;
    EXPECT_TRUE(sel.read(main->sheet, main->selection()));
    TarrayDD fitted;
    TarrayD S;
    SheetResults results(main->sheet.grid());
    EXPECT_TRUE(procrustes::fit(*sel, o, fitted, S));
    EXPECT_TRUE(procrustes::putresults(results, *sel, o, fitted, S));
    EXPECT_TRUE(results.finish());
    return results.grid();
  }
  QString gridtext(const SheetGrid& g) const
  {
    QString s;
    for (int r = 1; r < g.rowcount(); ++r)
      for (int c = 1; c < g.colcount(); ++c) s += QString::fromUtf8(g.cell(r, c)) + (c + 1 < g.colcount() ? "\t" : "\n");
    return s;
  }
};

TEST_F(ProcrustesWindow, FitsInPlaceWithSizeColumnAndUndoesAsOneChange)
{
  main->selectrange(3, 5, 5, 13);
  const SheetGrid before = main->sheet.grid();
  main->sheet.dirtyflag = false;
  TprocrustesForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Procrustes fit");
  EXPECT_TRUE(f->Radio2D->isChecked());
  EXPECT_TRUE(f->majorCheck->isChecked());
  f->addsizeCheck->setChecked(true);
  f->rescaleCheck->setChecked(true);
  f->computeButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->sheet.dirtyflag);
  // The size column is the first data column; everything else moved one place to the right.
  EXPECT_EQ(main->sheet.cell(1, 4), "-");
  EXPECT_EQ(main->sheet.cell(2, 4), "Size");
  EXPECT_EQ(main->sheet.cell(3, 5), "7");
  EXPECT_EQ(main->sheet.cell(4, 8), "b");
  EXPECT_EQ(main->sheet.cell(6, 4), "");
  EXPECT_NEAR(value(3, 4), std::sqrt(5.0), 1e-6);
  // Landmark columns 6, 7, 9..14 now: each specimen centred, with its own size.
  const int cols[8] = {6, 7, 9, 10, 11, 12, 13, 14};
  for (int r = 3; r <= 5; ++r) {
    double sx = 0, sy = 0, ss = 0;
    for (int l = 0; l < 4; ++l) {
      sx += value(r, cols[2 * l]);
      sy += value(r, cols[2 * l + 1]);
      ss += value(r, cols[2 * l]) * value(r, cols[2 * l]) + value(r, cols[2 * l + 1]) * value(r, cols[2 * l + 1]);
    }
    EXPECT_NEAR(sx, 0, 1e-5);
    EXPECT_NEAR(sy, 0, 1e-5);
    EXPECT_NEAR(std::sqrt(ss), value(r, 4), 1e-5);
  }
  // Numbers carry 7 significant digits.
  EXPECT_LE(main->sheet.cell(3, 6).remove('-').remove('.').size(), 7);
  main->undo();
  for (int r = 1; r <= 6; ++r)
    for (int c = 4; c <= 14; ++c) EXPECT_EQ(main->sheet.cellview(r, c), before.cell(r, c)) << r << " " << c;
}

TEST_F(ProcrustesWindow, RefusalsLeaveTheSheetUnchanged)
{
  struct Case {
    int top, left, bottom, right;
    bool threed;
    const char* cell; // a cell emptied first, or null
    const char* message;
  } cases[] = {
      {3, 5, 5, 10, false, nullptr, "Wrong number of columns"},
      {3, 5, 3, 13, false, nullptr, "At least 2 rows and 4 columns required"},
      {3, 5, 5, 13, true, nullptr, "Wrong number of columns"},
      {3, 5, 5, 13, false, "e", "Missing values are not allowed in Procrustes fitting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.cell) main->sheet.setcell(4, 9, QString());
    const SheetGrid before = main->sheet.grid();
    main->sheet.dirtyflag = false;
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    TprocrustesForm* f = open();
    ASSERT_TRUE(f->isVisible());
    f->Radio3D->setChecked(c.threed);
    f->Radio2D->setChecked(!c.threed);
    f->computeButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(main->sheet.dirtyflag);
    for (int r = 1; r <= 6; ++r)
      for (int col = 4; col <= 14; ++col) EXPECT_EQ(main->sheet.cellview(r, col), before.cell(r, col));
  }
  // Nothing selected: the reader's message, no window.
  main->selectrange(20, 20, 20, 20);
  scripted().clear();
  choose("MenuItemProcrustes");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
}

// Two thousand specimens are fitted in the task: Cancel at its first step changes nothing and
// leaves the window open with its options; run to the end, it writes what the fit writes at once,
// as one undo step, and the window closes.
TEST_F(ProcrustesWindow, LargeSelectionIsFittedInTheTask)
{
  landmarks(2000);
  const QString before = sheettext();
  main->sheet.dirtyflag = false;
  TprocrustesForm* f = open();
  ASSERT_TRUE(f->isVisible());
  f->Radio3D->setChecked(true);
  f->addsizeCheck->setChecked(true);
  f->rescaleCheck->setChecked(true);
  // As between the user's clicks: the window waits with these options.
  QApplication::processEvents();
  procrustes::Options o;
  o.dims = 3;
  o.addsize = o.rescale = true;
  const SheetGrid fitted = expected(o);
  scripted().clear();
  const Stop stop = cancelatfirststep(f, [f] { f->computeButton->click(); });
  ASSERT_TRUE(stop.reached) << "a task that reports its progress";
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Radio3D->isChecked() && f->addsizeCheck->isChecked() && f->rescaleCheck->isChecked());
  EXPECT_TRUE(f->computeButton->isEnabled());
  EXPECT_EQ(sheettext(), before);
  EXPECT_FALSE(main->sheet.dirtyflag);
  QPointer<TprocrustesForm> window(f);
  f->computeButton->click();
  EXPECT_TRUE(f->busy());
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_TRUE(!window || !window->isVisible());
  EXPECT_TRUE(main->sheet.dirtyflag);
  EXPECT_EQ(gridtext(main->sheet.grid()), gridtext(fitted));
  main->undo();
  EXPECT_EQ(sheettext(), before);
}

// A refusal found in the task says so once, changes nothing and closes the window, as OK does at once.
TEST_F(ProcrustesWindow, RefusalInTheTaskLeavesTheSheetUnchanged)
{
  landmarks(2000);
  main->sheet.setcell(1500, 25, QString());
  const QString before = sheettext();
  main->sheet.dirtyflag = false;
  TprocrustesForm* f = open();
  QPointer<TprocrustesForm> window(f);
  scripted().clear();
  f->computeButton->click();
  ASSERT_TRUE(f->busy());
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values are not allowed in Procrustes fitting"});
  EXPECT_TRUE(!window || !window->isVisible());
  EXPECT_EQ(sheettext(), before);
  EXPECT_FALSE(main->sheet.dirtyflag);
}

// A cell typed while the fit runs stays: the results go into the sheet as it is then.
TEST_F(ProcrustesWindow, SheetChangedDuringTheRunKeepsTheChange)
{
  landmarks(2000);
  TprocrustesForm* f = open();
  const SheetGrid fitted = expected({});
  f->computeButton->click();
  ASSERT_TRUE(f->busy());
  main->sheet.setcell(5, 3, QStringLiteral("typed"));
  f->waitForResults();
  EXPECT_EQ(main->sheet.cell(5, 3), "typed");
  SheetGrid typed = fitted;
  typed.setcell(5, 3, "typed");
  EXPECT_EQ(gridtext(main->sheet.grid()), gridtext(typed));
}

} // namespace
