// The normality tests window on a real selection: columns or groups, colours, Copy, Help,
// Recompute, and refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ScriptedDialogs.h"
#include "analyses/univariate/normality.h"
#include "analyses/univariate/normalityForm.h"
#include "workbench/cellgrid.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "windowtestsheet.h"

namespace {

// Drives the normality window as a user would: a test selects cells in the sheet, triggers the
// menu command, then reads the result grid and the messages that were raised. Results arrive
// asynchronously, so run() waits for them before handing the form back. A later run() is expected
// to act on the same form, which is why tests keep their first pointer and may ignore the returned
// one. In the grid, row 0 holds sample names and column 0 the row labels, so samples start at
// column 1.
class NormalityWindow : public UnivariateSheet {
protected:
  // The menu command, and the tests run to their end.
  TnormalityForm* run()
  {
    TnormalityForm* form = menu<TnormalityForm>("MenuItemNormality");
    form->waitForResults();
    return form;
  }
  static QString cell(TnormalityForm* f, int r, int c) { return f->normGrid->grid().cell(r, c); }
};

TEST_F(NormalityWindow, TwoColumnsBesideAGroupColumnGiveTwoResultColumns)
{
  main->selectcolumns({4, 8, 9});
  TnormalityForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tests for normal distribution"));
  const CellGrid& g = form->normGrid->grid();
  // One label column plus two samples: column 4 holds groups and gets no result column of its own.
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(cell(form, 0, 1), "N1");
  EXPECT_EQ(cell(form, 0, 2), "N2");
  EXPECT_EQ(cell(form, 1, 2), "25");
  // Four significant digits of R's shapiro.test and nortest::ad.test, and scipy's jarque_bera.
  EXPECT_EQ(cell(form, 2, 1), QString::fromStdString(formatgeneral(kNormal[0].w, 4)));
  EXPECT_EQ(cell(form, 4, 2), QString::fromStdString(formatgeneral(kNormal[1].a2, 4)));
  EXPECT_EQ(cell(form, 10, 2), QString::fromStdString(formatgeneral(kNormal[1].jb, 4)));
  // Row 3 is the p value of W: marked for the skewed N2, plain white for N1.
  EXPECT_EQ(g.background(3, 2), QColor::fromRgba(0xFFFAEBD7));
  EXPECT_EQ(g.background(3, 1), QColor::fromRgba(0xFFFFFFFF));

  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->normGrid->text());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tN1\tN2\r\nN\t15\t25\r\nShapiro-Wilk W\t"));

  // Recompute draws new Monte Carlo replicates on the same samples.
  const QString w = cell(form, 2, 2), mc = cell(form, 6, 1) + cell(form, 9, 1) + cell(form, 12, 1);
  form->Button1->click();
  form->waitForResults();
  EXPECT_EQ(cell(form, 2, 2), w);
  // The three Monte Carlo p values are compared as one joined string, because a single p is a
  // multiple of 1 / (replicates + 1) and could come out the same twice by chance.
  EXPECT_NE(cell(form, 6, 1) + cell(form, 9, 1) + cell(form, 12, 1), mc);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(NormalityWindow, OneColumnSplitByItsGroupsAndHelp)
{
  main->selectrange(3, 4, 12, 5);
  TnormalityForm* form = run();
  ASSERT_EQ(form->normGrid->grid().cols(), 3);
  EXPECT_EQ(cell(form, 0, 1), "a");
  // The groups hold 5 and 4 values, 9 from the ten selected rows, as the missing cell is not
  // counted.
  EXPECT_EQ(cell(form, 1, 1), "5");
  EXPECT_EQ(cell(form, 0, 2), "b");
  EXPECT_EQ(cell(form, 1, 2), "4");

  QString page;
  AnalysisForm::setHelpHook([&](QWidget* owner, const QString& p) {
    EXPECT_EQ(owner, form);
    page = p;
  });
  form->helpButton->click();
  // The hook is static and its lambda refers to locals of this test, so it must be removed before
  // they go out of scope.
  AnalysisForm::setHelpHook(nullptr);
  EXPECT_EQ(page, QStringLiteral("qarnhelp/normality.htm"));
}

TEST_F(NormalityWindow, RefusalsAndABadCountKeepTheTable)
{
  // Column 4 alone holds groups, which leaves no numeric column to test.
  main->selectrange(3, 4, 12, 4);
  TnormalityForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  form->permEdit->setText("ten");
  main->selectrange(3, 8, 27, 9);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'ten' is not a valid integer value"});
  EXPECT_FALSE(form->isVisible()) << "from the menu the window stays hidden";

  // Zero is a valid count: nothing is simulated and the Monte Carlo p values show 1.
  form->permEdit->setText("0");
  run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(cell(form, 6, 1), "1");
  EXPECT_EQ(cell(form, 12, 2), "1");
  const QString shown = form->normGrid->text();
  scripted().clear();
  form->permEdit->setText("");
  form->Button1->click();
  // A refused count is reported at once and starts no run, so there is nothing to wait for.
  EXPECT_FALSE(form->busy());
  main->selectrange(3, 7, 12, 7);
  run();
  // The count is still empty during the last run(), yet that run adds just the bad cell's message:
  // a selection that can't be read ends it before the count is complained about.
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"'' is not a valid integer value", "Invalid value \"abc\" in row r4 column bad: a numeric column "
                                                            "holds numbers, and an empty cell or \"?\" marks a missing value"}));
  EXPECT_EQ(form->normGrid->text(), shown);
}

TEST_F(NormalityWindow, LongRunStaysResponsiveRefusesToCloseAndGivesTheSameResults)
{
  main->selectcolumns({8, 9});
  TnormalityForm* form = menu<TnormalityForm>("MenuItemNormality");
  form->waitForResults();
  form->permEdit->setText("20000");
  // Seeded after the opening run has finished, since that run draws from the same stream and would
  // otherwise shift the replicates compared below.
  setrandomseed(-2);
  form->Button1->click();
  EXPECT_TRUE(form->busy());
  EXPECT_FALSE(form->AniIndicator1->isHidden());
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  // Events are handled while the tests run.
  bool fired = false, busywhenfired = false;
  // A zero timer fires once events are processed, so finding the form busy at that moment shows
  // that the event loop turns during the run.
  QTimer::singleShot(0, form, [&] {
    fired = true;
    busywhenfired = form->busy();
  });
  while (!fired) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(busywhenfired);
  form->waitForResults();
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->AniIndicator1->isHidden());
  EXPECT_EQ(form->AniIndicator1->value(), 100);
  EXPECT_TRUE(form->Button1->isEnabled());

  // The table is the one the tests give when run directly from the same stream.
  TcolumnsP samples = nullptr;
  ASSERT_TRUE(main->getcolumns(samples));
  CellGrid direct;
  // The same seed and the same 20000 replicates as in the window are needed for the Monte Carlo
  // rows to match cell by cell.
  setrandomseed(-2);
  normality::fillnormalitygrid(direct, *samples, 20000);
  freecolumns(samples);
  for (int r = 0; r <= 12; ++r)
    for (int c = 0; c <= 2; ++c) EXPECT_EQ(cell(form, r, c), direct.cell(r, c)) << r << "," << c;
  // The close refused during the run is accepted once it has ended.
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
