// The gridding window through the menu: the semivariogram tab, Compute with each kind of method,
// the map, the Numbers and Cross validation tables, and the refusals that keep what is shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/spatial/griddingForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

#include "spatial/gridding_interp.inc"

class GriddingWindow : public MainWindowTest {
protected:
  // Columns 4..6: the reference points of gridding_interp.inc with an incomplete row appended.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y, z;
    for (std::size_t k = 0; k < kGx.size(); ++k) {
      x << QString::number(kGx[k], 'g', 17);
      y << QString::number(kGy[k], 'g', 17);
      z << QString::number(kGz[k], 'g', 17);
      main->sheet.setcell(3 + static_cast<int>(k), 3, QStringLiteral("s%1").arg(k + 1));
    }
    x << "4";
    y << "4";
    z << "?";
    column(4, "x", x);
    column(5, "y", y);
    column(6, "z", z);
  }
  TgriddingForm* run()
  {
    main->selectcolumns({4, 5, 6});
    return menudone<TgriddingForm>("MenuItemGridding");
  }
  static int count(GraphView* view, otype kind)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == kind) ++n;
    return n;
  }
};

TEST_F(GriddingWindow, ComputeMapTablesAndCrossValidation)
{
  TgriddingForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Gridding (spatial interpolation)"));
  EXPECT_EQ(form->points().n, 15);
  EXPECT_EQ(form->NNEdit->text(), "10");
  EXPECT_EQ(form->semivarmodel(), 0);
  EXPECT_FALSE(form->r2Label->text().isEmpty());
  EXPECT_GT(count(form->PaintBox1, otype::Line), 50); // the model curve

  // A thin-plate grid of the peer's size.
  form->splineRadio->setChecked(true);
  EXPECT_FALSE(form->NNEdit->isEnabled());
  form->rowEdit->setText("4");
  form->columnEdit->setText("5");
  form->computeButton->click();
  form->waitForResults();
  ASSERT_TRUE(form->computed());
  for (int i = 1; i <= kGM; ++i)
    for (int j = 1; j <= kGN; ++j) EXPECT_NEAR(form->grid()[i][j], kThinPlate[static_cast<std::size_t>((i - 1) * kGN + j - 1)], 1e-8);
  EXPECT_EQ(count(form->PaintBox2, otype::Matrix), 1);
  EXPECT_FALSE(form->plotGroupBox->isEnabled());
  EXPECT_EQ(form->numbersGrid->grid().rows(), kGM + 1);
  EXPECT_EQ(form->numbersGrid->grid().cols(), kGN + 1);
  // Not asked to cross-validate: the table stays empty.
  EXPECT_EQ(form->crossvalGrid->grid().rows(), 0);
  EXPECT_EQ(form->mseLabel->text(), "N/A");

  // Kriging with cross-validation, contours, points and the standard-error map.
  form->krigingRadio->setChecked(true);
  form->crossvalCheck->setChecked(true);
  form->rowEdit->setText("30");
  form->columnEdit->setText("30");
  form->optimButton->click();
  EXPECT_GE(form->variogram().nugget, 0);
  EXPECT_GE(form->variogram().scale, 0);
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(form->crossvalGrid->grid().rows(), 16);
  EXPECT_EQ(form->crossvalGrid->grid().cell(1, 0), "s1");
  EXPECT_NE(form->mseLabel->text(), "N/A");
  EXPECT_TRUE(form->plotGroupBox->isEnabled());
  form->contourCheck->setChecked(true);
  form->dataCheck->setChecked(true);
  form->labelsCheck->setChecked(true);
  EXPECT_GT(count(form->PaintBox2, otype::Polyline), 0);
  form->stdRadio->setChecked(true);
  EXPECT_EQ(form->numbersGrid->grid().cell(1, 1),
            QString::number(form->stderrors()[1][1], 'g', 15));
  form->convexCheck->setChecked(true);
  EXPECT_EQ(form->numbersGrid->grid().cell(1, 1), "0"); // the top left node lies outside the hull

  // Inverse distance makes the map show values again.
  form->inverseRadio->setChecked(true);
  form->crossvalCheck->setChecked(false);
  form->computeButton->click();
  form->waitForResults();
  EXPECT_TRUE(form->valuesRadio->isChecked());
  EXPECT_EQ(form->crossvalGrid->grid().rows(), 0);

  // A new selection keeps the grid shown, with its own points, until the next Compute.
  const TarrayDD shown = form->grid();
  main->selectrange(3, 4, 10, 6);
  menudone<TgriddingForm>("MenuItemGridding");
  EXPECT_EQ(form->points().n, 8);
  form->dataCheck->setChecked(false);
  form->dataCheck->setChecked(true);
  EXPECT_EQ(count(form->PaintBox2, otype::Dot), 15);
  EXPECT_EQ(form->grid(), shown);
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(count(form->PaintBox2, otype::Dot), 8);
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
}

TEST_F(GriddingWindow, RefusalsKeepTheGrid)
{
  TgriddingForm* form = run();
  form->rowEdit->setText("6");
  form->columnEdit->setText("6");
  form->computeButton->click();
  form->waitForResults();
  ASSERT_TRUE(form->computed());
  const TarrayDD before = form->grid();
  const QString cell = form->numbersGrid->grid().cell(2, 2);

  struct Case {
    const char *rows, *cols, *nn, *message;
  };
  const Case cases[] = {
      {"1", "6", "3", "Invalid numerical value for rows"},
      {"x", "6", "3", "Invalid numerical value for rows"},
      {"6", "0", "3", "Invalid numerical value for columns"},
      // More nodes along a side than a map can draw (this took half a minute before).
      {"2001", "6", "3", "Invalid numerical value for rows"},
      {"6", "100000", "3", "Invalid numerical value for columns"},
      {"6", "6", "16", "Invalid neighbourhood value"},
      {"6", "6", "-1", "Invalid neighbourhood value"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    form->rowEdit->setText(c.rows);
    form->columnEdit->setText(c.cols);
    form->NNEdit->setText(c.nn);
    form->computeButton->click();
    form->waitForResults();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(form->grid(), before);
    EXPECT_EQ(form->numbersGrid->grid().cell(2, 2), cell);
  }

  // A selection of two columns is refused and the window keeps its points.
  scripted().clear();
  main->selectcolumns({4, 5});
  menu<TgriddingForm>("MenuItemGridding");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Three columns required (x, y, z)"});
  EXPECT_EQ(form->points().n, 15);
}

} // namespace
