// The several-sample repeated measures window through the menu: the four tabs on an 8 by 4 block
// (anova/repmeas.R), the four Wilcoxon views, and refusals that leave the results on view.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/anova/onewayRepmeasForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

#include "anova/repmeas.inc"

namespace {

// Runs the repeated measures command on a block of eight rows by four columns and checks the
// ANOVA, Tukey, Friedman and Wilcoxon results through the window's own widgets. The Wilcoxon grid
// is compared cell by cell with the result the form holds, once for each view. The second test
// reruns the command on unsuitable selections: a refused block leaves the earlier results on view,
// while a block with a constant column loses its ANOVA but still gets new rank tests.
QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// kRM in columns 4..7 ("t1".."t4"), rows 3..10.
class RepmeasWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j < 4; ++j) {
      QStringList v;
      // Values are stored row by row, so column j takes every fourth element: for j = 2 these are
      // 2, 6, 10 and so on.
      for (int i = 0; i < 8; ++i) v << QString::number(kRM[static_cast<std::size_t>(i * 4 + j)]);
      column(4 + j, QStringLiteral("t%1").arg(j + 1), v);
    }
  }
  TonewayrepmeasForm* run() { return menu<TonewayrepmeasForm>("MenuItemOnewayrepmeas"); }
};

TEST_F(RepmeasWindow, EveryTabAndView)
{
  main->selectrange(3, 4, 10, 7);
  TonewayrepmeasForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Several-sample repeated measures tests");
  EXPECT_TRUE(form->anova_HTMLText->report().contains("<ind x=\"400\">" + g4(kRMFp[0]) + "<ind x=\"500\">" + g4(kRMFp[1]) + "<br>"));
  const CellGrid& tukey = form->Grid1->grid();
  // Four samples and the heading row make 5.
  EXPECT_EQ(tukey.rows(), 5);
  EXPECT_EQ(tukey.cell(0, 2), "t2");
  EXPECT_EQ(tukey.cell(1, 0), "t1");
  EXPECT_FALSE(tukey.cell(2, 1).isEmpty());  // Q below the diagonal
  EXPECT_EQ(tukey.background(1, 3), QColor::fromRgba(significantcolor));  // t1-t3, p 2e-6
  EXPECT_EQ(tukey.background(2, 4), QColor::fromRgba(plaincolor));        // t2-t4, p 0.99
  EXPECT_TRUE(form->friedman_HTMLText->report().contains("tie corrected:</b><ind x=\"200\">" +
                                                         QString::fromStdString(formatgeneral(kRMFriedman[0], 5))));

  const anova::Pairwise& w = form->wilcoxon();
  // One reference serves all four views, because changing the combo box refills this same grid.
  CellGrid& grid = form->Grid2->grid();
  for (int view = 0; view < 4; ++view) {
    form->mannwhitCombo->setCurrentIndex(view);
    // Views 0 and 1 show the same raw p and differ in colouring alone; view 2 shows Bonferroni
    // values and view 3 the test statistic.
    const TarrayDD& value = view == 2 ? w.bonfP : view == 3 ? w.stat : w.p;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        if (i == j) {
          EXPECT_TRUE(grid.cell(i, j).isEmpty());
          continue;
        }
        EXPECT_EQ(grid.cell(i, j), g4(value[i][j])) << view;
        // Colour follows p below 0.05 in views 0 and 2 and Holm's marks in view 1. The statistic
        // in view 3 is never coloured, since a small value there is no sign of significance by the
        // 0.05 rule.
        const bool significant = view == 0 || view == 2 ? value[i][j] < 0.05 : view == 1 ? w.holm[i][j] != 0 : false;
        EXPECT_EQ(grid.background(i, j), QColor::fromRgba(significant ? significantcolor : plaincolor)) << view << i << j;
        if (view == 2) {
          // Four samples make 6 pairs, so a raw p of 0.3 would become 1.8 if it were not held at
          // 1.
          EXPECT_LE(value[i][j], 1);
        }
      }
  }
  form->TabControl1->setCurrentIndex(2);
  form->copyButton->click();
  EXPECT_TRUE(form->copytext().startsWith("Test for equal medians"));
}

TEST_F(RepmeasWindow, RefusalsAndConstantColumn)
{
  main->selectrange(3, 4, 10, 7);
  TonewayrepmeasForm* form = run();
  const QString before = form->anova_HTMLText->report();
  column(8, "gap", {"1", "2", "", "4", "5", "6", "7", "8"});
  const struct {
    int top, left, bottom, right;
    const char* message;
  } refused[] = {
      {3, 4, 4, 7, "Need at least two columns and three rows for repeated-measures ANOVA"},
      {3, 4, 10, 4, "Need at least two columns and three rows for repeated-measures ANOVA"},
      {3, 7, 10, 8, "Missing values not supported for repeated measures ANOVA"},
  };
  for (const auto& r : refused) {
    scripted().clear();
    main->selectrange(r.top, r.left, r.bottom, r.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{r.message}) << r.message;
    EXPECT_EQ(form->anova_HTMLText->report(), before);
    // The views still work from the results on view.
    form->mannwhitCombo->setCurrentIndex((form->mannwhitCombo->currentIndex() + 1) % 4);
    EXPECT_EQ(form->Grid2->grid().cell(0, 4), "t4");
  }
  // A constant column: no ANOVA, but the rank tests of the new block.
  column(8, "c", {"5", "5", "5"});
  column(9, "d", {"1", "7", "2"});
  scripted().clear();
  // Selects just the three rows filled here, so cells further down in column 8 play no part.
  main->selectrange(3, 8, 5, 9);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Column contains all equal values (no variance)"});
  EXPECT_TRUE(form->anova_HTMLText->report().isEmpty());
  // The Tukey grid rests on the ANOVA, so it must be emptied with the report and not keep the
  // values of the first block.
  EXPECT_EQ(form->Grid1->grid().rows(), 0);
  // The heading comes from the new block, where the second sample was "t2" before.
  EXPECT_EQ(form->Grid2->grid().cell(0, 2), "d");
  EXPECT_TRUE(form->friedman_HTMLText->report().contains("<ind x=\"450\">1<br>"));
}

} // namespace
