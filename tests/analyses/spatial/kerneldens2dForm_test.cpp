// The kernel density window through the menu: a proposed radius and nothing drawn before
// "Compute", the busy state, the map and table against spatstat, labels of their own rows, the
// options, and the refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/spatial/kerneldens2dForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

#include "spatial/kerneldens.inc"

class KernelDensityWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: the 15 fixture points with a row without y as the second row; row names
  // p1, p2, ... in column 3. Columns 6 and 7: all x equal; 8 and 9: one place twice.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y;
    for (std::size_t i = 0; i < kdX.size(); ++i) {
      x << QString::number(kdX[i]);
      y << QString::number(kdY[i]);
    }
    x.insert(1, "7");
    y.insert(1, "");
    for (int r = 0; r < x.size(); ++r) main->sheet.setcell(3 + r, 3, QStringLiteral("p%1").arg(r + 1));
    column(4, "x", x);
    column(5, "y", y);
    column(6, "sx", {"3", "3", "3"});
    column(7, "sy", {"1", "5", "9"});
    column(8, "ox", {"2", "2"});
    column(9, "oy", {"4", "4"});
  }
  Tkerneldens2dForm* run() { return menu<Tkerneldens2dForm>("MenuItemKerneldens2d"); }
};

TEST_F(KernelDensityWindow, MapAndTableInTheBackground)
{
  main->selectcolumns({4, 5});
  Tkerneldens2dForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Kernel density map");
  // (35.6 - 1.9) / 20, and nothing computed yet: options draw nothing.
  EXPECT_EQ(form->radiusEdit->text(), QString::fromStdString(formatgeneral(1.685, 4)));
  EXPECT_FALSE(form->processing());
  grcontextP gr = form->PaintBox1->graph();
  form->dataCheck->setChecked(true);
  EXPECT_TRUE(gr->grobjects.empty());

  form->radiusEdit->setText(QString::number(kdR));
  form->rowNumberBox->setValue(10);
  form->columnNumberBox->setValue(12);
  form->computeButton->click();
  ASSERT_TRUE(form->processing());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->computeButton->isEnabled());
  EXPECT_FALSE(form->close());
  form->labelsCheck->setChecked(true); // no redraw while busy
  main->selectcolumns({8, 9});
  run(); // ignored while busy
  form->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());

  const CellGrid& table = form->Grid1->grid();
  ASSERT_EQ(table.rows(), 10);
  ASSERT_EQ(table.cols(), 12);
  for (int r = 0; r < 10; ++r)
    for (int i = 0; i < 12; ++i) {
      const double v = kdGaussian[static_cast<std::size_t>(r * 12 + i)];
      EXPECT_NEAR(table.cell(r, i).toDouble(), v, 1e-12 * 0.01) << r << " " << i;
    }
  EXPECT_EQ(countkind(gr, otype::Matrix), 1);
  EXPECT_TRUE(gr->colorscale);
  // Labels of their own rows: the second point is sheet row 3's, after the incomplete row 2.
  const auto labels = ofkind(gr, otype::Txt);
  ASSERT_EQ(labels.size(), 15u);
  EXPECT_EQ(labels[0]->text, "p1");
  EXPECT_EQ(labels[1]->text, "p3");
  EXPECT_EQ(labels[14]->text, "p16");
  // Cropping and contours change the map, not the table.
  const QString before = form->Grid1->text();
  form->cropCheck->setChecked(true);
  form->contourCheck->setChecked(true);
  EXPECT_GT(countkind(gr, otype::Polyline), 0);
  EXPECT_EQ(form->Grid1->text(), before);
  EXPECT_EQ(gr->xscalestart, form->box().minx);
  EXPECT_EQ(gr->yscaleend, form->box().maxy);

  // Invalid radii are refused before the run.
  for (const char* bad : {"0", "-2", "wide"}) {
    scripted().clear();
    form->radiusEdit->setText(bad);
    form->computeButton->click();
    EXPECT_FALSE(form->processing()) << bad;
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Invalid value for radius"}) << bad;
  }
  EXPECT_TRUE(form->close());
}

TEST_F(KernelDensityWindow, RefusalsAndAProposedRadiusThatIsNeverZero)
{
  struct Case {
    std::vector<int> cols;
    const char* message;
  };
  const Case cases[] = {
      {{4}, "Two columns must be selected"},
      {{4, 6}, "Columns of different lengths"},
      {{8, 9}, "All points lie at one place"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{c.message});
  }
  EXPECT_FALSE(findorcreateform<Tkerneldens2dForm>(main)->isVisible());
  // All x equal: the radius comes from the y extent.
  scripted().clear();
  main->selectcolumns({6, 7});
  Tkerneldens2dForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->radiusEdit->text(), "0.4");
  form->functionCombo->setCurrentIndex(3);
  form->computeButton->click();
  form->waitForResults();
  EXPECT_TRUE(form->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(form->close());
}

} // namespace
