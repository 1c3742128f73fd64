// Box's M, the paired Hotelling test and the multivariate normality tests against R scripts
// (psych::mardia for Mardia, the others coded from their formulas, the exact test by brute force).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "analyses/discriminant/multitests.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "makeselection.h"

#include "discriminant/discriminant.inc"
#include "discriminant/multitests.inc"

namespace {

void expectnear(const std::vector<double>& got, const std::vector<double>& want, double rel)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], rel * std::max(1.0, std::fabs(want[k]))) << "entry " << k;
}

TEST(BoxM, StatisticAndFApproximationAgreeWithScript)
{
  multitests::BoxData d;
  ASSERT_TRUE(multitests::boxrefusal(makeselection(kBoxData, 3, kLdaGroups), d).isEmpty());
  multitests::BoxResult r;
  QString error;
  ASSERT_TRUE(multitests::boxtest(d, r, error));
  expectnear({r.M, r.F, r.df1, r.df2, r.p}, kBox, 1e-7);
  setrandomseed(-2);
  multitests::boxmontecarlo(d, 199, r);
  EXPECT_GE(r.mcp, 1.0 / 200);
  EXPECT_LT(r.mcp, 0.2);
}

// The Monte Carlo tests its relabellings several at a time: the p, or the message of the first
// relabelling that fails, must be those of one relabelling after another, on any number of
// threads. Rows repeated in pairs make some relabellings singular, the first of them not the
// first drawn.
TEST(BoxM, MonteCarloGivesTheRelabellingsInOrderOnAnyThreads)
{
  std::vector<double> clean, paired;
  std::vector<int> groups;
  std::uint64_t state = 99;
  auto uniform = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (int i = 0; i < 60; ++i) {
    groups.push_back(1 + i % 3);
    for (int j = 0; j < 3; ++j) clean.push_back(uniform() + (i % 3 == j ? 0.4 : 0.0));
  }
  // Six points, each in two rows: a group of two points twice is singular, the groups given are not.
  const double points[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 3}, {3, 1}, {1, 4}};
  for (int i = 0; i < 12; ++i) paired.insert(paired.end(), {points[i / 2][0], points[i / 2][1]});
  const std::vector<int> pairedgroups = {1, 2, 1, 2, 1, 3, 1, 3, 2, 3, 2, 3};
  struct Case {
    const char* name;
    std::vector<double> data;
    int cols;
    std::vector<int> groups;
    bool fails;
  } cases[] = {{"clean", clean, 3, groups, false}, {"paired", paired, 2, pairedgroups, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    multitests::BoxData d;
    ASSERT_TRUE(multitests::boxrefusal(makeselection(c.data, c.cols, c.groups), d).isEmpty());
    multitests::BoxResult base;
    QString error;
    ASSERT_TRUE(multitests::boxtest(d, base, error)) << error.toStdString();
    const int nrep = 199;
    // One relabelling after another.
    setrandomseed(-2);
    TarrayI g = d.g;
    int count = 0, failedat = -1;
    QString firsterror;
    for (int rep = 0; rep < nrep && failedat < 0; ++rep) {
      shuffle(g, d.n, RandomStream::Library);
      double M = 0;
      QString e;
      if (!multitests::boxm(d, g, M, e)) {
        failedat = rep;
        firsterror = e + QStringLiteral(" in a random relabelling: Monte Carlo test stopped");
      } else if (M >= base.M) {
        ++count;
      }
    }
    ASSERT_EQ(failedat > 0, c.fails) << failedat;
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      setworkerthreads(threads);
      setrandomseed(-2);
      multitests::BoxResult r = base;
      std::vector<int> asked;
      multitests::boxmontecarlo(d, nrep, r, [&asked](int done) {
        asked.push_back(done);
        return true;
      });
      setworkerthreads(0);
      EXPECT_EQ(r.mcerror, firsterror);
      EXPECT_EQ(r.mcp, c.fails ? -1.0 : (count + 1.0) / (nrep + 1.0));
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.front(), 0);
      for (std::size_t k = 1; k < asked.size(); ++k) EXPECT_GT(asked[k], asked[k - 1]);
      EXPECT_LT(asked.back(), nrep);
    }
  }
}

