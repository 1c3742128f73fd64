#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "numerics/bitsets.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/threadcontext.h"

#include "numerics/randomuniform.inc"

namespace {

void restart()
{
  setrandomseed(-2);
  resetnormaldeviate(0);
}

TEST(RandomUniform, FirstDrawsFromSeedMinus2MatchTheIndependentScript)
{
  restart();
  for (double expected : kUniformSeedMinus2) EXPECT_DOUBLE_EQ(randomuniform(), expected);
  restart();
  for (double expected : kNormalSeedMinus2) EXPECT_DOUBLE_EQ(randomnormal(), expected);
}

TEST(RandomUniform, StaysInsideTheOpenUnitInterval)
{
  restart();
  for (int i = 0; i < 200000; ++i) {
    const double u = randomuniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 0.9999999);
  }
}

TEST(RandomUniform, NonNegativeSeedKeepsTheTable)
{
  restart();
  randomuniform();
  setrandomseed(12345);
  const double a = randomuniform();
  restart();
  randomuniform();
  setrandomseed(12345);
  EXPECT_EQ(randomuniform(), a);
}

TEST(RandomNormal, ReturnsBothDeviatesOfAPairAndResetDiscardsTheSpare)
{
  restart();
  const double first = randomnormal();
  const double second = randomnormal();
  restart();
  EXPECT_EQ(randomnormal(), first);
  resetnormaldeviate(0);
  EXPECT_NE(randomnormal(), second);
}

TEST(RandomDeviates, EdgeCasesOfBinomialAndGamma)
{
  restart();
  EXPECT_EQ(randombinomial(0, 0.3), 0);
  EXPECT_EQ(randombinomial(10, 1e-8), 0);
  EXPECT_EQ(randombinomial(10, 0.99999995), 10);
  EXPECT_EQ(randomgamma(0), 0);
  // p > 0.5 draws for 1 - p and reflects.
  restart();
  const auto low = randombinomial(20, 0.3);
  restart();
  EXPECT_EQ(randombinomial(20, 0.7), 20 - low);
  for (int a : {1, 5, 6, 40}) EXPECT_GT(randomgamma(a), 0) << a;
}

TEST(RandomDeviates, MomentsOfBinomialBothMethodsAndGamma)
{
  restart();
  struct Case {
    std::int64_t n;
    double p;
  } cases[] = {{60, 0.5}, {1000, 0.3}, {100000, 0.6}, {100, 0.2}, {31, 0.5},
                // Totals beyond 32 bits: p within 1e-7 of 0 or 1 still draws its hundreds.
                {3000000025, 25 / 3000000025.0}, {5000000000, 1 - 60 / 5000000000.0}, {4000000000, 5e-8}};
  for (const auto& c : cases) {
    const int draws = 40000;
    double s = 0, ss = 0;
    for (int i = 0; i < draws; ++i) {
      const auto x = randombinomial(c.n, c.p);
      ASSERT_GE(x, 0);
      ASSERT_LE(x, c.n);
      // Sums of the deviations from n p: squares of counts near 5e9 would lose the variance.
      const double d = static_cast<double>(x) - static_cast<double>(c.n) * c.p;
      s += d;
      ss += d * d;
    }
    const double mean = s / draws;
    const double var = ss / draws - mean * mean;
    const double npq = static_cast<double>(c.n) * c.p * (1 - c.p);
    EXPECT_NEAR(mean, 0, 5 * std::sqrt(npq / draws)) << c.n << " " << c.p;
    EXPECT_NEAR(var / npq, 1.0, 0.05) << c.n << " " << c.p;
  }
  for (int a : {3, 10}) {
    double s = 0;
    for (int i = 0; i < 40000; ++i) s += randomgamma(a);
    EXPECT_NEAR(s / 40000, a, 5 * std::sqrt(a / 40000.0)) << a;
  }
}

// The held stream's binomial, with and without a kept start, gives randombinomial's draws one for
// one and leaves the stream where randombinomial would: bootstraps draw through it.
TEST(RandomDeviates, HeldBinomialDrawsAreTheStreamsOwn)
{
  struct Case {
    std::int64_t n;
    double p;
  } cases[] = {{0, 0.3}, {1, 0.5}, {7, 1e-8}, {9, 0.99999995}, {3, 0.999}, {40, 0.02}, {200, 0.4}, {5000, 0.9}};
  for (const bool kept : {false, true}) {
    restart();
    std::vector<std::int64_t> expected;
    for (int i = 0; i < 300; ++i)
      for (const auto& c : cases) expected.push_back(randombinomial(c.n, c.p));
    const double next = randomuniform();
    restart();
    std::vector<std::int64_t> got;
    {
      LibraryDraws draws;
      for (int i = 0; i < 300; ++i)
        for (const auto& c : cases) got.push_back(draws.binomial(c.n, c.p, kept ? binomialstart(c.n, c.p) : -1));
    }
    EXPECT_EQ(got, expected) << kept;
    EXPECT_EQ(randomuniform(), next) << kept;
  }
}

