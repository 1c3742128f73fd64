// The runs test against tseries::runs.test and the worked series, the Mann-Kendall test against
// cor.test(kendall, continuity) and its exact table, point events and the Markov chain by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/mannkendall.h"
#include "analyses/timeseries/markov.h"
#include "analyses/timeseries/pointevents.h"
#include "analyses/timeseries/runs.h"
#include "numerics/random.h"

#include "timeseries/trendtests.inc"

namespace {

TEST(RunsTest, WorkedSeriesAndTseries)
{
  struct Case {
    std::vector<double> x;
    runs::Preprocess pre;
    int N1, N2, R;
    double E, Z, p;
  };
  const std::vector<double> wave{3.1, 2.7, 4.5, 5.0, 1.2, 3.3, 6.1, 2.2, 4.8, 3.9};
  const Case cases[] = {
      {{1, 1, 0, 0, 1, 0, 1, 1, 1, 0}, runs::Preprocess::None, 4, 6, 6, 5.8, 0.14049, 0.8883},
      {{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, runs::Preprocess::None, 5, 5, 10, 6, 2.6833, 0.00729},
      {wave, runs::Preprocess::Mean, 5, 5, 6, 6, 0, 1},
      {wave, runs::Preprocess::Differences, 4, 5, 7, 5.4444, 1.1245, 0.2608},
  };
  setrandomseed(-2);
  for (const Case& c : cases) {
    const runs::Result r = runs::compute(c.x, c.pre, 999);
    EXPECT_EQ(r.N1, c.N1);
    EXPECT_EQ(r.N2, c.N2);
    EXPECT_EQ(r.R, c.R);
    EXPECT_NEAR(r.E, c.E, 1e-4);
    ASSERT_TRUE(r.defined);
    EXPECT_NEAR(r.Z, c.Z, 1e-4);
    EXPECT_NEAR(r.p, c.p, 1e-4);
    EXPECT_GE(r.mcp, 1.0 / 1000);
    EXPECT_LE(r.mcp, 1);
  }
  // tseries::runs.test on a binary series, on a series about its mean and on its differences.
  const runs::Result b = runs::compute(kRunsBinary, runs::Preprocess::None, 999);
  EXPECT_NEAR(b.Z, kRunsBinaryZ, 1e-12);
  EXPECT_NEAR(b.p, kRunsBinaryP, 1e-6); // erfcomp's own precision
  const runs::Result m = runs::compute(kRunsSeries, runs::Preprocess::Mean, 999);
  EXPECT_NEAR(m.Z, kRunsMeanZ, 1e-12);
  EXPECT_NEAR(m.p, kRunsMeanP, 1e-6 * kRunsMeanP + 1e-12);
  // Runs up and down: runs.test of the signs of the differences.
  const runs::Result d = runs::compute(kRunsSeries, runs::Preprocess::Differences, 999);
  EXPECT_NEAR(d.Z, kRunsDiffZ, 1e-12);
  EXPECT_NEAR(d.p, kRunsDiffP, 1e-6 * kRunsDiffP + 1e-12);
  // The Monte Carlo p of a strongly clustered series is small; of ten equal values undefined Z and
  // a Monte Carlo p of 1.
  EXPECT_LT(m.mcp, 0.01);
  const runs::Result ones = runs::compute(std::vector<double>(10, 1), runs::Preprocess::None, 999);
  EXPECT_FALSE(ones.defined);
  EXPECT_EQ(ones.mcp, 1);
  EXPECT_TRUE(runs::report(ones).contains("<b><i>Z</i></b><ind x=\"100\">Undefined<br>"));
}

TEST(MannKendall, ExactTableNormalApproximationAndEdges)
{
  struct Small {
    std::vector<double> x;
    long long S;
    double p; // two-tailed: twice the table's one-tailed value
    const char* verdict;
  };
  const Small small[] = {
      {{1, 2, 3, 4, 5}, 10, 2 * 0.0083, "increasing"},
      {{5, 4, 3, 2, 1}, -10, 2 * 0.0083, "decreasing"},
      {{1, 3, 2, 4}, 4, 2 * 0.167, "no statistically"},
      {{1, 2, 3, 4}, 6, 2 * 0.042, "no statistically"}, // one-tailed 0.042 was "significant"
      {{1, 2, 2, 3, 5, 4}, 12, 2 * 0.0083, "increasing"}, // one tie: the entry for 13
      {{4, 3, 1, 2}, -4, 2 * 0.167, "no statistically"},
  };
  for (const Small& c : small) {
    const mannkendall::Result r = mannkendall::compute(c.x);
    EXPECT_EQ(r.S, c.S);
    EXPECT_FALSE(r.normal);
    EXPECT_NEAR(r.p, c.p, 1e-12);
    EXPECT_TRUE(mannkendall::report(r).contains(QString::fromLatin1(c.verdict))) << c.S;
  }
  // The table's own entries, the parity rule, the cap at 1 and the zeros beyond it.
  EXPECT_EQ(mannkendall::exactp(4, 1), 0.375);
  EXPECT_EQ(mannkendall::exactp(6, 0), 0.5);
  EXPECT_EQ(mannkendall::exactp(6, 12), 0.0083);
  EXPECT_EQ(mannkendall::exactp(10, 43), 0);
  EXPECT_EQ(mannkendall::compute({1, 2, 2, 1}).p, 1); // S = 0: 2 x 0.625 capped
  // Above 10 values: R's cor.test with the continuity correction.
  for (const MKCase& c : kMannKendall) {
    const mannkendall::Result r = mannkendall::compute(c.x);
    ASSERT_TRUE(r.normal);
    EXPECT_EQ(static_cast<double>(r.S), c.S);
    EXPECT_NEAR(r.Z, c.z, 1e-12);
    EXPECT_NEAR(r.p, c.p, 1e-6 * c.p + 1e-12);
  }
  // S = 0 gives Z = 0 and p = 1 (the correction stops at 0); all equal: not computable; missing
  // cells take no part.
  const mannkendall::Result zero = mannkendall::compute({1, 12, 2, 11, 3, 10, 9, 4, 8, 5, 7, 6});
  ASSERT_EQ(zero.S, 0);
  EXPECT_EQ(zero.Z, 0);
  EXPECT_NEAR(zero.p, 1, 1e-7);
  const mannkendall::Result flat = mannkendall::compute(std::vector<double>(12, 3));
  EXPECT_FALSE(flat.computable);
  EXPECT_TRUE(mannkendall::report(flat).contains("not computable"));
  EXPECT_EQ(mannkendall::compute({1, MISSING_VALUE, 2, 3, MISSING_VALUE, 4, 5}).S, 10);
}

TEST(PointEvents, WorkedTimesAndRefusals)
{
  setrandomseed(-2);
  const pointevents::Result r = pointevents::compute({0, 1, 3, 6, 10}, 999);
  EXPECT_NEAR(r.U, -0.61968, 1e-5);
  EXPECT_NEAR(r.pU, 0.53547, 1e-5);
  EXPECT_EQ(r.w, 2.5);
  EXPECT_NEAR(r.M, 0.2, 1e-15);
  EXPECT_NEAR(r.EM, 0.32063, 1e-5);
  EXPECT_NEAR(r.pZ, 0.32019, 1e-5);
  EXPECT_NEAR(r.Z, -0.99406, 1e-5);
  for (double p : {r.mcU, r.mcZ}) {
    EXPECT_GE(p, 1.0 / 1000);
    EXPECT_LE(p, 1);
  }
  // Evenly spaced events: no waiting time below the mean, no trend.
  const pointevents::Result even = pointevents::compute({0, 1, 2, 3, 4, 5}, 99);
  EXPECT_EQ(even.M, 0);
  EXPECT_LT(even.Z, 0);
  EXPECT_NEAR(even.U, 0, 1e-15);
  EXPECT_EQ(pointevents::compute({2, 7}, 99).M, 0);
  EXPECT_EQ(pointevents::check({3}), "At least two events are needed");
  EXPECT_EQ(pointevents::check({3, 3, 3}), "All events are at the same time");
}

// The simulations ask whether to go on every 64 draws of a series and leave at the first stop.
TEST(PointEvents, SimulationsAskWhetherToGoOn)
{
  const std::vector<double> t = {0, 1, 3, 6, 10};
  int asked = 0;
  pointevents::compute(t, 999, [&](double) { return ++asked, false; });
  EXPECT_EQ(asked, 1);
  asked = 0;
  setrandomseed(-2);
  const pointevents::Result r = pointevents::compute(t, 999, [&](double) { return ++asked, true; });
  EXPECT_EQ(asked, (999 + 63) / 64);
  setrandomseed(-2);
  EXPECT_EQ(r.mcZ, pointevents::compute(t, 999).mcZ);
}

TEST(MarkovChain, CountsTestsAndEmbeddedChain)
{
  markov::Chain c;
  QString message;
  ASSERT_TRUE(markov::count({{1, 2, 1, 2, 1, 3, 1, 2, 3, 2, 1, 3, 2, 1}}, c, message));
  const double counts[3][3] = {{0, 3, 2}, {4, 0, 1}, {1, 2, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(c.obsfreq[i][j], counts[i - 1][j - 1]);
  EXPECT_EQ(c.grandtot, 13);
  markov::Test t = markov::compute(c, false);
  EXPECT_NEAR(t.expprob[3][1], 5.0 / 13, 1e-15);
  EXPECT_NEAR(t.expfreq[3][3], 3 * 3.0 / 13, 1e-15);
  EXPECT_NEAR(t.chi2, kMarkovChi2, 1e-12 * kMarkovChi2); // chisq.test
  EXPECT_EQ(t.df, 4);
  EXPECT_NEAR(t.p, kMarkovP, 1e-10);
  t = markov::compute(c, true);
  const double e[3][3] = {{0, 3.5, 1.5}, {3.5, 0, 1.5}, {1.5, 1.5, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(t.expfreq[i][j], e[i - 1][j - 1], 1e-6);
  EXPECT_NEAR(t.expprob[3][1], 0.5, 1e-6);
  EXPECT_NEAR(t.chi2, kMarkovEmbeddedChi2, 1e-6); // quasi-independence by R's glm
  EXPECT_EQ(t.df, 1);
  EXPECT_NEAR(t.p, kMarkovEmbeddedP, 1e-6);

  ASSERT_TRUE(markov::count({{1, 1, 2, 2, 1, 2, 1, 1, 2}}, c, message));
  t = markov::compute(c, false);
  EXPECT_NEAR(t.chi2, 1.102, 5e-4);
  EXPECT_NEAR(t.p, 0.2938, 5e-5);
  // Two states embedded: no degrees of freedom, no p.
  EXPECT_TRUE(ismissing(markov::compute(c, true).p));
  // Columns are sequences of their own; a state without successor is refused.
  ASSERT_TRUE(markov::count({{1, 2, 1}, {2, 1, 2}}, c, message));
  EXPECT_EQ(c.grandtot, 4);
  EXPECT_FALSE(markov::count({{1, 2, 1, 3}}, c, message));
  EXPECT_EQ(message, "No value follows the state 3 (the end of sequence 1) anywhere in the selection: every state needs "
                     "a successor for its transition probabilities");
  EXPECT_TRUE(markov::statewithoutsuccessor({{1, 2, 1, 3}}));
  EXPECT_FALSE(markov::statewithoutsuccessor({{1, 2, 1}, {2, 1, 2}}));
  EXPECT_TRUE(markov::statewithoutsuccessor({{1, 2, 1}, {3}}));
  // Asked as they go, the count and the test stop when told to; unstopped they give the same.
  ASSERT_TRUE(markov::count({{1, 2, 1}, {2, 1, 2}}, c, message));
  EXPECT_FALSE(markov::count({{1, 2, 1}, {2, 1, 2}}, c, message, [](double) { return false; }));
  EXPECT_TRUE(message.isEmpty());
  for (bool embedded : {false, true}) {
    EXPECT_TRUE(markov::compute(c, embedded, [](double) { return false; }).stopped);
    const markov::Test asked = markov::compute(c, embedded, [](double f) { return f <= 1; });
    EXPECT_FALSE(asked.stopped);
    EXPECT_EQ(asked.chi2, markov::compute(c, embedded).chi2);
  }
}

// Each state without successor with every sequence it ends, named in the refusal; long lists are
// cut short.
TEST(MarkovChain, StatesWithoutSuccessorAreNamedWithWhereTheyStand)
{
  const auto where = [](std::size_t k) { return QStringLiteral("end %1").arg(k); };
  const std::vector<markov::Orphan> orphans = markov::withoutsuccessor({{1, 2, 1, 3}, {2, 1, 3}, {4, 1, 2, 4.5}, {2, 1}});
  ASSERT_EQ(orphans.size(), 2u);
  EXPECT_EQ(orphans[0].state, 3);
  EXPECT_EQ(orphans[0].ends, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(orphans[1].state, 4.5);
  EXPECT_EQ(markov::withoutsuccessormessage(orphans, where),
            "No value follows the states 3 (end 0 and end 1) and 4.5 (end 2) anywhere in the selection: every state "
            "needs a successor for its transition probabilities");
  std::vector<std::vector<double>> many;
  for (int k = 1; k <= 7; ++k) many.push_back({0, 100.0 + k});
  for (int k = 1; k <= 5; ++k) many.push_back({0, 101});
  EXPECT_EQ(markov::withoutsuccessormessage(markov::withoutsuccessor(many), where),
            "No value follows the states 101 (end 0, end 7, end 8 and 3 more), 102 (end 1), 103 (end 2), 104 (end 3), "
            "105 (end 4) and 2 more anywhere in the selection: every state needs a successor for its transition "
            "probabilities");
}

} // namespace
