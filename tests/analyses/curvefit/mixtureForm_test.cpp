// The mixture window through the menu: the fit with its labels, grids and curves, the controls
// that refit or only redraw, and a failure that leaves no stale parameters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/mixtureForm.h"
#include "graphobjects.h"
#include "graphics/grhistogram.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "curvefit/mixture_peer.h"

namespace {

// Both tests start from this sheet: column 4 holds the first peer sample with one gap, column 5
// six equal values that a two-component normal fit cannot take.
class MixtureWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The fit draws its starting values at random, so a fixed seed keeps the runs repeatable.
    seedPlatformRandom(7);
    // The sample fills rows 3 to 122, so the sheet needs more rows than that; the maximum keeps
    // columns that already exist.
    main->sheet.setsize(130, std::max(main->sheet.colcount(), 10));
    QStringList x;
    // 17 significant digits bring each double back unchanged when the cell is read.
    for (double v : kMixturePeers[0].x) x << QString::fromStdString(formatgeneral(v, 17));
    x[3] = ""; // a missing value is skipped
    column(4, "Length", x);
    column(5, "Flat", {"2", "2", "2", "2", "2", "2"});
  }
  TmixtureForm* run() { return menudone<TmixtureForm>("MenuItemMixture"); }
};

TEST_F(MixtureWindow, FitGridsAndCurves)
{
  main->selectrange(3, 4, 122, 4);
  TmixtureForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Mixture analysis");
  ASSERT_FALSE(f->result().failed);
  EXPECT_EQ(f->lhoodLabel->text(), QString::fromStdString(formatgeneral(f->result().best, 4)));
  const CellGrid& numbers = f->Grid1->grid();
  ASSERT_EQ(numbers.rows(), 3);
  EXPECT_EQ(numbers.cell(0, 2), "Stdev");
  const CellGrid& assign = f->Grid2->grid();
  // A header and the 119 values present. The gap is in sheet row 6, so grid row 4 takes its name
  // from sheet row 7.
  ASSERT_EQ(assign.rows(), 120);
  ASSERT_EQ(assign.cols(), 4);
  EXPECT_EQ(assign.cell(0, 3), "Max group");
  EXPECT_EQ(assign.cell(4, 0), main->sheet.cell(7, 0)); // row 4 of the sheet is missing
  // Components come in either order: the first value was drawn near 2, the last near 6.
  const int small = f->result().mk[1] < f->result().mk[2] ? 1 : 2;
  EXPECT_EQ(assign.cell(1, 3), QString::number(small));
  EXPECT_EQ(assign.cell(119, 3), QString::number(3 - small));
  TarrayD present = newvector(0);
  for (double v : kMixturePeers[0].x) present.push_back(v);
  // Vectors count from 1 with element 0 unused, so offset 4 is the fourth value, the one blanked
  // as x[3] in SetUp.
  present.erase(present.begin() + 4);
  EXPECT_EQ(f->binsSpin->value(), grhistbins(present));
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 2);

  f->binsSpin->setValue(25);
  EXPECT_EQ(f->plotoptions().numbins, 25);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 2);
  f->startEdit->setText("0");
  // Qt emits textEdited only for typing, not for setText, so the test sends it itself.
  emit f->startEdit->textEdited("0");
  EXPECT_EQ(f->plotoptions().startbin, 0);

  // The fit runs in the background with the settings locked.
  f->groupSpin->setValue(1);
  // This must be read before waitForResults, which ends the busy state.
  EXPECT_TRUE(f->busy());
  EXPECT_FALSE(f->modelCombo->isEnabled());
  EXPECT_FALSE(f->binsSpin->isEnabled());
  f->waitForResults();
  EXPECT_TRUE(f->modelCombo->isEnabled());
  // The reference taken before the refit still shows the current grid: a header and one component.
  EXPECT_EQ(numbers.rows(), 2);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 1);
  f->modelCombo->setCurrentIndex(1);
  f->waitForResults();
  // The second model has no standard deviation, so the third column goes.
  EXPECT_EQ(numbers.cols(), 2);
  EXPECT_TRUE(f->helpButton != nullptr);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MixtureWindow, FailureShowsNoStaleParameters)
{
  main->selectrange(3, 4, 122, 4);
  TmixtureForm* f = run();
  ASSERT_EQ(f->Grid1->grid().rows(), 3);
  // Six values of 2 have no spread, which ends every run of the fit.
  main->selectrange(3, 5, 8, 5);
  run();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().contains("Mixture analysis failed - distribution is too far from model"));
  EXPECT_EQ(f->lhoodLabel->text(), "-");
  EXPECT_EQ(f->akaLabel->text(), "-");
  // Only the header is left.
  EXPECT_EQ(f->Grid1->grid().rows(), 1);
  EXPECT_EQ(f->Grid2->grid().rows(), 0);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 0);

  // Four values are one short of the minimum of five.
  column(6, "Four", {"1", "2", "3", "4"});
  main->selectrange(3, 6, 6, 6);
  run();
  EXPECT_EQ(scripted().messageTexts().last(), "More than 4 values must be given");
}

} // namespace