// Recurring draws give the general draw's counts from the same uniforms: n wandering around
// n p from 0.5 to 30 (the inversion's whole range, BTPE just above), around 0 and around 2^31
// (where the shortcuts for p near 0 and 1 stop), for p on both sides of 0.5 and at its edges;
// enough draws to land in the gaps between the bounds of a group and outside their window.
TEST(RandomDeviates, RecurringBinomialDrawsAreTheGeneralOnes)
{
  for (const double p : {1e-8, 2e-4, 0.003, 0.05, 0.3, 0.5, 0.7, 0.97, 0.99999995}) {
    const double pp = std::min(p, 1 - p);
    std::vector<std::int64_t> centres{2, 40, (std::int64_t{1} << 31) - 5};
    for (const double np : {0.5, 3.0, 12.0, 29.9, 31.0}) centres.push_back(static_cast<std::int64_t>(np / pp));
    for (const std::int64_t centre : centres) {
      std::vector<std::int64_t> n;
      for (int i = 0; i < 4000; ++i) n.push_back(std::max<std::int64_t>(0, centre + (i * 7919) % 41 - 20));
      restart();
      std::vector<std::int64_t> expected;
      {
        LibraryDraws draws;
        for (const std::int64_t k : n) expected.push_back(draws.binomial(k, p));
      }
      const double next = randomuniform();
      restart();
      std::vector<std::int64_t> got;
      {
        LibraryDraws draws;
        RecurringBinomial recurring(p, 10);
        for (const std::int64_t k : n) got.push_back(recurring.draw(draws, k));
      }
      for (std::size_t i = 0; i < n.size(); ++i) ASSERT_EQ(got[i], expected[i]) << p << " " << centre << " draw " << i << " n " << n[i];
      EXPECT_EQ(randomuniform(), next) << p << " " << centre;
    }
  }
}

// Chi-square of the drawn frequencies against the binomial probabilities, cells pooled to an
// expectation of at least 5, over both methods and the edges of p and n.
TEST(RandomDeviates, BinomialFrequenciesFollowTheDistribution)
{
  restart();
  struct Case {
    std::int64_t n;
    double p;
  } cases[] = {{0, 0.3},   {1, 0.5},    {1, 0.001},  {2, 0.9999},  {12, 1e-3}, {25, 0.5},   {60, 0.5},
               {100, 0.02}, {300, 0.97}, {1000, 0.3}, {5000, 0.01}, {31, 0.99}, {100000, 0.6}};
  const int draws = 60000;
  for (const auto& c : cases) {
    std::vector<int> freq(static_cast<std::size_t>(c.n) + 1);
    {
      LibraryDraws held;
      for (int i = 0; i < draws; ++i) {
        const auto x = held.binomial(c.n, c.p, i % 2 ? binomialstart(c.n, c.p) : -1);
        ASSERT_GE(x, 0);
        ASSERT_LE(x, c.n);
        ++freq[static_cast<std::size_t>(x)];
      }
    }
    double s = 0, ss = 0;
    for (std::int64_t k = 0; k <= c.n; ++k) {
      const double f = freq[static_cast<std::size_t>(k)];
      s += f * static_cast<double>(k);
      ss += f * static_cast<double>(k) * static_cast<double>(k);
    }
    const double mean = s / draws, var = ss / draws - mean * mean;
    const double nd = static_cast<double>(c.n), npq = nd * c.p * (1 - c.p);
    EXPECT_NEAR(mean, nd * c.p, 5 * std::sqrt(npq / draws) + 1e-12) << c.n << " " << c.p;
    if (npq > 0) {
      // The sample variance's relative spread, from the binomial's kurtosis.
      const double spread = std::sqrt((2 + (1 - 6 * c.p * (1 - c.p)) / npq) / draws);
      EXPECT_NEAR(var / npq, 1.0, 5 * spread + 1e-4) << c.n << " " << c.p;
    }
    std::vector<double> expected, observed;
    double expcell = 0, obscell = 0;
    for (std::int64_t k = 0; k <= c.n; ++k) {
      const double kd = static_cast<double>(k);
      const double lp = std::lgamma(nd + 1) - std::lgamma(kd + 1) - std::lgamma(nd - kd + 1) +
                        (k > 0 ? kd * std::log(c.p) : 0) + (k < c.n ? (nd - kd) * std::log1p(-c.p) : 0);
      expcell += draws * std::exp(lp);
      obscell += freq[static_cast<std::size_t>(k)];
      if (expcell >= 5) {
        expected.push_back(expcell);
        observed.push_back(obscell);
        expcell = obscell = 0;
      }
    }
    ASSERT_FALSE(expected.empty());
    expected.back() += expcell;
    observed.back() += obscell;
    double chi2 = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      chi2 += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    const auto cells = static_cast<int>(expected.size());
    if (cells < 2) {
      EXPECT_EQ(observed[0], draws) << c.n << " " << c.p;
      continue;
    }
    const double df = cells - 1;
    EXPECT_LT(chi2, df + 5 * std::sqrt(2 * df)) << c.n << " " << c.p << " cells " << cells;
  }
}

