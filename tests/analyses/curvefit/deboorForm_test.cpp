// The smoothing-spline window through the menu: the fit of the R peer set with repeated rows
// and a missing value, the grids, the graph and its options, interpolations with differences,
// the bootstrap with its busy state, the cross-validated factor, the refusals and a stalled fit.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <iterator>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/deboorForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "curvefit/deboor_peer.h"

namespace {

// Drives the smoothing-spline window as a user would: fill sheet columns, select a range, choose
// the menu command, then read the form's grids, graph objects and messages. The menu command
// already fits with factor 1, so a test can find a result or a refusal before it clicks a button.
// Later runs reuse the same window and reset it. Bootstrap and cross-validation work in the
// background, so waitForResults must come before their results are read. The form's points and
// results count from 1, while the peer arrays count from 0.
constexpr int kN = static_cast<int>(std::size(kSplX));

QString num(double v) { return QString::number(v, 'g', 17); }

class SplineWindow : public MainWindowTest {
protected:
  TdeboorForm* run() { return menu<TdeboorForm>("MenuItemDeboor"); }
  // A negative tag matches objects of the kind whatever their tag, so the default counts them all.
  static int count(TdeboorForm* f, otype t, int tag = -1)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp == t && (tag < 0 || o->tag == tag)) ++k;
    return k;
  }
  // Counts by exclusion: objects with tag 1 that are not a curve, a label or an error bar. The
  // count thus does not depend on which object kind draws a marker.
  static int markers(TdeboorForm* f)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Polyline && o->otyp != otype::Txt && o->otyp != otype::Vertbarline &&
          o->otyp != otype::Horibarline)
        ++k;
    return k;
  }
  // The peer set in reverse row order with a row without y after the first.
  void peercolumns()
  {
    QStringList xs, ys, dys;
    // Reversed rows show that the form does not rely on the sheet's order. Sheet point i, from 1,
    // is peer element kN - i, from 0, which the checks use to pair the two.
    for (int i = kN - 1; i >= 0; --i) {
      xs << num(kSplX[i]);
      ys << num(kSplY[i]);
      dys << num(kSplDy[i]);
      // Adds a row with x and dy but no y. The selection then spans kN + 1 rows, while the form
      // must report only kN points.
      if (i == kN - 1) {
        xs << "4";
        ys << "";
        dys << "0.3";
      }
    }
    column(4, "x", xs);
    column(5, "y", ys);
    column(6, "dy", dys);
  }
};

