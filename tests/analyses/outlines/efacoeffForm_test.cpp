// The elliptic Fourier coefficients window through the menu: the table, the shape view, the
// rotation option, Copy, and refused or failing runs that leave the window working.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/outlines/efacoeffForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

namespace {

class EfaWindow : public MainWindowTest {
protected:
  // Row 3 + r - 1 holds outline "s<r>": n points of an ellipse with axes ax, ay about (cx, cy),
  // starting at angle start, from sheet column 4.
  void outline(int r, int n, double ax, double ay, double cx, double cy, double start = 0)
  {
    DataSheet& s = main->sheet;
    s.setcell(2 + r, 3, QStringLiteral("s%1").arg(r));
    for (int i = 0; i < n; ++i) {
      const double t = start + 2 * M_PI * i / n;
      s.setcell(2 + r, 4 + 2 * i, QString::number(cx + ax * std::cos(t), 'g', 12));
      s.setcell(2 + r, 5 + 2 * i, QString::number(cy + ay * std::sin(t), 'g', 12));
    }
  }
  TefacoeffForm* run() { return menu<TefacoeffForm>("MenuItemEFA2"); }
  static const grobject& polygon(TefacoeffForm* f)
  {
    const auto& objs = f->PaintBox1->graph()->grobjects;
    EXPECT_EQ(objs.size(), 1u);
    return *objs.front();
  }
};

TEST_F(EfaWindow, TableShapesAndOptions)
{
  outline(1, 12, 4, 2, 0, 0);
  outline(2, 12, 2, 2, 50, 50, 0.7);
  outline(3, 12, 1, 3, -5, 5);
  main->selectrange(3, 4, 5, 27);
  TefacoeffForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Elliptic Fourier shape coefficients");
  EXPECT_EQ(f->M, 3);
  EXPECT_EQ(f->N2, 12);
  const CellGrid& g = f->coeffGrid->grid();
  ASSERT_EQ(g.rows(), 4);
  ASSERT_EQ(g.cols(), 122);
  EXPECT_EQ(g.cell(0, 121), "siny 30");
  EXPECT_EQ(g.cell(3, 0), "s3");
  const QString size2 = g.cell(2, 1);
  EXPECT_NEAR(size2.toDouble(), 2 * std::pow(std::sin(M_PI / 12) / (M_PI / 12), 2), 1e-5);
  EXPECT_EQ(f->shapeCombo->count(), 3);
  EXPECT_EQ(f->shapeCombo->currentText(), "s1");
  EXPECT_EQ(f->modesSpin->value(), 5);
  ASSERT_EQ(polygon(f).pointlistx.size(), 100u);

  // The view shows the outline chosen, with that outline's own centre.
  f->shapeCombo->setCurrentIndex(1);
  const std::vector<double> px = polygon(f).pointlistx;
  double mean = 0;
  for (double x : px) mean += x;
  EXPECT_NEAR(mean / 100, f->outlines()[1].A0, 1e-6);
  f->modesSpin->setValue(1);
  EXPECT_EQ(polygon(f).pointlistx.size(), 100u);

  // Invariant to rotation and start: harmonic 1 reads 1, 0, 0 for every outline; sizes stay.
  f->rotCheck->setChecked(true);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(g.cell(r, 2), "1") << r;
    EXPECT_LT(std::abs(g.cell(r, 3).toDouble()), 1e-9) << r;
    EXPECT_LT(std::abs(g.cell(r, 4).toDouble()), 1e-9) << r;
  }
  EXPECT_EQ(g.cell(2, 1), size2);
  EXPECT_EQ(f->shapeCombo->currentIndex(), 1);