TEST(RandomUniform, DrawsFromManyThreadsAreSerialised)
{
  // Each draw happens whole: together the threads consume exactly the single-threaded sequence.
  restart();
  const int perThread = 5000, threads = 4;
  std::vector<double> single(perThread * threads);
  for (auto& u : single) u = randomuniform();
  restart();
  std::vector<std::vector<double>> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) got[t].push_back(randomuniform());
    });
  for (auto& th : pool) th.join();
  std::vector<double> all;
  for (const auto& g : got) all.insert(all.end(), g.begin(), g.end());
  std::sort(all.begin(), all.end());
  std::sort(single.begin(), single.end());
  EXPECT_EQ(all, single);
}

// A task's streams: taken as the shared streams stand, drawn from without them, and handed back
// only where nothing drew from the shared ones meanwhile.
TEST(TaskStreams, ATaskDrawsItsOwnStreamsAndTheSharedOnesGoOn)
{
  const auto draw = [](std::vector<double>& out, int n) {
    for (int i = 0; i < n; ++i) out.push_back(randomuniform());
    out.push_back(randomnormal());
    out.push_back(platformRandom());
  };
  restart();
  seedPlatformRandom(7);
  std::vector<double> alone;
  draw(alone, 100);
  std::vector<double> after;
  draw(after, 10);

  // The task's draws are those the shared streams would have given, from any thread working
  // with them, a parallel loop's included; the shared streams meanwhile give others.
  restart();
  seedPlatformRandom(7);
  std::shared_ptr<TaskStreams> task = TaskStreams::take();
  std::vector<double> beside;
  draw(beside, 10);
  std::vector<double> drawn;
  std::thread([&] {
    ThreadContext own;
    own.streams = task.get();
    const ThreadContextScope scope(own);
    std::vector<std::vector<double>> parts(4);
    parallelfor(4, [&](int t) {
      if (t == 0) draw(parts[0], 100);
    });
    drawn = parts[0];
  }).join();
  EXPECT_EQ(drawn, alone);
  for (double u : beside) EXPECT_EQ(std::count(alone.begin(), alone.end(), u), 0) << "drawn beside the task: " << u;
  // Drawn from meanwhile: the shared streams keep going their own way.
  task->giveback();
  std::vector<double> next;
  draw(next, 10);
  EXPECT_NE(next, after);

  // Nothing drew beside the task: the shared streams go on from where it left them, as if it had
  // drawn from them itself.
  restart();
  seedPlatformRandom(7);
  task = TaskStreams::take();
  std::thread([&] {
    ThreadContext own;
    own.streams = task.get();
    const ThreadContextScope scope(own);
    std::vector<double> unused;
    draw(unused, 100);
  }).join();
  task->giveback();
  next.clear();
  draw(next, 10);
  EXPECT_EQ(next, after);

  // A task that draws nothing leaves the shared streams where they stood.
  restart();
  seedPlatformRandom(7);
  TaskStreams::take()->giveback();
  next.clear();
  draw(next, 100);
  EXPECT_EQ(next, alone);
}