TEST_F(SplineWindow, FitsPeerSetInGridsAndGraph)
{
  peercolumns();
  main->selectrange(3, 4, 3 + kN, 6);
  TdeboorForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Smoothing spline");
  EXPECT_EQ(f->smoothEdit->text(), "1");
  EXPECT_TRUE(f->errorbarCheck->isEnabled());
  EXPECT_FALSE(f->confCheck->isEnabled());
  EXPECT_TRUE(f->crossvalButton->isEnabled());
  ASSERT_EQ(f->data().npoints, kN);

  // The factor of the peer's S: S = f^2 n.
  f->smoothEdit->setText(QLocale().toString(std::sqrt(kSplS / kN), 'g', 17));
  f->computeButton->click();
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.rows(), kN + 1);
  ASSERT_EQ(g.cols(), 9);
  const QStringList heads{"x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.cell(0, c), heads[c - 1]);
  EXPECT_EQ(f->Grid1->verticalHeader()->width(), 100); // column 0, the row names
  // The largest absolute fitted value sets the scale of the tolerance, since a relative tolerance
  // on each value would be far too strict where the spline passes near 0.
  double range = 0;
  for (double v : kSplSmooth) range = std::max(range, std::fabs(v));
  for (int i = 1; i <= kN; ++i) {
    const int k = kN - i; // point i holds peer point k
    EXPECT_NEAR(g.cell(i, 1).toDouble(), kSplX[k], 1e-4 * std::fabs(kSplX[k])) << i;
    EXPECT_NEAR(f->result().expy[static_cast<std::size_t>(i)], kSplSmooth[k], 0.01 * range) << i;
    // z is the residual in units of its standard error; its square is the chi^2 column. For z =
    // 1.96 that is about 3.84, and the erfc expression below gives a probability of about 0.05.
    const double ys = f->result().expy[static_cast<std::size_t>(i)], z = (kSplY[k] - ys) / kSplDy[k];
    EXPECT_NEAR(g.cell(i, 6).toDouble(), z * z, 1e-4 * z * z + 1e-9) << i;
    // The chi-square tail with one degree of freedom.
    EXPECT_NEAR(g.cell(i, 7).toDouble(), std::erfc(std::fabs(z) / std::sqrt(2.0)), 1e-4) << i;
  }
  EXPECT_EQ(f->Grid2->grid().rows(), 0) << "no interpolation column";

  // The curve, 50 n + 1 points from the first to the last x; a marker and a label per point.
  ASSERT_EQ(count(f, otype::Polyline), 1);
  for (const auto& o : f->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Polyline) {
      EXPECT_EQ(o->pointlistx.size(), static_cast<std::size_t>(50 * kN + 1));
      // The ends are in peer order although the sheet rows were reversed, so the curve is drawn
      // from the sorted points and not in row order.
      EXPECT_EQ(o->pointlistx.front(), kSplX[0]);
      EXPECT_EQ(o->pointlistx.back(), kSplX[kN - 1]);
    }
  EXPECT_EQ(markers(f), kN);
  EXPECT_EQ(count(f, otype::Txt), kN);
  f->errorbarCheck->setChecked(true);
  EXPECT_EQ(count(f, otype::Vertbarline), kN);
  f->flipCheck->setChecked(true);
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "y");
  EXPECT_EQ(count(f, otype::Horibarline), kN) << "flipped, the y bars lie";
  f->pointsCheck->setChecked(false);
  EXPECT_EQ(markers(f), 0);

  // Factor 0 interpolates; an unreadable factor keeps the last one.
  f->smoothEdit->setText("0");
  f->computeButton->click();
  // With factor 0, S is 0 and the spline passes through its points. Comparing with y itself works
  // only where rows of equal x also have equal y; otherwise the fit meets their merged value.
  for (int i = 1; i <= kN; ++i) EXPECT_NEAR(f->result().expy[static_cast<std::size_t>(i)], kSplY[kN - i], 1e-9);
  f->smoothEdit->setText("x1");
  f->computeButton->click();
  // The factor stays at the 0 of the previous computation, because "x1" cannot be read as a
  // number.
  EXPECT_EQ(f->agterbergSF, 0);

  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  // The leading tab comes from column 0, whose heading is empty because it holds the row names.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tx\ty\tys\ts(y)\ty-ys\tchi^2\tprob\ts(y)@p=.5\r\n"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SplineWindow, RepeatedXAndDefaultErrors)
{
  // Two columns: every error is 0.1 sd(y); the two rows at x = 2 share one merged point.
  column(4, "x", {"1", "2", "3", "2", "4"});
  column(5, "y", {"1", "3", "2", "5", "0"});
  main->selectrange(3, 4, 7, 5);
  TdeboorForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->errorbarCheck->isEnabled());
  const deboor::Data& d = f->data();
  EXPECT_EQ(d.npointsred, 4);
  // The mean of y is 2.2 and the squared deviations sum to 14.8, so the variance is 14.8 / 4 =
  // 3.7.
  EXPECT_NEAR(d.dy[1], 0.1 * std::sqrt(3.7), 1e-12);
  // The rows at x = 2 have y 3 and 5 with equal errors, so the merged point lies at 4. Five rows
  // give four merged points.
  EXPECT_NEAR(d.yred[2], 4, 1e-12);
  f->smoothEdit->setText("0");
  f->computeButton->click();
  // Results are kept per original row: rows 2 and 4 share the merged point and so both report its
  // fitted value.
  EXPECT_NEAR(f->result().expy[2], 4, 1e-12);
  EXPECT_NEAR(f->result().expy[4], 4, 1e-12);
  // Constant y: the fit is that constant, not a division by a zero error.
  column(6, "x", {"1", "2", "3"});
  // The standard deviation is 0 here, so the default error of 0.1 sd(y) would be 0 as well.
  column(7, "y", {"5", "5", "5"});
  main->selectrange(3, 6, 5, 7);
  f = run();
  f->crossvalButton->click();
  f->waitForResults();
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(f->result().expy[static_cast<std::size_t>(i)], 5, 1e-12);
  // Two distinct x: no cross-validation.
  column(8, "x", {"1", "2", "1"});
  column(9, "y", {"5", "6", "7"});
  main->selectrange(3, 8, 5, 9);
  f = run();
  EXPECT_FALSE(f->crossvalButton->isEnabled());
  EXPECT_FALSE(f->monotoneCheck->isEnabled());
  // The rows at x = 1 average (5 + 7) / 2 = 6, the same as y at x = 2, so the fit is flat at 6. It
  // is there without a click on Compute.
  EXPECT_NEAR(f->result().expy[2], 6, 1e-12);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SplineWindow, InterpolationsBootstrapAndBusyState)
{
  // Seven columns: x, y, dy, interpolation x, x intervals (a zero upper bound: dx1 is an
  // error), bootstrap errors.
  QStringList x, y, dy, lo, hi, dy2;
  for (int i = 1; i <= 10; ++i) {
    x << QString::number(i);
    y << QString::number(std::sin(i * 0.6), 'g', 12);
    dy << "0.2";
    // Rows other than 3 give lower and upper bounds i - 0.2 and i + 0.2. Row 3 gives an error of
    // 0.1 with upper value 0.
    lo << (i == 3 ? "0.1" : QString::number(i - 0.2));
    hi << (i == 3 ? "0" : QString::number(i + 0.2));
    dy2 << (i == 5 ? "" : "0.25");
  }
  column(4, "x", x);
  column(5, "y", y);
  column(6, "dy", dy);
  // The blank is skipped, which leaves three interpolations plus the heading row. The value 11
  // lies beyond the last x, 10, and still gets a row.
  column(7, "at", {"2.5", "", "5", "11"});
  column(8, "lo", lo);
  column(9, "hi", hi);
  column(10, "s", dy2);
  main->selectrange(3, 4, 12, 10);
  // Seeded before the window runs, so that the random draws of the bootstrap can be repeated.
  seedPlatformRandom(17);
  TdeboorForm* f = run();
  ASSERT_TRUE(f->isVisible());
  const CellGrid& g2 = f->Grid2->grid();
  ASSERT_EQ(g2.rows(), 4);
  ASSERT_EQ(g2.cols(), 3);
  EXPECT_EQ(g2.cell(0, 2), "Difference");
  EXPECT_EQ(g2.cell(3, 0), "11");
  // A row's difference is the next ys minus its own, so the last row has none and its cell stays
  // empty.
  EXPECT_NEAR(g2.cell(1, 2).toDouble(), g2.cell(2, 1).toDouble() - g2.cell(1, 1).toDouble(), 1e-12);
  EXPECT_EQ(g2.cell(3, 2), "");
  // A missing bootstrap error is stored as 0 and the point itself is kept.
  EXPECT_EQ(f->data().dy2[5], 0);
  f->errorbarCheck->setChecked(true);
  EXPECT_EQ(count(f, otype::Vertbarline), 10);
  EXPECT_EQ(count(f, otype::Horibarline), 10);
  for (const auto& o : f->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Horibarline && o->y1 == f->data().y[3]) {
      // The error of 0.1 is drawn as two errors to each side: 3 - 2 * 0.1 = 2.8 and 3 + 2 * 0.1 =
      // 3.2.
      EXPECT_DOUBLE_EQ(o->x1, 3 - 0.2);
      EXPECT_DOUBLE_EQ(o->x2, 3 + 0.2);
    }

  // The bootstrap runs in the background: the buttons and options are locked, and the menu
  // command, a second bootstrap and a cross-validation start nothing meanwhile.
  f->bootstrapButton->click();
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->bootstrapButton->isEnabled());
  EXPECT_FALSE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->crossvalButton->isEnabled());
  EXPECT_FALSE(f->monotoneCheck->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  run();
  // The handlers are called directly because click() does nothing on a disabled button; this tests
  // their own check for a run in progress.
  f->bootstrapButtonClick();
  f->crossvalButtonClick();
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->crossvalButton->isEnabled());
  ASSERT_TRUE(f->haveboot());
  EXPECT_TRUE(f->confCheck->isEnabled());
  // The limits add four columns to the three: two for ys and two for the difference.
  ASSERT_EQ(g2.cols(), 7);
  const QStringList heads{"x", "ys", "Lower 95% point", "Upper 95% point", "Difference", "Diff lower 95%",
                          "Diff upper 95%"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(g2.cell(0, c), heads[c]);
  for (int k = 1; k <= 3; ++k) EXPECT_LT(g2.cell(k, 2).toDouble(), g2.cell(k, 3).toDouble()) << k;
  EXPECT_LT(g2.cell(1, 5).toDouble(), g2.cell(1, 6).toDouble());
  EXPECT_EQ(count(f, otype::Polyline), 1);
  f->confCheck->setChecked(true);
  // The fitted curve plus one line for each confidence limit.
  EXPECT_EQ(count(f, otype::Polyline), 3);
  // "Compute" keeps the limits; a new run drops them.
  f->smoothEdit->setText("2");
  f->computeButton->click();
  EXPECT_EQ(g2.cols(), 7);
  run();
  EXPECT_FALSE(f->haveboot());
  EXPECT_FALSE(f->confCheck->isEnabled());
  EXPECT_EQ(f->smoothEdit->text(), "1");
  EXPECT_EQ(g2.cols(), 3);
  EXPECT_TRUE(f->close());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SplineWindow, OptimizedFactor)
{
  peercolumns();
  main->selectrange(3, 4, 3 + kN, 6);
  TdeboorForm* f = run();
  f->crossvalButton->click();
  f->waitForResults();
  const deboor::Data& d = f->data();
  Deboor s;
  // A separate solver gets the form's own merged points. The search has to be repeatable, since
  // the factors are compared for exact equality.
  const double best = s.crossvalidate(d.xred, d.yred, d.dyred, d.npointsred, false);
  EXPECT_EQ(f->agterbergSF, best);
  // The text field shows 15 digits, while agterbergSF keeps the full double.
  EXPECT_EQ(f->smoothEdit->text(), QLocale().toString(best, 'g', 15));
  // Only monotone left-out fits.
  f->monotoneCheck->setChecked(true);
  f->crossvalButton->click();
  f->waitForResults();
  const double mono = s.crossvalidate(d.xred, d.yred, d.dyred, d.npointsred, true);
  EXPECT_EQ(f->agterbergSF, mono);
  // Without a larger factor the monotone restriction would have changed nothing, and the check
  // below would show little.
  ASSERT_GT(mono, best);
  EXPECT_TRUE(Deboor::monotone(f->result().spline.br, f->result().spline.coef, f->result().spline.l));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SplineWindow, NoMonotoneFitGivesMinusOne)
{
  // Errors so small that every fit nearly interpolates the wave: none is monotone.
  QStringList xs, ys, dys;
  for (int i = 0; i < 12; ++i) {
    xs << num(kSplX[i]);
    ys << num(kSplY[i]);
    dys << "0.0001";
  }
  column(4, "x", xs);
  column(5, "y", ys);
  column(6, "dy", dys);
  main->selectrange(3, 4, 14, 6);
  TdeboorForm* f = run();
  f->monotoneCheck->setChecked(true);
  f->crossvalButton->click();
  f->waitForResults();
  EXPECT_EQ(f->smoothEdit->text(), "-1");
  // S = (-1)^2 n, the same fit as with factor 1.
  const std::vector<double> fitted = f->result().expy;
  f->smoothEdit->setText("1");
  f->computeButton->click();
  EXPECT_EQ(f->result().expy, fitted);
}