// The Monte Carlo sweeps the rows once a pass for several labellings: each M must have boxm's
// bits, or its message, for plain rows, rows far from zero (their sums scaled), rows that
// overflow, groups of one row, and any number of labellings at once.
TEST(BoxM, SeveralLabellingsAtOnceGiveBoxmBitForBit)
{
  std::uint64_t state = 7;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  struct Case {
    const char* name;
    double scale, offset;
    int n, p, G;
    bool made;
  } cases[] = {{"plain", 1, 0, 40, 3, 3, true},          {"tiny (sums scaled)", 0x1p-320, 0, 50, 2, 4, true},
               {"huge (sums scaled)", 0x1p310, 0, 45, 4, 2, true}, {"far from zero", 1, 1e7, 40, 3, 2, true},
               {"overflowing", 1e306, 0, 30, 2, 2, false},   {"groups of one row", 1, 0, 9, 2, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    multitests::BoxData d;
    d.n = c.n;
    d.p = c.p;
    d.G = c.G;
    d.x = newmatrix(c.n, c.p);
    d.g = newivector(c.n);
    for (int i = 1; i <= c.n; ++i) {
      d.g[i] = 1 + (i - 1) % c.G;
      for (int j = 1; j <= c.p; ++j) d.x[i][j] = c.offset + c.scale * (static_cast<double>(next() % 100000) / 997.0 + d.g[i] * j);
    }
    std::vector<std::vector<std::uint8_t>> labels;
    std::vector<double> want;
    std::vector<QString> wanterror;
    TarrayI g = d.g;
    for (int t = 0; t < 12; ++t) {
      for (int i = c.n; i >= 2; --i) std::swap(g[i], g[1 + static_cast<int>(next() % static_cast<std::uint64_t>(i))]);
      labels.emplace_back(g.begin() + 1, g.begin() + 1 + c.n);
      double M = 0;
      QString error;
      want.push_back(multitests::boxm(d, g, M, error) ? M : std::nan(""));
      wanterror.push_back(error);
      ASSERT_EQ(!std::isnan(want.back()), c.made) << error.toStdString();
    }
    for (std::size_t at : {std::size_t(1), std::size_t(5), labels.size()}) {
      SCOPED_TRACE(at);
      for (std::size_t from = 0; from < labels.size(); from += at) {
        const std::size_t to = std::min(labels.size(), from + at);
        std::vector<const std::uint8_t*> some;
        for (std::size_t t = from; t < to; ++t) some.push_back(labels[t].data());
        std::vector<double> M(some.size(), -1);
        std::vector<QString> errors(some.size());
        std::vector<char> made(some.size());
        multitests::boxmlabelled(d, some, M.data(), errors.data(), made.data());
        for (std::size_t t = from; t < to; ++t) {
          EXPECT_EQ(static_cast<bool>(made[t - from]), !std::isnan(want[t])) << t;
          if (made[t - from]) EXPECT_EQ(M[t - from], want[t]) << t;
          else EXPECT_EQ(errors[t - from], wanterror[t]) << t;
        }
      }
    }
  }
}

TEST(BoxM, RowsWithoutGroupAreLeftOutAndSingularGroupsRefused)
{
  // A row without a group changes neither M nor the degrees of freedom.
  std::vector<double> data = kBoxData;
  data.insert(data.end(), {100, -50, 7});
  std::vector<int> groups = kLdaGroups;
  groups.push_back(0);
  multitests::BoxData d;
  ASSERT_TRUE(multitests::boxrefusal(makeselection(data, 3, groups), d).isEmpty());
  EXPECT_EQ(d.n, 24);
  multitests::BoxResult r;
  QString error;
  ASSERT_TRUE(multitests::boxtest(d, r, error));
  EXPECT_NEAR(r.M, kBox[0], 1e-7 * kBox[0]);
  // Group 1 with as many rows as variables (3 rows, 3 variables): its covariance is singular.
  std::vector<int> few = kLdaGroups;
  for (int i = 3; i < 8; ++i) few[static_cast<std::size_t>(i)] = 2;
  ASSERT_TRUE(multitests::boxrefusal(makeselection(kBoxData, 3, few), d).isEmpty());
  EXPECT_FALSE(multitests::boxtest(d, r, error));
  EXPECT_EQ(error, "Singular covariance matrix");
  EXPECT_EQ(multitests::boxrefusal(makeselection(kBoxData, 3, std::vector<int>(24, 1)), d), "At least two groups required");
}

multitests::PairData pairdata(int pairs)
{
  std::vector<double> data(kPairA.begin(), kPairA.begin() + 2 * pairs);
  data.insert(data.end(), kPairB.begin(), kPairB.begin() + 2 * pairs);
  std::vector<int> groups(static_cast<std::size_t>(pairs), 1);
  groups.insert(groups.end(), static_cast<std::size_t>(pairs), 2);
  multitests::PairData d;
  EXPECT_TRUE(multitests::pairrefusal(makeselection(data, 2, groups), d).isEmpty());
  return d;
}

TEST(PairedHotelling, TestAndExactPAgreeWithBruteForce)
{
  multitests::PairResult r;
  QString error;
  ASSERT_TRUE(multitests::pairtest(pairdata(10), r, error));
  EXPECT_TRUE(error.isEmpty());
  expectnear({r.T2, r.F, r.p, r.exactp}, kPair, 1e-9);
  EXPECT_EQ(r.df1, 2);
  EXPECT_EQ(r.df2, 8);
  // A pattern and its mirror give the same T2: at least 2 of 2^n count.
  EXPECT_GE(r.exactp, 2.0 / 1024);
}

TEST(PairedHotelling, ExactTestUpTo16PairsAndRefusals)
{
  // 17 pairs: rows of both groups repeated with small changes.
  std::vector<double> a, b;
  for (int k = 0; k < 17; ++k) {
    a.insert(a.end(), {kPairA[static_cast<std::size_t>(2 * (k % 10))] + 0.1 * k, kPairA[static_cast<std::size_t>(2 * (k % 10) + 1)]});
    b.insert(b.end(), {kPairB[static_cast<std::size_t>(2 * (k % 10))], kPairB[static_cast<std::size_t>(2 * (k % 10) + 1)] - 0.05 * k});
  }
  for (int pairs : {16, 17}) {
    std::vector<double> data(a.begin(), a.begin() + 2 * pairs);
    data.insert(data.end(), b.begin(), b.begin() + 2 * pairs);
    std::vector<int> groups(static_cast<std::size_t>(pairs), 1);
    groups.insert(groups.end(), static_cast<std::size_t>(pairs), 2);
    multitests::PairData d;
    ASSERT_TRUE(multitests::pairrefusal(makeselection(data, 2, groups), d).isEmpty());
    multitests::PairResult r;
    QString error;
    ASSERT_TRUE(multitests::pairtest(d, r, error));
    EXPECT_EQ(r.exactp >= 0, pairs == 16) << pairs;
  }
  multitests::PairData d;
  const std::vector<double> six = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(multitests::pairrefusal(makeselection(six, 2, {1, 1, 1, 2, 2, 1}), d), "The two groups have unequal number of rows");
  EXPECT_EQ(multitests::pairrefusal(makeselection(six, 2, {1, 1, 1, 1, 1, 2}), d), "Two groups not properly marked");
  EXPECT_EQ(multitests::pairrefusal(makeselection(six, 2, {1, 1, 2, 2, 0, 0}), d), "Need more cases than variables");
  // Differences on a line: singular, one message, no result.
  const std::vector<double> line = {1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(multitests::pairrefusal(makeselection(line, 2, {1, 1, 1, 2, 2, 2}), d).isEmpty());
  multitests::PairResult r;
  QString error;
  EXPECT_FALSE(multitests::pairtest(d, r, error));
  EXPECT_EQ(error, "Singular covariance matrix of the differences");
}

TEST(MultiNormality, MardiaAndDoornikHansenAgreeWithPeers)
{
  struct Case {
    bool within;
    const std::vector<double>* want;
  };
  for (const Case& c : {Case{false, &kNorm}, Case{true, &kNormWithin}}) {
    multitests::NormResult r;
    QString error;
    ASSERT_TRUE(multitests::normtest(makeselection(kLdaData, 3, kLdaGroups), c.within, r, error)) << error.toStdString();
    ASSERT_TRUE(r.omnibus);
    expectnear({r.b1p, r.A, r.pA, r.Ac, r.pAc, r.b2p, r.z, r.pz, r.Ep, r.pDH}, *c.want, 1e-6);
    EXPECT_EQ(r.df, 10);
  }
}

// Mardia's sums over all pairs of rows go out in blocks of rows to several threads: the blocks
// must cover every pair once (against the pairs summed one by one in long double), give the same
// bits on one thread as on many, and stop when asked.
// Mardia's sums come from the rows' third moments where those take fewer steps than the pairs
// (a long selection), else from the pairs (a wide one): both against every pair one by one, and
// the same on any number of threads.
TEST(MultiNormality, MardiaSumsCoverEveryPairOnAnyThreadsAndStop)
{
  struct Shape {
    const char* name;
    int n, p;
  };
  const Shape shapes[] = {{"moments, many blocks", 1000, 3}, {"moments, few blocks", 600, 12}, {"pairs", 40, 10}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const int n = shape.n, p = shape.p;
    std::vector<double> data;
    std::uint64_t state = 7;
    auto uniform = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(state >> 11) * 0x1p-53;
    };
    // Skewed, correlated columns.
    for (int i = 0; i < n; ++i) {
      double before = 0;
      for (int a = 0; a < p; ++a) {
        const double u = uniform();
        data.push_back(a % 3 == 2 ? std::exp(u) - before : u + before * before);
        before = u;
      }
    }
    // The pairs one by one: centred rows, S with n - 1, its inverse by Gauss-Jordan.
    const auto at = [p](int i, int a) { return static_cast<std::size_t>(i * p + a); };
    std::vector<long double> mean(static_cast<std::size_t>(p)), x(data.size());
    std::vector<std::vector<long double>> S(static_cast<std::size_t>(p), mean), inv = S;
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < p; ++a) mean[static_cast<std::size_t>(a)] += data[at(i, a)] / static_cast<long double>(n);
    for (std::size_t k = 0; k < data.size(); ++k) x[k] = data[k] - mean[k % static_cast<std::size_t>(p)];
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) S[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] += x[at(i, a)] * x[at(i, b)] / (n - 1);
    for (int a = 0; a < p; ++a) inv[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = 1;
    for (std::size_t c = 0; c < S.size(); ++c) {
      const long double pivot = S[c][c];
      for (std::size_t b = 0; b < S.size(); ++b) {
        S[c][b] /= pivot;
        inv[c][b] /= pivot;
      }
      for (std::size_t a = 0; a < S.size(); ++a)
        if (a != c) {
          const long double f = S[a][c];
          for (std::size_t b = 0; b < S.size(); ++b) {
            S[a][b] -= f * S[c][b];
            inv[a][b] -= f * inv[c][b];
          }
        }
    }
    long double sum3 = 0, sum2 = 0;
    std::vector<long double> w(static_cast<std::size_t>(p));
    for (int i = 0; i < n; ++i) {
      for (int b = 0; b < p; ++b) {
        w[static_cast<std::size_t>(b)] = 0;
        for (int a = 0; a < p; ++a) w[static_cast<std::size_t>(b)] += x[at(i, a)] * inv[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      }
      for (int j = 0; j < n; ++j) {
        long double g = 0;
        for (int b = 0; b < p; ++b) g += w[static_cast<std::size_t>(b)] * x[at(j, b)];
        sum3 += g * g * g;
        if (i == j) sum2 += g * g;
      }
    }

    multitests::NormResult one, many;
    QString error;
    setworkerthreads(1);
    ASSERT_TRUE(multitests::normtest(makeselection(data, p, {}), false, one, error)) << error.toStdString();
    setworkerthreads(8);
    ASSERT_TRUE(multitests::normtest(makeselection(data, p, {}), false, many, error)) << error.toStdString();
    setworkerthreads(0);
    EXPECT_NEAR(one.b1p, static_cast<double>(sum3 / (static_cast<long double>(n) * n)), 1e-11 * one.b1p);
    EXPECT_NEAR(one.b2p, static_cast<double>(sum2 / n), 1e-11 * one.b2p);
    EXPECT_EQ(one.b1p, many.b1p);
    EXPECT_EQ(one.b2p, many.b2p);

    // Asked to stop once the sums are under way: no result and no message.
    if (shape.n < 1000) continue;
    std::atomic<int> calls{0};
    error = QStringLiteral("before");
    EXPECT_FALSE(multitests::normtest(makeselection(data, p, {}), false, many, error, [&calls](double) { return ++calls < 3; }));
    EXPECT_TRUE(error.isEmpty());
  }
}

TEST(MultiNormality, FailuresAndSmallSamples)
{
  multitests::NormResult r;
  QString error;
  // Seven rows: the omnibus test cannot be made, Mardia still is.
  const std::vector<double> seven(kLdaData.begin(), kLdaData.begin() + 21);
  ASSERT_TRUE(multitests::normtest(makeselection(seven, 3, {}), false, r, error));
  EXPECT_FALSE(r.omnibus);
  EXPECT_EQ(r.warnings, QStringList{"Omnibus test failed"});
  EXPECT_TRUE(multitests::normreport(r).contains("N/A"));
  const std::vector<double> eight(kLdaData.begin(), kLdaData.begin() + 24);
  multitests::NormResult r8;
  ASSERT_TRUE(multitests::normtest(makeselection(eight, 3, {}), false, r8, error));
  EXPECT_TRUE(r8.omnibus);

  struct Case {
    std::vector<double> data;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{1, 5, 2, 5, 3, 5, 4, 5, 6, 5}, "Data contains column with zero variance"},
      {{1, 1, 2, 2, 3, 3, 4, 4, 6, 6}, "Data do not have full rank. Suggest run test on PCA scores, first 1 axes"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(multitests::normtest(makeselection(c.data, 2, {}), false, r, error));
    EXPECT_EQ(error, c.text);
  }
  EXPECT_EQ(multitests::normrefusal(makeselection({1, 2, 3, MISSING_VALUE, 5, 6, 7, 8}, 2, {})),
            "Missing values are not allowed in this analysis");
}

} // namespace
