// The "Landmarks linear regression" window through the menu: report and tables, a missing x in
// the tables, the deformation at the middle of x, and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landlinregForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

#include "landmarks/landlinreg.inc"

namespace {

class LinregWindow : public MainWindowTest {
protected:
  // The fourteen specimens of the R fixture in columns 4..12 (x, then four landmarks), with its
  // missing cells left empty.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j < 9; ++j) {
      QStringList cells;
      for (int i = 0; i < 14; ++i) {
        const double v = kLinregData[static_cast<std::size_t>(i * 9 + j)];
        cells << (std::isnan(v) ? QString() : QString::number(v, 'g', 17));
      }
      column(4 + j, j == 0 ? QStringLiteral("age") : QStringLiteral("%1%2").arg(j % 2 ? 'x' : 'y').arg((j + 1) / 2), cells);
    }
  }
  TlandlinregForm* run() { return menudone<TlandlinregForm>("MenuItemLandlinreg"); }
};

TEST_F(LinregWindow, ReportTablesAndDeformation)
{
  main->selectrange(3, 4, 16, 12);
  TlandlinregForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(f->windowTitle(), "Landmarks linear regression");
  EXPECT_NEAR(f->result().manova.lambda, kLinregWilks[0], 1e-10);
  EXPECT_TRUE(f->stat_HTMLText->report().contains(QString::fromStdString(formatgeneral(kLinregWilks[1], 4))));
  EXPECT_EQ(f->varCombo->count(), 8);
  EXPECT_EQ(f->indvarLabel->text(), "age");
  EXPECT_EQ(f->slopeLabel->text(), QString::fromStdString(formatgeneral(kLinregCoef[0], 5)));
  f->varCombo->setCurrentIndex(2);
  EXPECT_EQ(f->slopeLabel->text(), QString::fromStdString(formatgeneral(kLinregCoef[12], 5)));
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "x2");

  const CellGrid& g = f->Grid1->grid();
  EXPECT_EQ(g.cell(0, 0), "Variable");
  EXPECT_EQ(g.cell(1, 1), QString::fromStdString(formatgeneral(kLinregCoef[0], 5)));
  f->gridCombo->setCurrentIndex(1); // residuals: the missing x of specimen 9 shows "?"
  EXPECT_EQ(g.cols(), 9);
  EXPECT_EQ(g.cell(9, 0), "?");
  EXPECT_EQ(g.cell(9, 1), "");
  EXPECT_FALSE(g.cell(8, 1).isEmpty());

  // The value starts at the middle of x, where the target is the reference.
  const double m = (f->result().minsco + f->result().maxsco) / 2;
  EXPECT_NEAR(f->scoreSpin->value(), m, 1e-3);
  // Moving the value keeps the grid's extent of the first drawing.
  const grcontextP g2 = f->PaintBox2->graph();
  auto firstcell = [&] {
    for (const auto& o : g2->grobjects)
      if (o->otyp == otype::Polygon && o->tag == 0) return o->pointlistx[0];
    return 0.0;
  };
  const double x0 = firstcell();
  f->scoreSpin->setValue(m + (f->result().maxsco - f->result().minsco));
  EXPECT_NE(firstcell(), x0);
  f->splineCheck->setChecked(false);
  EXPECT_FALSE(f->jacobiCheck->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(LinregWindow, Refusals)
{
  struct Case {
    int top, left, bottom, right;
    bool constantx;
    const char* message;
  } cases[] = {
      {3, 4, 4, 12, false, "At least 3 rows and 3 columns required"},
      {3, 4, 16, 11, false, "Odd number of columns required (x variable plus x-y landmarks)"},
      {3, 4, 16, 12, true, "Zero variance on X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.constantx)
      for (int r = 3; r <= 16; ++r) main->sheet.setcell(r, 4, QStringLiteral("7"));
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    TlandlinregForm* f = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(f->isVisible());
  }
  scripted().clear();
}

} // namespace
