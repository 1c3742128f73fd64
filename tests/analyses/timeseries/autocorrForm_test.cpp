// The autocorrelation window through the menu on the lynx and sunspot series: table, graph
// styles, the band and the legend, and refusals that leave the window as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/autocorrForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "timeseries/autocorr.inc"
#include "timeseries/gaps.inc"

namespace {

// Fixture that fills columns 4 and 5 with the two reference series and column 6 with a constant
// one. The first value stands in row 3, so n values end in row 2 + n.
class AutocorrWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    // Grows the sheet to at least 300 rows without shrinking a larger one, so that the series fit
    // before their columns are written.
    main->sheet.setsize(std::max(main->sheet.rowcount(), 300), main->sheet.colcount());
    for (int s = 0; s < 2; ++s) {
      QStringList cells;
      // 17 significant digits let a double survive the trip through cell text unchanged, so the
      // window works on the same values as the reference coefficients.
      for (double v : kAutocorr[s].y) cells << QString::number(v, 'g', 17);
      column(4 + s, QString::fromLatin1(kAutocorr[s].name), cells);
    }
    // The empty cell makes this column test two things at once: the gap has to be skipped, and
    // what remains is four equal values without variance.
    column(6, QStringLiteral("flat"), {"0.1", "0.1", "", "0.1", "0.1"});
  }
  TautocorrForm* run() { return menu<TautocorrForm>("MenuItemAutocorr"); }
  // Integer halves of these lengths give the number of lags per series: n values yield lags 0 to n
  // / 2 - 1.
  int nlynx = static_cast<int>(kAutocorr[0].y.size()), nsun = static_cast<int>(kAutocorr[1].y.size());
};

TEST_F(AutocorrWindow, LynxAndSunspotsTableAndGraph)
{
  // The range ends with the longer sunspot series, so the lynx column carries trailing blanks that
  // must not count towards its length.
  main->selectrange(3, 4, 2 + nsun, 5);
  TautocorrForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const CellGrid& g = form->Grid1->grid();
  // A header row plus one row per lag of the longest series. The five columns are the lag and a
  // correlation and confidence pair for each of the two series, which puts series s in column 2 *
  // s + 1. These assertions stop the test before cells outside the grid are read.
  ASSERT_EQ(g.rows(), nsun / 2 + 1);
  ASSERT_EQ(g.cols(), 5);
  for (int s = 0; s < 2; ++s)
    for (int k = 1; k <= static_cast<int>(kAutocorr[s].r.size()); ++k)
      EXPECT_EQ(g.cell(k, 2 * s + 1), QString::fromStdString(formatgeneral(kAutocorr[s].r[static_cast<std::size_t>(k - 1)], 5)))
          << kAutocorr[s].name << " lag " << k - 1;
  // The first row past the last lynx lag: the shorter series is filled up with 0 while sunspot
  // rows go on.
  EXPECT_EQ(g.cell(nlynx / 2 + 1, 1), "0");

  grcontextP gr = form->PaintBox1->graph();
  EXPECT_TRUE(gr->legend);
  EXPECT_EQ(gr->legendstringlist, (QStringList{"lynx", "sunspot"}));
  EXPECT_EQ(gr->xlabeltext, "Lag");
  // A polyline counts as its segments, one fewer than its points, so a series with n / 2 lags adds
  // n / 2 - 1 lines.
  EXPECT_EQ(countkind(gr, otype::Line), nlynx / 2 - 1 + nsun / 2 - 1);
  form->confCheck->setChecked(true);
  // The band adds an upper and a lower polyline to the curve of each series, hence three times as
  // many segments. The same graph pointer is read after each redraw.
  EXPECT_EQ(countkind(gr, otype::Line), 3 * (nlynx / 2 - 1 + nsun / 2 - 1));
  form->plotCombo->setCurrentIndex(1);
  // Bars and dots are single objects per lag, so here the count is n / 2 for a series, without the
  // minus one.
  EXPECT_EQ(countkind(gr, otype::Rec), nlynx / 2 + nsun / 2);
  form->plotCombo->setCurrentIndex(2);
  EXPECT_EQ(countkind(gr, otype::Dot), nlynx / 2 + nsun / 2);

  form->PageControl1->setCurrentIndex(1);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->Grid1->text());

  // One column: no legend.
  main->selectrange(3, 4, 2 + nlynx, 4);
  // The second run reuses the window: gr and g were taken from the first run and must now show the
  // new, shorter result.
  run();
  EXPECT_FALSE(gr->legend);
  EXPECT_EQ(g.rows(), nlynx / 2 + 1);
}