struct Refusal {
  const char* name;
  // Columns go side by side from sheet column 4. Lists may differ in length; the selection is as
  // tall as the longest, so shorter ones end in blank cells.
  std::vector<QStringList> cols;
  const char* message;
};

TEST_F(SplineWindow, Refusals)
{
  const std::vector<Refusal> cases{
      {"one column", {{"1", "2"}}, "At least two columns must be selected"},
      {"unequal errors", {{"1", "2", "3"}, {"1", "2", "3"}, {"1", "1"}}, "Columns of different lengths"},
      {"five columns", {{"1", "2"}, {"1", "2"}, {"1", "1"}, {"1"}, {"0", "0"}},
       "Need additional column with x upper boundaries"},
      {"zero error", {{"1", "2", "3"}, {"1", "2", "3"}, {"1", "0", "1"}}, "Standard errors must be positive"},
      {"negative error", {{"1", "2", "3"}, {"1", "2", "3"}, {"1", "-1", "1"}}, "Standard errors must be positive"},
      {"one point", {{"1", "", "3"}, {"1", "2", "?"}}, "At least two points with both x and y are needed"},
      {"all x equal", {{"2", "2", "2"}, {"1", "2", "3"}}, "All x values are equal"},
  };
  int r0 = 3;
  for (const Refusal& r : cases) {
    // Each case in rows of its own.
    int c = 4, rows = 0;
    for (const QStringList& v : r.cols) {
      int row = r0;
      for (const QString& cell : v) main->sheet.setcell(row++, c, cell);
      ++c;
      rows = std::max(rows, static_cast<int>(v.size()));
    }
    main->selectrange(r0, 4, r0 + rows - 1, c - 1);
    TdeboorForm* f = run();
    ASSERT_FALSE(scripted().messageTexts().isEmpty()) << r.name;
    EXPECT_EQ(messagerule(scripted().messageTexts().last()).toStdString(), r.message) << r.name;
    EXPECT_FALSE(f->isVisible()) << r.name;
    // Moves past this case and leaves one blank row: the first case fills rows 3 and 4, so the
    // next starts at row 6.
    r0 += rows + 1;
  }
}

