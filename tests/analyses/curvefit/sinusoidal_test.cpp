// The sum of sinusoids at fixed periods against R's lm on the cosine and sine terms (R^2, p and the
// Akaike criterion measured about the fitted offset, as this program does), the search's residual
// sums of squares against svdfit, the period search, and the refusals of the selection.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/sinusoidal.h"
#include "numerics/numbers.h"
#include "onebased.h"

#include "curvefit/sinusoidal_peer.h"

namespace {

using sinusoidal::Phase;

QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

sinusoidal::Data peerdata()
{
  sinusoidal::Data d;
  d.x = onebased(kSinX);
  d.y = onebased(kSinY);
  d.n = 40;
  d.minx = kSinX[0];
  d.maxx = kSinX[39];
  return d;
}

TEST(Sinusoidal, FixedPeriodsAgreeWithLm)
{
  const sinusoidal::Data d = peerdata();
  for (const SinPeer& peer : kSinPeers) {
    sinusoidal::Periods pers{};
    for (int k = 0; k < peer.m; ++k) pers[k + 1] = peer.pers[k];
    const auto phase = static_cast<Phase>(peer.phase);
    const sinusoidal::Fit f = sinusoidal::fit(d, pers, peer.m, phase);
    ASSERT_EQ(f.err, 0);
    ASSERT_EQ(f.ma, sinusoidal::basiscount(peer.m, phase));
    for (int j = 1; j <= f.ma; ++j) EXPECT_NEAR(f.a[j], peer.coef[j - 1], 1e-9) << peer.phase << " " << j;
    EXPECT_NEAR(f.chi2, peer.rss, 1e-9 * peer.rss);
    EXPECT_NEAR(f.r2, peer.r2, 1e-10);
    EXPECT_EQ(f.ptext, g(peer.p, 5));
    EXPECT_EQ(f.akaiketext, g(peer.akaike, 5));
    EXPECT_EQ(f.consttext, g(peer.coef[0], 4));
    for (int k = 1; k <= 8; ++k) {
      if (k > peer.m) {
        EXPECT_TRUE(f.amplitudetext[k].isEmpty());
      } else if (phase == Phase::Free) {
        const double c = peer.coef[2 * k - 1], s = peer.coef[2 * k];
        EXPECT_EQ(f.amplitudetext[k], g(std::hypot(c, s), 4));
        EXPECT_EQ(f.phasetext[k], g(std::atan2(s, c), 4));
        // A cos(theta - phi) is the fitted pair of terms.
        const double x = kSinX[7], t = 6.283185307179586 * (x - d.minx) / pers[k];
        EXPECT_NEAR(std::hypot(c, s) * std::cos(t - std::atan2(s, c)), c * std::cos(t) + s * std::sin(t), 1e-12);
      } else {
        // One term: the signed coefficient, no phase; the spectrum draws its size.
        EXPECT_EQ(f.amplitudetext[k], g(peer.coef[k], 4));
        EXPECT_TRUE(f.phasetext[k].isEmpty());
        EXPECT_NEAR(sinusoidal::amplitude(f, k), std::abs(peer.coef[k]), 1e-9);
      }
    }
    double sse = 0;
    for (int i = 1; i <= d.n; ++i) sse += std::pow(d.y[i] - sinusoidal::model(f, d.minx, d.x[i]), 2);
    EXPECT_NEAR(sse, peer.rss, 1e-9 * peer.rss);
  }
}

TEST(Sinusoidal, DefaultPeriodsGiveTheFourierSeriesOfTheRange)
{
  // Over whole periods of the range the terms are orthogonal on an even grid: each fitted
  // coefficient is that of the signal, whatever the others.
  sinusoidal::Data d;
  d.n = 64;
  d.x = newvector(64);
  d.y = newvector(64);
  for (int i = 1; i <= 64; ++i) {
    d.x[i] = (i - 1) * 0.5;
    const double t = 6.283185307179586 * d.x[i] / 32;
    d.y[i] = 1.5 + 0.4 * std::cos(t) - 2 * std::sin(3 * t) + 0.25 * std::cos(8 * t);
  }
  d.minx = 0;
  d.maxx = 31.5;
  sinusoidal::Periods pers{};
  for (int k = 1; k <= 8; ++k) pers[k] = 32.0 / k;
  const sinusoidal::Fit f = sinusoidal::fit(d, pers, 8, Phase::Free);
  const double expected[17] = {1.5, 0.4, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0.25, 0};
  for (int j = 1; j <= 17; ++j) EXPECT_NEAR(f.a[j], expected[j - 1], 1e-9) << j;
  EXPECT_EQ(f.akaiketext, g(f.chi2 + 32 + 2.0 * 16 * 17 / (64 - 16 - 1), 5));
}

TEST(Sinusoidal, EightSinusoidsFollowTheDataTimes2To600)
{
  // The eighth period short beside the seven defaults, searched and typed: at 2^600 the squares of
  // y leave the doubles, yet periods, coefficients and the curve are those of unit scale times
  // 2^600 to the last bit, and only the sum of squares is beyond the range of numbers.
  const sinusoidal::Data d = peerdata();
  sinusoidal::Data big = d;
  for (int i = 1; i <= d.n; ++i) big.x[i] = std::ldexp(d.x[i], 600), big.y[i] = std::ldexp(d.y[i], 600);
  big.minx = std::ldexp(d.minx, 600);
  big.maxx = std::ldexp(d.maxx, 600);
  sinusoidal::Periods pers = sinusoidal::defaultperiods(d), bigpers = sinusoidal::defaultperiods(big);
  pers[8] /= 2;
  bigpers[8] /= 2;
  for (const Phase phase : {Phase::Free, Phase::Sines}) {
    EXPECT_EQ(sinusoidal::search(d, pers, 8, phase, {}) * 0x1p600, sinusoidal::search(big, bigpers, 8, phase, {}));
    const sinusoidal::Fit f = sinusoidal::fit(d, pers, 8, phase), fb = sinusoidal::fit(big, bigpers, 8, phase);
    ASSERT_EQ(fb.err, 0);
    for (int j = 1; j <= f.ma; ++j) EXPECT_EQ(std::ldexp(f.a[j], 600), fb.a[j]) << j;
    for (int i = 0; i <= 20; ++i) {
      const double x = d.minx + i / 20.0 * (d.maxx - d.minx);
      EXPECT_EQ(std::ldexp(sinusoidal::model(f, d.minx, x), 600), sinusoidal::model(fb, big.minx, std::ldexp(x, 600))) << x;
    }
    EXPECT_EQ(fb.r2, f.r2);
    EXPECT_FALSE(std::isfinite(fb.chi2));
  }
}

TEST(Sinusoidal, SearchMeasuresWhatSvdfitMeasures)
{
  const sinusoidal::Data d = peerdata();
  struct Case {
    Phase phase;
    int harm;
    double held1, trial;
  };
  // The last two repeat the held period: a design without full rank, where the repeated
  // columns add nothing.
  const Case cases[] = {{Phase::Free, 1, 0, 9.3},   {Phase::Free, 2, 9, 3.65},  {Phase::Cosines, 2, 9, 2.1},
                        {Phase::Sines, 1, 0, 28.9}, {Phase::Free, 2, 9, 9},     {Phase::Sines, 2, 4.4, 4.4}};
  for (const Case& c : cases) {
    sinusoidal::Periods pers{};
    pers[1] = c.held1;
    pers[c.harm] = c.trial;
    const sinusoidal::Fit f = sinusoidal::fit(d, pers, c.harm, c.phase);
    EXPECT_NEAR(sinusoidal::searchchi2(d, pers, c.harm, c.phase), f.chi2, 1e-9 * f.chi2) << c.trial;
  }
}

TEST(Sinusoidal, SearchFindsThePeriodsOneAfterTheOther)
{
  const sinusoidal::Data d = peerdata();
  sinusoidal::Periods pers = sinusoidal::defaultperiods(d);
  std::vector<double> asked;
  pers[1] = sinusoidal::search(d, pers, 1, Phase::Free, [&](double done) {
    asked.push_back(done);
    return true;
  });
  ASSERT_EQ(asked.size(), 100u); // every 20 of the 2000 trials
  EXPECT_EQ(asked.front(), 0);
  EXPECT_EQ(asked.back(), 0.99);
  EXPECT_NEAR(pers[1], 9, 0.3);
  // A stop ends the search at the next question.
  int calls = 0;
  sinusoidal::search(d, pers, 2, Phase::Free, [&](double) { return ++calls < 3; });
  EXPECT_EQ(calls, 3);
  pers[2] = sinusoidal::search(d, pers, 2, Phase::Free);
  EXPECT_NEAR(pers[2], 3.7, 0.05);
  // Nothing of the fine scan lowers the sum of squares found.
  const double best = sinusoidal::searchchi2(d, pers, 2, Phase::Free);
  for (double p : {pers[2] * 0.999, pers[2] * 1.001}) {
    sinusoidal::Periods q = pers;
    q[2] = p;
    EXPECT_GE(sinusoidal::searchchi2(d, q, 2, Phase::Free), best);
  }
}

TEST(Sinusoidal, SearchOnMoreThan2000PointsKeepsToPositivePeriods)
{
  // A slow trend is best fitted by the longest trial, the whole range; with 2001 points or more
  // the trial before it is no period and the fine scan ends at the range.
  for (int n : {1500, 2001, 3000}) {
    sinusoidal::Data d;
    d.n = n;
    d.x = newvector(n);
    d.y = newvector(n);
    for (int i = 1; i <= n; ++i) {
      d.x[i] = i;
      d.y[i] = 1e-3 * i * i;
    }
    d.minx = 1;
    d.maxx = n;
    const sinusoidal::Periods pers = sinusoidal::defaultperiods(d);
    const double p = sinusoidal::search(d, pers, 1, Phase::Free);
    EXPECT_TRUE(std::isfinite(p)) << n;
    EXPECT_GT(p, 0) << n;
    if (n > 2000) {
      EXPECT_LE(p, n - 1.0) << n;
      EXPECT_GT(p, (n - 1.0) / ((n / 2.0 - 0.5) / 1000 + 1)) << n; // the best coarse trial was the range
    }
  }
}

TEST(Sinusoidal, ConstantYHasNoTestOfTheFit)
{
  sinusoidal::Data d;
  d.n = 10;
  d.x = newvector(10);
  d.y = newvector(10);
  for (int i = 1; i <= 10; ++i) {
    d.x[i] = i;
    d.y[i] = 3.3;
  }
  d.minx = 1;
  d.maxx = 10;
  const sinusoidal::Fit f = sinusoidal::fit(d, sinusoidal::defaultperiods(d), 2, Phase::Free);
  EXPECT_EQ(f.ptext, "not computable");
  EXPECT_EQ(f.r2text, "0");
  EXPECT_NEAR(f.a[1], 3.3, 1e-12);
}

TEST(Sinusoidal, Refusals)
{
  ScriptedDialogs& dialogs = scripted();
  auto columns = [](std::initializer_list<std::vector<double>> cols) {
    auto* c = new Tcolumns;
    for (const auto& v : cols) {
      auto* col = new Tcolumn;
      col->nall = static_cast<int>(v.size());
      col->vec = onebased(v);
      c->columnlist.push_back(col);
    }
    c->numcolumns = static_cast<int>(cols.size());
    return c;
  };
  const double M = MISSING_VALUE;
  struct Case {
    std::initializer_list<std::vector<double>> cols;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 3, 4}}, "Two columns not selected"},
      // Paired by row: the row past the shorter column is left out.
      {{{1, 2, 3, 4}, {1, 2, 3}}, "At least 4 value pairs must be given"},
      {{{1, 2, M, 4, 5}, {1, 2, 3, M, 5}}, "At least 4 value pairs must be given"},
      {{{2, 2, 2, 2}, {1, 2, 3, 4}}, "All x values are identical"},
  };
  for (const Case& c : cases) {
    TcolumnsP cols = columns(c.cols);
    sinusoidal::Data d;
    EXPECT_FALSE(sinusoidal::readpairs(*cols, d));
    EXPECT_EQ(messagerule(dialogs.messageTexts().last()), c.message);
    freecolumns(cols);
  }
  TcolumnsP cols = columns({{1, M, 3, 4, 6}, {2, 5, 1, 0, 7}});
  sinusoidal::Data d;
  EXPECT_TRUE(sinusoidal::readpairs(*cols, d));
  EXPECT_EQ(d.n, 4);
  EXPECT_EQ(d.minx, 1);
  EXPECT_EQ(d.maxx, 6);
  freecolumns(cols);
}

} // namespace