TEST(PlatformRandom, SeedableAndInRange)
{
  seedPlatformRandom(7);
  const double a = platformRandom();
  seedPlatformRandom(7);
  EXPECT_EQ(platformRandom(), a);
  for (int i = 0; i < 10000; ++i) {
    const double u = platformRandom();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const int k = platformRandomInt(6);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
  }
  EXPECT_EQ(platformRandomInt(0), 0);
}

TEST(Shuffle, FullFisherYatesMovesEveryPosition)
{
  // A shuffle that never moved positions 1 and 2 would leave these counts at zero.
  for (auto stream : {RandomStream::Library, RandomStream::Platform}) {
    restart();
    seedPlatformRandom(11);
    const int n = 5;
    std::vector<std::vector<int>> seen(n + 1, std::vector<int>(n + 1, 0));
    for (int rep = 0; rep < 20000; ++rep) {
      TarrayI a = newivector(n);
      std::iota(a.begin() + 1, a.end(), 1);
      shuffle(a, n, stream);
      TarrayI sorted(a.begin() + 1, a.end());
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, (TarrayI{1, 2, 3, 4, 5}));
      EXPECT_EQ(a[0], 0) << "element 0 is never touched";
      for (int i = 1; i <= n; ++i) ++seen[i][a[i]];
    }
    for (int i = 1; i <= n; ++i)
      for (int v = 1; v <= n; ++v) EXPECT_NEAR(seen[i][v] / 20000.0, 0.2, 0.02) << i << "<-" << v;
  }
}

TEST(BitSets, ClearIncludeTest)
{
  setofbyte16 s;
  clearset16(s);
  for (int k = 0; k < 4096; ++k) ASSERT_FALSE(inset16(k, s));
  includeset16(s, 4095);
  EXPECT_TRUE(s.sets[15].test(255));
  for (int k = 0; k < 4096; ++k) ASSERT_EQ(inset16(k, s), k == 4095);
}

} // namespace

namespace {

// Hypergeometric draws against their exact probabilities (one by one and by the ratio of
// uniforms), and against the mean and variance where the counts reach billions.
TEST(LibraryDraws, HypergeometricFollowsItsDistribution)
{
  setrandomseed(-7);
  struct Case { std::int64_t good, bad, sample; };
  for (const Case& c : {Case{30, 50, 6}, Case{30, 50, 25}, Case{50, 30, 70}, Case{400, 9, 200}, Case{7, 1000, 300}}) {
    constexpr int draws = 100000;
    std::vector<int> seen(static_cast<std::size_t>(c.sample) + 1, 0);
    {
      LibraryDraws held;
      for (int i = 0; i < draws; ++i) {
        const std::int64_t k = held.hypergeometric(c.good, c.bad, c.sample);
        ASSERT_GE(k, std::max<std::int64_t>(0, c.sample - c.bad));
        ASSERT_LE(k, std::min(c.good, c.sample));
        ++seen[static_cast<std::size_t>(k)];
      }
    }
    const auto lchoose = [](double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); };
    for (std::int64_t k = 0; k <= c.sample; ++k) {
      if (k > c.good || c.sample - k > c.bad) continue;
      const double p = std::exp(lchoose(c.good, k) + lchoose(c.bad, c.sample - k) - lchoose(c.good + c.bad, c.sample));
      const double expected = p * draws, sd = std::sqrt(expected * (1 - p));
      EXPECT_NEAR(seen[static_cast<std::size_t>(k)], expected, 5 * sd + 1) << c.good << " " << c.bad << " " << c.sample << " k " << k;
    }
  }
  // 3.3e9 in the pool.
  const double good = 2.1e9, bad = 1.2e9, sample = 1e8, N = good + bad;
  const double mean = sample * good / N, var = sample * good / N * (bad / N) * (N - sample) / (N - 1);
  double s = 0, s2 = 0;
  constexpr int draws = 20000;
  LibraryDraws held;
  for (int i = 0; i < draws; ++i) {
    const double k = static_cast<double>(held.hypergeometric(2100000000, 1200000000, 100000000));
    s += k;
    s2 += (k - mean) * (k - mean);
  }
  EXPECT_NEAR(s / draws, mean, 5 * std::sqrt(var / draws));
  EXPECT_NEAR(s2 / draws / var, 1, 0.05);
  EXPECT_EQ(held.hypergeometric(5, 0, 3), 3);
  EXPECT_EQ(held.hypergeometric(0, 5, 3), 0);
  EXPECT_EQ(held.hypergeometric(4, 5, 9), 4);
  EXPECT_EQ(held.hypergeometric(4, 5, 0), 0);
}

} // namespace
