// What the histogram and bar chart windows draw, read from their graphs in world units, against
// R: the bin counts with binom.test's intervals, the fitted normal (dnorm) and the kernel density
// (density() at the program's bandwidth) as counts per bin; the bar chart's whiskers of one or
// 1.96 standard deviations or errors (sd). Where the program's rule differs from R's it is tested
// as such: the bandwidth's quartiles (bw.nrd0) and the 95% whisker (t.test's interval).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "graphics/grhistogram.h"
#include "plots/boxplotForm.h"
#include "plots/histogramForm.h"
#include "plotsheet.h"

#include "plots/histbar.inc"

namespace {

QStringList cells(const std::vector<double>& v)
{
  QStringList out;
  for (double x : v) out << QString::number(x, 'g', 17);
  return out;
}

class CurvePeers : public PlotSheet {};

TEST_F(CurvePeers, HistogramCountsNormalAndKernelDensityAgreeWithR)
{
  int col = 4;
  for (const HistCase& c : kHistCases) {
    SCOPED_TRACE(c.name);
    column(col, QString::fromLatin1(c.name), cells(c.values));
    main->selectcolumns({col++});
    auto* w = menu<ThistogramForm>("Histogram");
    ASSERT_TRUE(w->isVisible());
    w->binsSpin->setValue(c.bins);
    w->startEdit->setText(QString::number(c.start));
    w->endEdit->setText(QString::number(c.end));
    w->confidenceCheck->setChecked(true);
    w->normalCheck->setChecked(true);
    w->kernelCheck->setChecked(true);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    grcontextP g = w->graph();

    // Counts and their exact intervals, one interval for every bin.
    const auto bands = ofkind(g, otype::Vertbarline);
    ASSERT_EQ(bands.size(), c.counts.size());
    std::vector<double> drawn(c.counts.size(), 0);
    const double width = (c.end - c.start) / c.bins;
    for (const grobject* bar : ofkind(g, otype::Rec))
      drawn[static_cast<std::size_t>(std::floor((bar->x1 - c.start) / width + 0.5))] = bar->y2;
    EXPECT_EQ(drawn, c.counts);
    for (std::size_t m = 0; m < bands.size(); ++m) {
      EXPECT_NEAR(bands[m]->y1, c.lower[m], 1e-9 * c.values.size()) << m;
      EXPECT_NEAR(bands[m]->y2, c.upper[m], 1e-9 * c.values.size()) << m;
    }

    // The normal curve, then the kernel density, each 201 points.
    const auto curves = ofkind(g, otype::Polygon);
    ASSERT_EQ(curves.size(), 2u);
    // density() bins the data and convolves on its grid, within 1e-4 of the peak of the exact
    // sum of kernels (R's dnorm), which the curve follows to rounding.
    struct Curve {
      const char* what;
      std::size_t polygon;
      const std::vector<double>&x, &y;
      double tolerance; // of the curve's peak
    };
    for (const Curve& k : {Curve{"dnorm", 0, c.normalx, c.normaly, 1e-12}, Curve{"density()", 1, c.kernelx, c.kernely, 1e-4},
                           Curve{"sum of dnorm", 1, c.kernelx, c.kernelexact, 1e-12}}) {
      SCOPED_TRACE(k.what);
      const auto& x = curves[k.polygon]->pointlistx;
      const auto& y = curves[k.polygon]->pointlisty;
      ASSERT_EQ(x.size(), k.x.size());
      const double top = *std::max_element(k.y.begin(), k.y.end());
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(x[i], k.x[i], 1e-12 * (c.end - c.start)) << i;
        EXPECT_NEAR(y[i], k.y[i], k.tolerance * top) << i;
      }
    }
    // The bandwidth: Silverman's rule with the quartiles at order statistics, which bw.nrd0
    // (quantile type 7) equals only where the standard deviation is the smaller term.
    TarrayD v(1, 0.0);
    v.insert(v.end(), c.values.begin(), c.values.end());
    EXPECT_NEAR(grbandwidth(v), c.bw, 1e-14 * c.bw);
    if (std::string(c.name) == "flat") {
      EXPECT_EQ(c.bw, c.bwnrd0);
    } else {
      EXPECT_GT(std::fabs(grbandwidth(v) / c.bwnrd0 - 1), 0.01);
    }
  }
}

TEST_F(CurvePeers, BarChartWhiskersAreRsStandardDeviationAndError)
{
  int col = 4;
  std::vector<int> selected;
  for (const BarCase& c : kBarCases) {
    column(col, QStringLiteral("s%1").arg(col), cells(c.values));
    selected.push_back(col++);
  }
  main->selectcolumns(selected);
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  ASSERT_EQ(w->typeComboBox->currentIndex(), 0); // the bar chart
  struct Option {
    bool stdev, stderror, conf95;
  };
  for (const Option o : {Option{false, true, false}, Option{true, false, false}, Option{false, true, true}, Option{true, false, true}}) {
    SCOPED_TRACE(testing::Message() << (o.stdev ? "sd" : "se") << (o.conf95 ? " 95%" : " one sigma"));
    w->stdevCheck->setChecked(o.stdev);
    w->stderrCheck->setChecked(o.stderror);
    (o.conf95 ? w->conf95Radio : w->onesigmaRadio)->setChecked(true);
    grcontextP g = w->graph();
    for (std::size_t i = 0; i < kBarCases.size(); ++i) {
      const BarCase& c = kBarCases[i];
      const double at = static_cast<double>(i + 1);
      std::vector<const grobject*> stems;
      for (const grobject* l : ofkind(g, otype::Line))
        if (l->x1 == at && l->x2 == at) stems.push_back(l);
      ASSERT_EQ(stems.size(), 1u) << i;
      const double half = (o.stdev ? c.sd : c.se) * (o.conf95 ? 1.96 : 1);
      EXPECT_NEAR((stems[0]->y1 + stems[0]->y2) / 2, c.mean, 1e-13 * std::fabs(c.mean)) << i;
      EXPECT_NEAR((stems[0]->y1 - stems[0]->y2) / 2, half, 1e-13 * half) << i;
      // "95% interval" is 1.96 errors, the large-sample interval: t.test's is wider by
      // qt(0.975, n - 1) / 1.96 (2.78 / 1.96 for 5 values, 12.7 / 1.96 for 2).
      if (o.conf95 && o.stderror) {
        EXPECT_LT(half, c.tci) << i;
      }
    }
  }
}

} // namespace