TEST_F(SplineWindow, TextColumnIsRefused)
{
  column(4, "x", {"1", "2", "3"});
  column(5, "y", {"1", "2", "3"});
  column(6, "names", {"a", "b", "c"});
  // The type goes in row 1, above the data that start in row 3; the refusal names the column by
  // its heading.
  main->sheet.setcell(1, 6, QStringLiteral("String"));
  main->selectrange(3, 4, 5, 6);
  TdeboorForm* f = run();
  ASSERT_FALSE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(scripted().messageTexts().last(), "Column names holds no numbers");
  EXPECT_FALSE(f->isVisible());
}

TEST_F(SplineWindow, StalledFitIsReportedAndNotDrawn)
{
  // At factor 1 (S = 4) two secant steps reach the same sum of squares.
  column(4, "x", {"1.3849093724703621", "2.4497392610755946", "3.139945462993873", "4.0155507242183512"});
  column(5, "y", {"29323301.993371602", "175939811.96022961", "87969905.980114803", "205263113.95360121"});
  column(6, "dy", {"1949622.3907333582", "3977688.8584634592", "7574458.2610532222", "4172550.1659652395"});
  main->selectrange(3, 4, 6, 6);
  TdeboorForm* f = run();
  // The fit made on opening already stalls, so the message appears and the window stays hidden.
  EXPECT_EQ(scripted().messageTexts().value(0), "The smoothing did not converge");
  EXPECT_FALSE(f->isVisible());
  // A slightly larger factor, S = 1.05^2 * 4 = 4.41, converges and provides a good fit to fall
  // back on.
  f->smoothEdit->setText(QLocale().toString(1.05));
  f->computeButton->click();
  const std::vector<double> fitted = f->result().expy;
  // Four points plus the unused element 0.
  ASSERT_EQ(fitted.size(), 5u);
  const std::size_t objects = f->PaintBox1->graph()->grobjects.size();
  f->smoothEdit->setText("1");
  f->computeButton->click();
  // One message from opening and one from this click; the computation at 1.05 added none.
  EXPECT_EQ(scripted().messageTexts().size(), 2);
  EXPECT_EQ(f->result().expy, fitted) << "the last good fit stays";
  EXPECT_EQ(f->PaintBox1->graph()->grobjects.size(), objects);
}

} // namespace