  // Copy takes the tab shown: the table as text, the shape as a picture.
  f->PageControl1->setCurrentIndex(0);
  f->copyButtonClick();
  EXPECT_EQ(QApplication::clipboard()->text(), f->coeffGrid->text());
  f->PageControl1->setCurrentIndex(1);
  f->copyButtonClick();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(EfaWindow, RefusedAndFailingRunsKeepTheWindowWorking)
{
  outline(1, 12, 4, 2, 0, 0);
  outline(2, 12, 2, 3, 10, 0);
  main->selectrange(3, 4, 4, 27);
  TefacoeffForm* f = run();
  ASSERT_TRUE(f->isVisible());
  const QString before = f->coeffGrid->text();

  struct Case {
    const char* what;
    int r1, c1, r2, c2;
    QString message;
  } cases[] = {
      {"19 columns", 3, 4, 4, 22, "At least 20 columns required (10 x,y pairs)"},
      {"21 columns", 3, 4, 4, 24, "Even number of columns required (x/y)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted().clear();
    main->selectrange(c.r1, c.c1, c.r2, c.c2);
    choose("MenuItemEFA2");
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(f->coeffGrid->text(), before);
  }

  // A missing cell is refused; a repeated point fails in the library. Both keep what is shown.
  scripted().clear();
  main->sheet.setcell(4, 9, QString());
  main->selectrange(3, 4, 4, 27);
  choose("MenuItemEFA2");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing value in outline s2: every point needs both coordinates"});
  scripted().clear();
  main->sheet.setcell(4, 9, main->sheet.cell(4, 7));
  main->sheet.setcell(4, 8, main->sheet.cell(4, 6));
  choose("MenuItemEFA2");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Consecutive points identical - can not compute"});
  EXPECT_EQ(f->coeffGrid->text(), before);

  // The controls still work on the outlines shown.
  f->rotCheck->setChecked(true);
  f->shapeCombo->setCurrentIndex(1);
  f->modesSpin->setValue(3);
  EXPECT_EQ(polygon(f).pointlistx.size(), 100u);
  EXPECT_EQ(f->coeffGrid->grid().cell(2, 2), "1");
}

TEST_F(EfaWindow, FirstRunThatFailsShowsNoWindow)
{
  outline(1, 10, 4, 2, 0, 0);
  main->sheet.setcell(3, 22, main->sheet.cell(3, 4));   // an eleventh point equal to the first
  main->sheet.setcell(3, 23, main->sheet.cell(3, 5));
  main->selectrange(3, 4, 3, 23);
  TefacoeffForm* f = run();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Consecutive points identical - can not compute"});
  f->rotCheck->setChecked(true);   // nothing to recompute, nothing breaks
  EXPECT_TRUE(f->outlines().empty());
}

TEST_F(EfaWindow, ManyOutlinesInTheTaskGiveTheNumbersOfTheCore)
{
  // Beyond a few thousand values the coefficients, table and shape are made in the task, on the
  // menu command and on the rotation option; a failing outline there keeps what is shown.
  constexpr int rows = 240;
  main->sheet.setsize(std::max(main->sheet.rowcount(), rows + 10), main->sheet.colcount());
  for (int r = 1; r <= rows; ++r) outline(r, 12, 1 + 0.01 * r, 2, r, -r, 0.003 * r);
  main->selectrange(3, 4, 2 + rows, 27);
  TefacoeffForm* f = menudone<TefacoeffForm>("MenuItemEFA2");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->shapeCombo->count(), rows);
  EXPECT_EQ(polygon(f).pointlistx.size(), 100u);
  TmyarrayP sel = nullptr;
  ASSERT_TRUE(main->getarray(sel, false));
  const std::unique_ptr<Tmyarray> owned(sel);
  for (bool rotinv : {false, true}) {
    SCOPED_TRACE(rotinv);
    if (rotinv) {
      f->rotCheck->setChecked(true);
      f->waitForResults();
    }
    std::vector<efacoeff::Outline> expected;
    ASSERT_TRUE(efacoeff::computeall(*sel, rotinv, efacoeff::harmonics, expected));
    CellGrid g;
    efacoeff::fillgrid(g, *sel, expected);
    const CellGrid& shown = f->coeffGrid->grid();
    ASSERT_EQ(shown.rows(), g.rows());
    ASSERT_EQ(shown.cols(), g.cols());
    int differ = 0;
    for (int r = 0; r < g.rows(); ++r)
      for (int c = 0; c < g.cols(); ++c) differ += shown.cell(r, c) != g.cell(r, c);
    EXPECT_EQ(differ, 0);
  }
  const QString before = f->coeffGrid->text();
  main->sheet.setcell(100, 9, main->sheet.cell(100, 7));
  main->sheet.setcell(100, 8, main->sheet.cell(100, 6));
  choose("MenuItemEFA2");
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Consecutive points identical - can not compute"});
  EXPECT_EQ(f->coeffGrid->text(), before);
  EXPECT_EQ(f->shapeCombo->count(), rows);
}

} // namespace
