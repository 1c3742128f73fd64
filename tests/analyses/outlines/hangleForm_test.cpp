// The Hangle window through the menu: rows of differing lengths, the refusals of the selection, the
// grid, the options recomputing, the warnings of a run in one message, the shape view and Copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/outlines/hangleForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

class HangleWindow : public MainWindowTest {
protected:
  // Row r: n points of a lobed outline starting at `start`, from column 4; cells beyond stay empty.
  void outline(int r, int n, double start, double lobes = 0.2)
  {
    DataSheet& s = main->sheet;
    s.setcell(3 + r, 3, QStringLiteral("o%1").arg(r + 1));
    for (int i = 0; i < n; ++i) {
      const double t = start + 6.283185307179586 * i / n, rad = 1 + lobes * std::cos(3 * t);
      s.setcell(3 + r, 4 + 2 * i, QString::number(rad * std::cos(t), 'g', 15));
      s.setcell(3 + r, 5 + 2 * i, QString::number(rad * std::sin(t), 'g', 15));
    }
  }
  ThangleForm* open() { return menudone<ThangleForm>("MenuItemHangle2"); }
};

} // namespace

TEST_F(HangleWindow, RowsOfDifferentLengthsFillTheGridAndShapes)
{
  outline(0, 24, 0);
  outline(1, 18, 0.7);
  outline(2, 21, 2.0, 0.1);
  main->selectrange(3, 4, 5, 4 + 2 * 24 - 1);
  ThangleForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Hangle Fourier shape analysis");
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  const CellGrid& g = f->coeffGrid->grid();
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cols(), 47);
  EXPECT_EQ(g.cell(0, 45), "cos 24");
  EXPECT_EQ(g.cell(2, 0), "o2");
  EXPECT_FALSE(g.cell(3, 46).isEmpty());
  EXPECT_EQ(f->startCombo->currentText(), "Match all (Hmatch)");
  EXPECT_EQ(f->shapeCombo->count(), 3);
  grcontextP shape = f->PaintBox1->graph();
  EXPECT_EQ(countkind(shape, otype::Polygon), 1);
  EXPECT_EQ(shape->title, "Shape 1");
  f->shapeCombo->setCurrentIndex(2);
  EXPECT_EQ(shape->title, "Shape 3");
  f->modeSpin->setValue(23);
  EXPECT_EQ(countkind(shape, otype::Polygon), 1);

  // Normalising on harmonic 3 gives "cos 3" = 0 in every row.
  f->startCombo->setCurrentIndex(2);
  f->waitForResults();
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(g.cell(r, 3).toDouble(), 0, 1e-9) << r;
  f->startCombo->setCurrentIndex(5);
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  f->TabControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->coeffGrid->text());
  QApplication::clipboard()->clear();
  f->TabControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

TEST_F(HangleWindow, RefusalsKeepTheEarlierResults)
{
  outline(0, 6, 0);
  outline(1, 6, 1);
  main->selectrange(3, 4, 4, 15);
  ThangleForm* f = open();
  ASSERT_TRUE(f->computed());
  const QString before = f->coeffGrid->text();
  struct Case {
    int lastcol;
    std::vector<std::pair<int, int>> blanks;  // (row, column) emptied
    QString message;
  };
  const std::vector<Case> cases = {
      {10, {}, "At least 8 columns required (four x/y pairs)"},
      {15, {{4, 5}, {4, 8}, {4, 12}, {4, 13}, {4, 14}, {4, 15}}, "At least 8 columns required (four x/y pairs), row o2"},
      // A coordinate without its partner is a missing value, not a point.
      {15, {{4, 9}}, "Missing value in outline o2: every point needs both coordinates"},
      {15, {{4, 5}, {4, 8}, {4, 12}, {4, 13}, {4, 14}}, "Missing value in outline o2: every point needs both coordinates"},
  };
  for (const Case& c : cases) {
    outline(0, 6, 0);
    outline(1, 6, 1);
    for (auto [r, col] : c.blanks) main->sheet.setcell(r, col, QString());
    scripted().clear();
    main->selectrange(3, 4, 4, c.lastcol);
    open();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(f->coeffGrid->text(), before);
  }
  // Four points of which only two are distinct.
  DataSheet& s = main->sheet;
  for (int i = 0; i < 4; ++i) {
    s.setcell(3, 4 + 2 * i, i < 2 ? "0" : "1");
    s.setcell(3, 5 + 2 * i, i < 2 ? "0" : "1");
  }
  scripted().clear();
  main->selectrange(3, 4, 3, 11);
  open();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least three distinct points required, row o1"});
  EXPECT_EQ(f->coeffGrid->text(), before);
}

TEST_F(HangleWindow, WarningsOfARunComeInOneMessage)
{
  // Both rows end with their first point: one summary naming both rows.
  for (int r = 0; r < 2; ++r) {
    outline(r, 6, r);
    main->sheet.setcell(3 + r, 16, main->sheet.cell(3 + r, 4));
    main->sheet.setcell(3 + r, 17, main->sheet.cell(3 + r, 5));
  }
  main->selectrange(3, 4, 4, 17);
  ThangleForm* f = open();
  ASSERT_TRUE(f->computed());
  const QStringList shown = scripted().messageTexts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("Warning: Have discarded duplicate of point, row o1"));
  EXPECT_TRUE(shown[0].contains("Warning: Have discarded duplicate of point, row o2"));
}
