// Mixtures by EM against mixtools' normalmixEM and mclust's "V" model from the same start, and
// against the likelihood maximum that optim finds for exponential and Poisson mixtures (the
// program's log likelihood leaves out 1/sqrt(2 pi) and 1/x!); one component; the faults that
// discard a run, the iteration cap, every run failing, and the Akaike criterion without degrees
// of freedom.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/mixture.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "onebased.h"

#include "curvefit/mixture_counts.h"
#include "curvefit/mixture_peer.h"

namespace {

using mixture::Family;

// The distinct values ascending and their counts.
void distinct(std::vector<double> v, TarrayD& x, TarrayD& n)
{
  std::sort(v.begin(), v.end());
  x = newvector(0);
  n = newvector(0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0 || v[i] != x.back()) {
      x.push_back(v[i]);
      n.push_back(1);
    } else {
      n.back() += 1;
    }
  }
}

// Uniform deviates from a fixed list, repeating.
std::function<double()> deviates(std::vector<double> u)
{
  auto i = std::make_shared<std::size_t>(0);
  return [u, i] { return u[(*i)++ % u.size()]; };
}

QString g4(double v) { return QString::fromStdString(formatgeneral(v, 4)); }

TEST(Mixture, EmAgreesWithPeersFromTheSameStart)
{
  for (const MixturePeer& peer : kMixturePeers) {
    SCOPED_TRACE(peer.family);
    const auto family = static_cast<Family>(peer.family);
    TarrayD x, n;
    distinct(peer.x, x, n);
    const int m = static_cast<int>(x.size()) - 1, N = static_cast<int>(peer.x.size());
    TarrayD alpha{0, 0.5, 0.5}, mu = onebased(peer.mu0), sigma{0, peer.sigma0, peer.sigma0};
    double logl = 0;
    int counter = 0;
    ASSERT_EQ(mixture::mixture(x, n, m, N, family, 2, alpha, mu, sigma, 1e-12, logl, counter), 0);
    // optim's maximum is less sharp than the EM peers' fixed point.
    const double tol = family == Family::Normal ? 1e-6 : 1e-5;
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(alpha[j], peer.alpha[j - 1], tol);
      EXPECT_NEAR(mu[j], peer.mu[j - 1], tol * peer.mu[j - 1]);
      if (family == Family::Normal) {
        EXPECT_NEAR(sigma[j], peer.sigma[j - 1], 1e-6 * peer.sigma[j - 1]);
        EXPECT_NEAR(mu[j], peer.mclustmu[j - 1], 1e-6 * peer.mclustmu[j - 1]);
        EXPECT_NEAR(sigma[j], peer.mclustsigma[j - 1], 1e-6 * peer.mclustsigma[j - 1]);
      }
    }
    double constant = 0;
    if (family == Family::Normal) constant = N * std::log(std::sqrt(2 * std::numbers::pi));
    if (family == Family::Poisson)
      for (double v : peer.x) constant += lngamma9(v + 1);
    EXPECT_NEAR(logl - constant, peer.loglik, 1e-6);
  }
}