TEST_F(AutocorrWindow, ZeroVarianceIsRefused)
{
  // Two usable columns and the flat one: a single column without variance refuses the whole
  // selection.
  main->selectrange(3, 4, 2 + nlynx, 6);
  TautocorrForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance in column"});
  // The form exists even after a refusal, so the test can read its error code, but it must not
  // have been shown.
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->err, 1);

  // An open window keeps its table.
  scripted().clear();
  main->selectrange(3, 4, 2 + nlynx, 4);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString table = form->Grid1->text();
  // Rows 3 to 7 of column 6 are exactly the five flat cells, the empty one included.
  main->selectrange(3, 6, 7, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance in column"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Grid1->text(), table);
  form->confCheck->setChecked(true); // redraws what is shown
  // The redraw works from the stored results. A refused run that had already replaced them would
  // show up here, although the table text still matched.
  EXPECT_EQ(form->PaintBox1->graph()->legendstringlist, QStringList{"lynx"});
}

// Empty cells and "?" are missing alike: each lag of the window is the correlation of its complete
// pairs (2.5 % and 22 % of the sunspot series missing).
TEST_F(AutocorrWindow, EmptyCellsAndQuestionMarksLeaveTheirPairsOut)
{
  for (const GapsCase& c : kGaps) {
    SCOPED_TRACE(c.name);
    QStringList cells;
    int missing = 0;
    // The post-increment alternates the two spellings of a gap: the first missing value becomes an
    // empty cell, the second a question mark, the third an empty cell again.
    for (double v : c.y) cells << (!std::isnan(v) ? QString::number(v, 'g', 17) : missing++ % 2 ? QStringLiteral("?") : QString());
    column(7, QStringLiteral("gaps"), cells);
    main->selectrange(3, 7, 2 + static_cast<int>(c.y.size()), 7);
    TautocorrForm* form = run();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    const CellGrid& g = form->Grid1->grid();
    // The number of lags follows from the full length of the series, gaps included, not from the
    // number of values present.
    ASSERT_EQ(g.rows(), static_cast<int>(c.r.size()) + 1);
    for (int k = 1; k <= static_cast<int>(c.r.size()); ++k)
      EXPECT_EQ(g.cell(k, 1), QString::fromStdString(formatgeneral(c.r[static_cast<std::size_t>(k - 1)], 5))) << "lag " << k - 1;
  }
}

TEST_F(AutocorrWindow, LongSeriesInTheTaskGiveTheNumbersOfTheCore)
{
  // Beyond a few thousand values the correlograms, table and graph are made in the task.
  constexpr int n = 2500;
  // The last value lands in row 2502, so the sheet needs more rows than the fixture gave it.
  main->sheet.setsize(std::max(main->sheet.rowcount(), n + 10), std::max(main->sheet.colcount(), 10));
  // Vectors are 1-based: values occupy 1 to n and slot 0 stays unused, which is the layout
  // autocorr expects when called directly below.
  TarrayD y[2] = {newvector(n), newvector(n)};
  for (int s = 0; s < 2; ++s) {
    QStringList cells;
    for (int i = 1; i <= n; ++i) {
      // A sine with a repeatable disturbance between 0 and 0.1. For i = 1 the remainder is 41,
      // which adds 0.041. The largest product, 2500 * 7919, still fits an int.
      y[s][static_cast<std::size_t>(i)] = std::sin(0.05 * i * (s + 1)) + 0.001 * ((i * 7919) % 101);
      cells << QString::number(y[s][static_cast<std::size_t>(i)], 'g', 17);
    }
    column(7 + s, QStringLiteral("s%1").arg(s), cells);
  }
  main->selectrange(3, 7, 2 + n, 8);
  TautocorrForm* form = menudone<TautocorrForm>("MenuItemAutocorr");
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const CellGrid& g = form->Grid1->grid();
  ASSERT_EQ(g.rows(), n / 2 + 1);
  ASSERT_EQ(g.cols(), 5);
  for (int s = 0; s < 2; ++s) {
    TarrayD r;
    autocorrelation::autocorr(y[s], n, r, n / 2);
    // Samples both ends and the middle: k is the table row and the 1-based index in r, so these
    // are lags 0, 1, 299 and 1249.
    for (int k : {1, 2, 300, n / 2})
      EXPECT_EQ(g.cell(k, 2 * s + 1), QString::fromStdString(formatgeneral(r[static_cast<std::size_t>(k)], 5))) << s << " lag " << k - 1;
  }
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Line), 2 * (n / 2 - 1));
  EXPECT_EQ(form->PaintBox1->graph()->legendstringlist, (QStringList{"s0", "s1"}));
  // So is the graph redrawn on an option.
  form->plotCombo->setCurrentIndex(1);
  // The redraw runs in the task as well, so counting objects before it has finished could still
  // find the old graph.
  form->waitForResults();
  // Two series of 1250 lags give 2500 bars, and no segment of the earlier curves may remain.
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Rec), n);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Line), 0);
}

} // namespace
