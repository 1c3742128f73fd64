// The "Thin-plate spline deformation" window through the menu: the shape lists, the grid with its
// options, missing cells, and a singular spline system that the window reports without a grid.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landTPSForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"

namespace {

class TpsWindow : public MainWindowTest {
protected:
  // Three specimens of four landmarks in columns 4..11 and a fifth column of other numbers.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    const double v[3][8] = {{0, 0, 2, 0, 2, 1, 0, 1}, {0.1, 0, 2.2, 0.1, 1.9, 1.2, 0, 0.9}, {0, 0.1, 2, -0.1, 2.1, 1, 0.1, 1.1}};
    for (int j = 0; j < 8; ++j) {
      QStringList cells;
      for (int i = 0; i < 3; ++i) cells << QString::number(v[i][j]);
      column(4 + j, QStringLiteral("c%1").arg(j + 1), cells);
    }
    column(12, "other", {"5", "6", "7"});
  }
  TlandTPSForm* run() { return menu<TlandTPSForm>("MenuItemLandTPS"); }
  static int cells(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == otype::Polygon && o->tag == 0) ++n;
    return n;
  }
};

TEST_F(TpsWindow, ListsGridAndOptions)
{
  main->selectrange(3, 4, 5, 12); // nine columns: the last one is not used
  TlandTPSForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(f->windowTitle(), "Thin-plate spline deformation");
  EXPECT_EQ(f->fromCombo->count(), 4);
  EXPECT_EQ(f->fromCombo->itemText(0), "Mean shape");
  EXPECT_EQ(f->toCombo->count(), 3);
  EXPECT_EQ(cells(f->PaintBox1), 19 * 19);
  f->gridlinesSpin->setValue(4);
  EXPECT_EQ(cells(f->PaintBox1), 9);
  f->jacobiCheck->setChecked(true);
  EXPECT_TRUE(f->PaintBox1->graph()->colorscale);
  // From and to the same specimen: every expansion factor is 1.
  f->fromCombo->setCurrentIndex(2);
  f->toCombo->setCurrentIndex(1);
  EXPECT_NEAR(f->PaintBox1->graph()->colorscalemin, 1, 1e-9);
  EXPECT_NEAR(f->PaintBox1->graph()->colorscalemax, 1, 1e-9);
  f->splineCheck->setChecked(false);
  EXPECT_EQ(cells(f->PaintBox1), 0);
  EXPECT_FALSE(f->jacobiCheck->isEnabled());
  EXPECT_FALSE(f->gridlinesSpin->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(TpsWindow, SingularSystemIsReportedAndDrawsNoGrid)
{
  // Every landmark of specimen 1 on one line; a missing cell takes its column's mean.
  for (int c = 4; c <= 11; c += 2) main->sheet.setcell(3, c + 1, main->sheet.cell(3, c));
  main->sheet.setcell(4, 6, QString());
  main->selectrange(3, 4, 5, 11);
  TlandTPSForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->singular());
  EXPECT_GT(cells(f->PaintBox1), 0);
  scripted().clear();
  f->fromCombo->setCurrentIndex(1);
  EXPECT_FALSE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->singular());
  EXPECT_FALSE(f->statusLabel->text().isEmpty());
  EXPECT_EQ(cells(f->PaintBox1), 0);
  scripted().clear();
  f->fromCombo->setCurrentIndex(0);
  EXPECT_FALSE(f->singular());
  EXPECT_TRUE(f->statusLabel->text().isEmpty());
}

} // namespace