// Counts of hundreds: e^(x ln mu - mu) overflowed and every run failed with "distribution is too
// far from model"; the terms in logs give optim's maximum. Normal components of values near the
// ends of the range fit as at unit scale.
TEST(Mixture, CountsOfHundredsAndValuesAtAnyScale)
{
  TarrayD x, n;
  distinct(kCountsX, x, n);
  const int m = static_cast<int>(x.size()) - 1, N = static_cast<int>(kCountsX.size());
  TarrayD alpha{0, 0.5, 0.5}, mu = onebased(kCountsMu0), sigma{0, 1, 1};
  double logl = 0;
  int counter = 0;
  ASSERT_EQ(mixture::mixture(x, n, m, N, Family::Poisson, 2, alpha, mu, sigma, 1e-12, logl, counter), 0);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(alpha[j], kCountsAlpha[j - 1], 1e-5);
    EXPECT_NEAR(mu[j], kCountsMu[j - 1], 1e-5 * kCountsMu[j - 1]);
  }
  double constant = 0;
  for (double v : kCountsX) constant += lngamma9(v + 1);
  EXPECT_NEAR(logl - constant, kCountsLoglik, 1e-6);
  const mixture::Fit window = mixture::compute(onebased(kCountsX), N, 2, Family::Poisson, deviates({0.1, 0.9, 0.3, 0.7}));
  EXPECT_FALSE(window.failed);

  const auto& peer = kMixturePeers[0];   // normal
  const int nn = static_cast<int>(peer.x.size());
  const mixture::Fit unit = mixture::compute(onebased(peer.x), nn, 2, Family::Normal, deviates({0.1, 0.9, 0.3, 0.7}));
  ASSERT_FALSE(unit.failed);
  for (const int e : {-1000, -600, 600, 1000}) {
    SCOPED_TRACE(e);
    std::vector<double> v = peer.x;
    for (double& t : v) t = std::ldexp(t, e);
    const mixture::Fit f = mixture::compute(onebased(v), nn, 2, Family::Normal, deviates({0.1, 0.9, 0.3, 0.7}));
    ASSERT_FALSE(f.failed);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(f.pk[j], unit.pk[j]);
      EXPECT_NEAR(std::ldexp(f.mk[j], -e), unit.mk[j], 1e-12 * unit.mk[j]);
      EXPECT_NEAR(std::ldexp(f.sk[j], -e), unit.sk[j], 1e-12 * unit.sk[j]);
    }
    EXPECT_NEAR(f.best, unit.best - nn * e * std::numbers::ln2, 1e-9 * std::fabs(unit.best) + 1e-6);
  }
}

TEST(Mixture, OneComponentIsTheSampleItself)
{
  const TarrayD v = onebased({2.5, 3.1, 4.7, 3.1, 5.2, 1.9, 4.4});
  for (Family family : {Family::Normal, Family::Exponential, Family::Poisson}) {
    const mixture::Fit f = mixture::compute(v, 7, 1, family, deviates({0.3}));
    ASSERT_FALSE(f.failed);
    EXPECT_DOUBLE_EQ(f.pk[1], 1);
    EXPECT_NEAR(f.mk[1], meanknown(v), 1e-12);
    const int k = family == Family::Normal ? 3 : 2;
    EXPECT_EQ(f.akatext, g4(2 * k - 2 * f.best + 2.0 * k * (k + 1) / (7 - k - 1)));
    if (family == Family::Normal) {
      EXPECT_NEAR(f.sk[1], stdevknown(v) * std::sqrt(6.0 / 7), 1e-6);
    }
  }
}

TEST(Mixture, FaultsEndAFit)
{
  TarrayD x, n;
  distinct({1, 2, 2, 3, 7, 8}, x, n);
  struct Case {
    Family family;
    TarrayD alpha, mu, sigma;
    int fault;
  };
  const Case cases[] = {
      {Family::Normal, {0, 0, 1}, {0, 2, 7}, {0, 1, 1}, 2},
      {Family::Exponential, {0, 0.5, 0.5}, {0, 2, 9}, {0, 1, 1}, 3},
      {Family::Normal, {0, 0.5, 0.5}, {0, 2, 7}, {0, 1, 0}, 4},
      {Family::Normal, {0, 0.5, 0.5}, {0, 2, 2}, {0, 1, 2}, 8},
      {Family::Normal, {0, 0.5, 0.5}, {0, 2, 2}, {0, 1, 1}, 9},
      {Family::Poisson, {0, 0.5, 0.5}, {0, 2, std::nan("")}, {0, 1, 1}, 5},
  };
  for (Case c : cases) {
    double logl = 0;
    int counter = 0;
    EXPECT_EQ(mixture::mixture(x, n, 5, 6, c.family, 2, c.alpha, c.mu, c.sigma, 1e-5, logl, counter), c.fault);
    EXPECT_EQ(counter, 1);
  }
  // The cap ends a fit that has not converged and says so.
  TarrayD alpha{0, 0.5, 0.5}, mu{0, 1.5, 6}, sigma{0, 1, 1};
  double logl = 0;
  int counter = 0;
  EXPECT_EQ(mixture::mixture(x, n, 5, 6, Family::Normal, 2, alpha, mu, sigma, 1e-5, logl, counter, 3), mixture::capfault);
  EXPECT_EQ(counter, 3);
}

