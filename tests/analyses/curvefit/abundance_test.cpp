// The abundance models against their peers: E1 against scipy's exp1, Cohen's theta against its
// definition solved by scipy's brentq (the table to its four figures, beyond the table exactly),
// Fisher's alpha against vegan's fisherfit and fisher.alpha, the broken stick against vegan's rad.null, the
// geometric series against lm(log10(a) ~ rank) with pchisq's tests, the log-normal against its
// formulas with the exact theta; and the refusals and the cases without a result.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/abundance.h"
#include "numerics/numbers.h"
#include "onebased.h"

#include "curvefit/abundance_peer.h"
#include "curvefit/abundance_scipy.h"
#include "curvefit/logseries_alpha_peer.h"

namespace {

QString g4(double v) { return QString::fromStdString(formatgeneral(v, 4)); }

TcolumnsP onecolumn(const std::vector<double>& v, int ncols = 1)
{
  auto* c = new Tcolumns;
  for (int k = 0; k < ncols; ++k) {
    auto* col = new Tcolumn;
    col->nall = static_cast<int>(v.size());
    col->vec = onebased(v);
    c->columnlist.push_back(col);
  }
  c->numcolumns = ncols;
  return c;
}

abundance::Species species(const std::vector<double>& v)
{
  TcolumnsP c = onecolumn(v);
  abundance::Species s;
  EXPECT_TRUE(abundance::readabundances(*c, s));
  freecolumns(c);
  return s;
}

class Abundance : public ::testing::Test {
protected:
  void SetUp() override
  {
    scripted().clear();
    grc = grcreate(QImage(), nullptr);
  }
  void TearDown() override { grfree(grc); }
  abundance::Result run(abundance::Model m, const std::vector<double>& v, bool logscale = false)
  {
    return abundance::columnsplot(m, species(v), logscale, grc);
  }
  grcontextP grc = nullptr;
};

TEST_F(Abundance, ExpintAgreesWithScipy)
{
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(abundance::expint(kExpintX[i]), kExpint[i], 2e-7 * kExpint[i]) << kExpintX[i];
  EXPECT_EQ(abundance::expint(0), 0);
  EXPECT_EQ(abundance::expint(-2), 0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(abundance::expint(std::nan("")), -2147483647.0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Series failed in expint"});
}

TEST_F(Abundance, ThetaFollowsItsDefinition)
{
  for (int i = 0; i < 16; ++i) {
    const double gamma = kThetaGamma[i], exact = kTheta[i], t = abundance::THETA(gamma);
    if (gamma < 0.859) {
      // The table holds five decimals and four figures; interpolation adds a little.
      EXPECT_NEAR(t, exact, 1e-3 * exact + 1e-5) << gamma;
    } else {
      EXPECT_NEAR(t, exact, 1e-9 * exact) << gamma;
    }
  }
  // The printed examples of the table.
  EXPECT_NEAR(abundance::THETA(0.3), 0.09815, 1e-6);
  EXPECT_NEAR(abundance::THETA(0.2), 0.02236, 1e-6);
  EXPECT_EQ(abundance::THETA(0.049), 0);
  // Past the table theta grows on; it never falls back to 0, and where no truncated normal
  // gives gamma it is not computable.
  EXPECT_GT(abundance::THETA(0.8595), abundance::THETA(0.8589));
  for (double g : {1.0, 1.5, 0.99999999})
    EXPECT_TRUE(std::isnan(abundance::THETA(g))) << g;
  EXPECT_NEAR(abundance::PROB(1.96), 0.9750021, 1e-7);
  EXPECT_NEAR(abundance::PROB(-1), 0.1586553, 1e-7);
}

TEST_F(Abundance, RankModelsAgreeWithR)
{
  for (const AbundancePeer& peer : kAbundancePeers) {
    SCOPED_TRACE(peer.name);
    const int n = static_cast<int>(peer.values.size());
    auto chi = [](const abundance::Result& r, double chi2, double p) {
      if (chi2 < 0) {
        EXPECT_EQ(*r.label7, "chi^2: not computable");
        EXPECT_EQ(*r.label8, "p(same): not computable");
      } else {
        EXPECT_EQ(*r.label7, "chi^2: " + g4(chi2));
        EXPECT_EQ(*r.label8, "p(same): " + g4(p));
      }
    };
    scripted().clear();
    const abundance::Result geo = run(abundance::Model::Geometric, peer.values);
    EXPECT_NEAR(geo.b0, peer.geomb0, 1e-10);
    EXPECT_NEAR(geo.b1, peer.geomb1, 1e-10);
    EXPECT_EQ(*geo.label5, "k: " + g4(1 - std::pow(10.0, peer.geomb1)));
    chi(geo, peer.geomchi2, peer.geomp);
    EXPECT_EQ(scripted().messageTexts().size(), peer.geomchi2 < 0 ? 1 : 0);
    ASSERT_TRUE(geo.table.has_value());
    EXPECT_EQ(geo.table->size(), n + 1);

    const abundance::Result stick = run(abundance::Model::BrokenStick, peer.values);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(stick.expected[i], peer.stick[i - 1], 1e-10);
    chi(stick, peer.stickchi2, peer.stickp);
    EXPECT_EQ(*stick.label5, "");

    double N = 0;
    for (double v : peer.values) N += v;
    if (peer.alpha > 0) {
      // "even" has N/S = 1.4, below the old search table's range.
      const abundance::Result ls = run(abundance::Model::LogSeries, peer.values);
      EXPECT_NEAR(ls.alpha, peer.alpha, 1e-5 * peer.alpha); // fisherfit solves to a few 1e-6
      EXPECT_NEAR(ls.x, N / (N + ls.alpha), 1e-15);
      EXPECT_EQ(*ls.label5, "alpha: " + g4(ls.alpha));
      double sum = 0;
      for (int h = 1; h <= n; ++h) sum += ls.expected[h];
      EXPECT_NEAR(sum, N, 1e-9 * N);
      for (int h = 2; h <= n; ++h) EXPECT_LE(ls.expected[h], ls.expected[h - 1]);
    }
  }
}

// The root of S = alpha ln(1 + N / alpha) over the whole range of N / S, against vegan's
// fisher.alpha (which solves to a few 1e-6).
TEST_F(Abundance, LogSeriesAlphaAgainstVegan)
{
  for (const LogSeriesAlphaPeer& c : kLogSeriesAlpha) {
    SCOPED_TRACE(testing::Message() << "N " << c.N << " S " << c.S);
    const double alpha = abundance::logseriesalpha(c.N, c.S);
    EXPECT_NEAR(alpha, c.alpha, 1e-5 * c.alpha);
    // The window on such a community: one common species and S - 1 singletons.
    std::vector<double> v(static_cast<std::size_t>(c.S) - 1, 1.0);
    v.push_back(c.N - c.S + 1);
    if (c.S > 200) continue; // the expected abundances of thousands of ranks are not the point here
    const abundance::Result r = run(abundance::Model::LogSeries, v);
    EXPECT_DOUBLE_EQ(r.alpha, alpha);
    EXPECT_EQ(*r.label5, "alpha: " + g4(alpha));
  }
}

TEST_F(Abundance, LogSeriesWithoutRoot)
{
  // Only singletons (N = S): alpha would be infinite. Not computable, without a message.
  abundance::Result r = run(abundance::Model::LogSeries, std::vector<double>(12, 1.0));
  EXPECT_EQ(*r.label5, "alpha: not computable");
  EXPECT_EQ(*r.label6, "x:     not computable");
  EXPECT_FALSE(r.table.has_value());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Fractional abundances below 1 give N < S: no root either.
  EXPECT_TRUE(ismissing(abundance::logseriesalpha(5.5, 6)));
  // N/S far beyond the old search table: a small alpha, found.
  r = run(abundance::Model::LogSeries, {300000, 200000, 1});
  EXPECT_NEAR(std::log1p(500001 / r.alpha) * r.alpha, 3, 1e-12);
}

TEST_F(Abundance, LogNormalOverOctaves)
{
  const std::vector<double> sample(std::begin(kLognormalSample), std::end(kLognormalSample));
  abundance::Result r = run(abundance::Model::LogNormal, sample);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(r.counts[k], kLognormalCounts[k - 1]) << k;
  EXPECT_EQ(r.counts[17], 0);
  EXPECT_NEAR(r.mu, kLognormalMu, 2e-3 * std::abs(kLognormalMu));
  EXPECT_NEAR(r.sigma2, kLognormalSigma2, 2e-3 * kLognormalSigma2);
  EXPECT_NEAR(r.Sstar, kLognormalSstar, 2e-3 * kLognormalSstar);
  for (int k = 1; k <= 16; ++k) EXPECT_NEAR(r.expected[k], kLognormalExpected[k - 1], 5e-3 * kLognormalExpected[0]) << k;
  EXPECT_EQ(*r.label5, "Mean:     " + g4(r.mu));
  ASSERT_TRUE(r.table.has_value());
  EXPECT_EQ(r.table->size(), 17);
  EXPECT_EQ(r.table->at(16).at(1), "2"); // 40000 and 70000 in the open last octave
  EXPECT_EQ(grc->xlabeltext, "Octave");
  EXPECT_EQ(grc->xscaleend, 17);

  struct Case {
    std::vector<double> values;
    QString message, label5;
  };
  const Case cases[] = {
      {{0.5, 0.3, 5}, "At least two species with an abundance of 1 or more are needed", ""},
      {{1, 10000}, "", "Mean:     not computable"}, // variance too large for any truncated normal
  };
  for (const Case& c : cases) {
    scripted().clear();
    r = run(abundance::Model::LogNormal, c.values);
    EXPECT_EQ(scripted().messageTexts().value(0), c.message);
    EXPECT_EQ(r.label5.value_or(""), c.label5);
  }
  EXPECT_EQ(*r.label7, "chi^2: not computable");
}

TEST_F(Abundance, ReadingAndRefusals)
{
  const double M = MISSING_VALUE;
  const abundance::Species s = species({0, 3, -2, M, 7.5, 1});
  ASSERT_EQ(s.n, 3);
  EXPECT_EQ(s.vec2, (TarrayD{0, 7.5, 3, 1}));
  EXPECT_DOUBLE_EQ(s.vec2log[3], 0);
  EXPECT_EQ(abundance::octave(0.99), 0);
  EXPECT_EQ(abundance::octave(1), 1);
  EXPECT_EQ(abundance::octave(2), 2);
  EXPECT_EQ(abundance::octave(32767.9), 15);
  EXPECT_EQ(abundance::octave(1e9), 16);

  struct Case {
    std::vector<double> values;
    int ncols;
    const char* message;
  };
  const Case cases[] = {{{1, 2}, 2, "One column must be selected"},
                        {{0, -1, M, 3}, 1, "More than one positive value must be given"}};
  for (const Case& c : cases) {
    TcolumnsP cols = onecolumn(c.values, c.ncols);
    abundance::Species t;
    EXPECT_FALSE(abundance::readabundances(*cols, t));
    EXPECT_EQ(scripted().messageTexts().last(), c.message);
    freecolumns(cols);
  }
  scripted().clear();
  const abundance::Result r = run(abundance::Model::Geometric, {5, 5});
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on Y"});
  EXPECT_FALSE(r.label5 || r.label7 || r.table);
}

} // namespace