TEST(Mixture, RunsThatFailAreNotShown)
{
  struct Case {
    TarrayD values;
    Family family;
    std::vector<double> uniform;
    int maxiter;
    const char* message;
  };
  const Case cases[] = {
      // Every start puts both means at one place: two equal components, fault 9 in every run.
      {onebased({1, 2, 3, 4, 5, 6}), Family::Normal, {0.5}, mixture::maxiterations,
       "Mixture analysis failed - distribution is too far from model"},
      // All values equal: no spread, fault 4.
      {onebased({3, 3, 3, 3, 3}), Family::Normal, {0.2, 0.7}, mixture::maxiterations,
       "Mixture analysis failed - distribution is too far from model"},
      {onebased({1, 2, 3, 4, 15, 16, 17}), Family::Normal, {0.1, 0.9}, 2,
       "Mixture analysis failed - no convergence in 2 iterations"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    const int N = static_cast<int>(c.values.size()) - 1;
    const mixture::Fit f = mixture::compute(c.values, N, 2, c.family, deviates(c.uniform), c.maxiter);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(f.lhoodtext, "-");
    EXPECT_EQ(f.akatext, "-");
    EXPECT_TRUE(f.pk.empty());
  }
}

TEST(Mixture, AkaikeWithoutDegreesOfFreedom)
{
  // Two normal components have six parameters: seven values leave N - k - 1 = 0.
  const TarrayD v = onebased({1, 1.2, 1.1, 5, 5.3, 5.1, 4.9});
  const mixture::Fit f = mixture::compute(v, 7, 2, Family::Normal, deviates({0.05, 0.95}));
  ASSERT_FALSE(f.failed);
  EXPECT_EQ(f.akatext, "not computable");
  EXPECT_EQ(f.lhoodtext, g4(f.best));
}

TEST(Mixture, DensitiesAndReading)
{
  EXPECT_NEAR(mixture::density(Family::Normal, 1, 2, 2), std::exp(-0.125) / (2 * std::sqrt(2 * std::numbers::pi)), 1e-15);
  EXPECT_NEAR(mixture::density(Family::Exponential, 2, 0, 3), 0.5 * std::exp(-1.5), 1e-15);
  EXPECT_NEAR(mixture::density(Family::Poisson, 2.5, 0, 3), std::pow(2.5, 3) * std::exp(-2.5) / 6, 1e-9);
  EXPECT_EQ(mixture::density(Family::Poisson, 2.5, 0, -1.5), 0);
  EXPECT_EQ(mixture::density(Family::Normal, 1, 0, 1), 0);

  auto* c = new Tcolumns;
  auto* col = new Tcolumn;
  col->vec = onebased({4, MISSING_VALUE, 1, 2, 8, 5});
  col->nall = 6;
  col->firstrow = 3;
  c->firstrow = 3;
  c->columnlist.push_back(col);
  c->numcolumns = 1;
  c->rownames = QStringList{"a", "b", "c", "d", "e", "f"};
  mixture::Values v;
  ASSERT_TRUE(mixture::readvalues(*c, v));
  EXPECT_EQ(v.N, 5);
  EXPECT_EQ(v.names, (QStringList{"a", "c", "d", "e", "f"}));
  col->vec[6] = MISSING_VALUE;
  EXPECT_FALSE(mixture::readvalues(*c, v));
  EXPECT_EQ(scripted().messageTexts().last(), "More than 4 values must be given");
  freecolumns(c);
}

} // namespace
