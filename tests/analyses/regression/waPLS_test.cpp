// WA-PLS against the algorithm of ter Braak and Juggins written out in R (and checked there against
// PLS1 by the pls package), on the small fixture and on vegan's mite cores at scales and origins
// of the environmental variable; then what cannot be computed and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "analyses/regression/waPLS.h"
#include "numerics/hotloops.h"
#include "calibrationdata.h"
#include "regression/mat_mite.h"

namespace {

wapls::Data fixturedata(std::vector<double> rows = calibrationrows())
{
  wapls::Data d;
  EXPECT_EQ(wapls::readdata(calibrationselection(rows, kCalTax + 1), d), QString());
  return d;
}

// Data of nmod modern samples and ntax taxa, no downcore samples, whose rows are pushed after
// their unused row 0.
wapls::Data shaped(int nmod, int ntax)
{
  wapls::Data d;
  d.nmod = nmod;
  d.ntax = ntax;
  d.Y = TarrayDD(1);
  d.pal = TarrayDD(1);
  d.x = TarrayD(1);
  return d;
}

void expectvalues(const TarrayD& got, const double* expected, int n, const char* what, int c)
{
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(got[i], expected[i - 1], 1e-10 * (1 + std::fabs(expected[i - 1]))) << what << " " << c << " " << i;
}

TEST(Wapls, OneToThreeComponentsAgainstTheRReference)
{
  const wapls::Data d = fixturedata();
  struct Case {
    int ncomp;
    const double *xhat, *xpal, *loo;
    double rmse, rmsep;
  } cases[] = {{1, kWaplsXhat1, kWaplsXpal1, kWaplsLoo1, kWaplsRmse1, kWaplsRmsep1},
               {2, kWaplsXhat2, kWaplsXpal2, kWaplsLoo2, kWaplsRmse2, kWaplsRmsep2},
               {3, kWaplsXhat3, kWaplsXpal3, kWaplsLoo3, kWaplsRmse3, kWaplsRmsep3}};
  for (const Case& c : cases) {
    const wapls::Result r = wapls::compute(d, c.ncomp);
    ASSERT_TRUE(r.fitted);
    EXPECT_EQ(r.failed, 0);
    expectvalues(r.xhat, c.xhat, kCalMod, "xhat", c.ncomp);
    expectvalues(r.xpal, c.xpal, kCalPal, "xpal", c.ncomp);
    expectvalues(r.crossval, c.loo, kCalMod, "loo", c.ncomp);
    EXPECT_NEAR(r.rmse, c.rmse, 1e-10 * c.rmse);
    EXPECT_NEAR(r.rmsep, c.rmsep, 1e-10 * c.rmsep);
  }
  // Asked before every block of leave-one-out fits: a yes changes nothing, a no leaves a stopped
  // result.
  int asked = 0;
  const wapls::Result watched = wapls::compute(d, 2, [&](double) { return ++asked > 0; });
  EXPECT_GE(asked, 1);
  EXPECT_FALSE(watched.stopped);
  expectvalues(watched.crossval, kWaplsLoo2, kCalMod, "loo", 2);
  EXPECT_TRUE(wapls::compute(d, 2, [](double) { return false; }).stopped);
}

// The leave-one-out estimates of many samples are the same bits on one thread and on several, and
// a stop asked for between blocks comes at once, the shares reported rising below 1: with many
// more samples than taxa (the estimates from sums pooled over all samples) and with few.
TEST(Wapls, LeaveOneOutOnThreadsAsOnOne)
{
  // The fixture's samples and its taxa 12 times, each copy a little different, so that no two
  // left-out fits coincide and the fits have memory to go on several threads.
  const wapls::Data one = fixturedata();
  for (const int copies : {40, 10}) {
    SCOPED_TRACE(copies);
    const int widths = 12;
    wapls::Data d = shaped(one.nmod * copies, one.ntax * widths);
    for (int c = 0; c < copies; ++c)
      for (int i = 1; i <= one.nmod; ++i) {
        TarrayD y(1);
        for (int w = 0; w < widths; ++w)
          for (int k = 1; k <= one.ntax; ++k) y.push_back(one.Y[i][k] * (1 + 0.01 * ((c * 7 + k + w) % 5)));
        d.Y.push_back(y);
        d.x.push_back(one.x[i] + 0.1 * c);
      }
    const int threads = workerthreads();
    setworkerthreads(1);
    const wapls::Result serial = wapls::compute(d, 2);
    std::vector<double> shares;
    const wapls::Result stopped = wapls::compute(d, 2, [&](double share) {
      shares.push_back(share);
      return shares.size() < 2;
    });
    setworkerthreads(4);
    const wapls::Result threaded = wapls::compute(d, 2);
    setworkerthreads(threads);
    ASSERT_TRUE(serial.fitted);
    EXPECT_EQ(threaded.crossval, serial.crossval);
    EXPECT_EQ(threaded.rmsep, serial.rmsep);
    EXPECT_EQ(threaded.failed, serial.failed);
    EXPECT_TRUE(stopped.stopped);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_LT(shares[0], shares[1]);
    EXPECT_LT(shares.back(), 1);
  }
}

// Where the samples far outnumber the taxa, the leave-one-out estimates come from sums pooled over
// all samples: each is the estimate of the fit to the other samples made over them, to rounding,
// whatever the units, the number of components and a sample that holds a taxon, the spread of
// the environment or a component nearly alone; what that fit cannot make is missing.
TEST(Wapls, LeaveOneOutFromPooledSumsAsFromTheFitToTheOthers)
{
  enum Quirk { None, OnlyOne, Dominant, Outlier, FewTaxa };
  struct Case {
    int nmod, ntax;
    Quirk quirk;
    double yscale, xscale, origin;
  } cases[] = {
      {200, 8, None, 1, 1, 0},           {200, 8, OnlyOne, 1, 1, 0},      {200, 8, Dominant, 1, 1, 0},
      {200, 8, Outlier, 1, 1, 0},        {150, 3, FewTaxa, 1, 1, 0},      {300, 12, None, 1e200, 1, 0},
      {300, 12, None, 1e-200, 1, 0},     {200, 8, None, 1, std::ldexp(1.0, 600), 0},
      {200, 8, None, 1, 1e-300, 0},      {200, 8, Outlier, 1, 1e-3, 1.7e9},
  };
  std::mt19937 random(124);
  const auto uniform = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  int differing = 0;
  for (const Case& c : cases) {
    wapls::Data d = shaped(c.nmod, c.ntax);
    for (int i = 1; i <= c.nmod; ++i) {
      const double x = uniform();
      TarrayD y(1);
      // Each taxon peaks somewhere along x, some cells empty.
      for (int k = 1; k <= c.ntax; ++k) {
        const double peak = (k - 0.5) / c.ntax, a = std::exp(-8 * (x - peak) * (x - peak)) * uniform();
        y.push_back(a < 0.1 ? 0 : std::floor(a * 50) * c.yscale);
      }
      if (c.quirk == OnlyOne) y[1] = i == 7 ? 3 * c.yscale : 0;
      if (c.quirk == Dominant && i == 9) y[2] = 1e9 * c.yscale;
      y[static_cast<std::size_t>(c.ntax)] += c.yscale;   // no sample without a total
      d.Y.push_back(y);
      d.x.push_back((c.quirk == Outlier && i == 5 ? 1e6 : x) * c.xscale + c.origin);
    }
    for (int ncomp = 1; ncomp <= 4; ++ncomp) {
      SCOPED_TRACE(testing::Message() << c.nmod << " x " << c.ntax << " quirk " << c.quirk << " y x " << c.yscale << " x x " << c.xscale
                                      << " + " << c.origin << ", " << ncomp << " components");
      const wapls::Result r = wapls::compute(d, ncomp);
      const double slack = 1e-12 * c.xscale * (c.quirk == Outlier ? 1e6 : 1) + 1e-15 * c.origin;
      for (int i = 1; i <= c.nmod; ++i) {
        wapls::Result unused;
        const double direct = wapls::computepls(d, ncomp, i, unused);
        ASSERT_EQ(ismissing(r.crossval[i]), ismissing(direct)) << i;
        // Three taxa make two components besides the constant.
        if (c.quirk == OnlyOne) {
          EXPECT_EQ(ismissing(direct), i == 7) << i;
        } else if (c.quirk == FewTaxa) {
          EXPECT_EQ(ismissing(direct), ncomp > 2) << i;
        }
        if (ismissing(direct)) continue;
        EXPECT_NEAR(r.crossval[i], direct, slack) << i;
        differing += r.crossval[i] != direct;
      }
    }
  }
  // The pooled sums round otherwise than the passes over the samples: they were used.
  EXPECT_GT(differing, 0);
  // The progress moves on in steps of a twentieth of the samples at most, however quick each.
  std::vector<double> shares;
  wapls::Data many = shaped(2000, 3);
  for (int i = 1; i <= many.nmod; ++i) {
    many.Y.push_back(TarrayD{0, 1.0 + i % 7, 2.0 + i % 5, 1.0 + i % 3});
    many.x.push_back(i % 11);
  }
  EXPECT_TRUE(wapls::compute(many, 1, [&](double share) {
                shares.push_back(share);
                return true;
              }).fitted);
  ASSERT_GE(shares.size(), 20u);
  for (std::size_t k = 2; k < shares.size(); ++k) EXPECT_LE(shares[k] - shares[k - 1], 0.05 + 1e-12) << k;
  EXPECT_GE(shares.back(), 0.9);
}

// The model applied to a training sample gives its fitted value, at every number of components;
// with one that is the regression on the weighted average of the taxon scores.
TEST(Wapls, TheModelEstimatesEveryTrainingSampleAtItsFittedValue)
{
  const wapls::Data d = fixturedata();
  for (int c = 1; c <= 3; ++c) {
    wapls::Result r;
    ASSERT_EQ(wapls::computepls(d, c, 0, r), 0);
    const wapls::Fit& f = r.model;
    for (int i = 1; i <= d.nmod; ++i) {
      EXPECT_NEAR(wapls::estimate(f, d.Y[i], d.ntax), r.xhat[i], 1e-12 * std::fabs(r.xhat[i])) << c << " " << i;
      if (c > 1) continue;
      double s = 0, t = 0;
      for (int k = 1; k <= d.ntax; ++k) {
        s += d.Y[i][k] * f.allu[1][k];
        t += d.Y[i][k];
      }
      EXPECT_NEAR(f.beta[1] + f.beta[2] * s / t + f.temp_bias, r.xhat[i], 1e-12 * std::fabs(r.xhat[i]));
    }
  }
}

// vegan's mite cores, the water content as given, scaled and moved: the estimates follow it (a
// scale of the water content scales them, an origin moves them), the errors follow its scale.
TEST(Wapls, MiteCoresFollowTheScaleAndOriginOfTheEnvironment)
{
  const int nmod = 15, npal = 5, ntax = static_cast<int>(std::size(kWaplsMiteTaxa));
  const double* xpal[] = {kWaplsMiteXpal1, kWaplsMiteXpal2, kWaplsMiteXpal3};
  const double rmse[] = {kWaplsMiteRmse1, kWaplsMiteRmse2, kWaplsMiteRmse3};
  const double rmsep[] = {kWaplsMiteRmsep1, kWaplsMiteRmsep2, kWaplsMiteRmsep3};
  const struct {
    double factor, origin;
  } transforms[] = {{1, 0},    {1e-3, 0}, {1e3, 0}, {std::ldexp(1.0, -600), 0}, {std::ldexp(1.0, 600), 0},
                    {1e-300, 0}, {1, 1e6}, {1, 1.7e9}, {1e-3, 2000}};
  for (const auto& t : transforms) {
    std::vector<double> rows;
    for (int i = 0; i < nmod + npal; ++i) {
      rows.push_back(i < nmod ? kMiteEnv[i] * t.factor + t.origin : MISSING_VALUE);
      for (double k : kWaplsMiteTaxa) rows.push_back(kMiteCounts[i * kMiteTax + static_cast<int>(k) - 1]);
    }
    wapls::Data d;
    ASSERT_EQ(wapls::readdata(calibrationselection(rows, ntax + 1), d), QString());
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE(testing::Message() << "x " << t.factor << " + " << t.origin << ", " << c << " components");
      const wapls::Result r = wapls::compute(d, c);
      ASSERT_TRUE(r.fitted);
      EXPECT_EQ(r.failed, 0);
      // The rounding of the moved values is the origin's.
      const double slack = 1e-10 * t.factor * 400 + 1e-15 * t.origin;
      for (int i = 1; i <= npal; ++i) EXPECT_NEAR(r.xpal[i], xpal[c - 1][i - 1] * t.factor + t.origin, slack) << i;
      EXPECT_NEAR(r.rmse, rmse[c - 1] * t.factor, slack);
      EXPECT_NEAR(r.rmsep, rmsep[c - 1] * t.factor, slack);
    }
  }
}

TEST(Wapls, WhatCannotBeComputedIsMissingNotGarbage)
{
  std::vector<double> rows = calibrationrows();
  const int w = kCalTax + 1;
  // Taxon 1 only in modern sample 3: that sample's leave-one-out fit has no total for it.
  for (int i = 0; i < kCalMod; ++i) rows[static_cast<std::size_t>(i * w + 1)] = i == 2 ? 5 : 0;
  // The second downcore row all zeros.
  for (int k = 1; k <= kCalTax; ++k) rows[static_cast<std::size_t>((kCalMod + 1) * w + k)] = 0;
  const wapls::Data d = fixturedata(rows);
  const wapls::Result r = wapls::compute(d, 2);
  ASSERT_TRUE(r.fitted);
  EXPECT_EQ(r.failed, 1);
  for (int i = 1; i <= kCalMod; ++i) EXPECT_EQ(ismissing(r.crossval[i]), i == 3) << i;
  EXPECT_TRUE(ismissing(r.xpal[2]));
  EXPECT_FALSE(ismissing(r.xpal[1]));
  EXPECT_FALSE(ismissing(r.rmsep));

  // More components than four modern samples support: the residuals vanish and the regression
  // is singular, for the fit and for every leave-one-out fit.
  const std::vector<double> all = calibrationrows();
  std::vector<double> four(all.begin(), all.begin() + 4 * w);
  four.insert(four.end(), all.begin() + kCalMod * w, all.end());
  const wapls::Data few = fixturedata(four);
  ASSERT_EQ(few.nmod, 4);
  EXPECT_TRUE(wapls::compute(few, 2).fitted);
  const wapls::Result singular = wapls::compute(few, 5);
  EXPECT_FALSE(singular.fitted);
  EXPECT_EQ(singular.failed, 4);
  for (int i = 1; i <= kCalPal; ++i) EXPECT_TRUE(ismissing(singular.xpal[i]));
  EXPECT_TRUE(ismissing(singular.rmsep));
}

TEST(Wapls, MissingCellsCountAsAbsentAndTheRefusals)
{
  std::vector<double> rows = calibrationrows();
  const int w = kCalTax + 1;
  ASSERT_EQ(rows[static_cast<std::size_t>(0 * w + 2)], 0);
  rows[static_cast<std::size_t>(0 * w + 2)] = MISSING_VALUE;
  const wapls::Result withmissing = wapls::compute(fixturedata(rows), 2);
  const wapls::Result withzero = wapls::compute(fixturedata(), 2);
  for (int i = 1; i <= kCalMod; ++i) EXPECT_EQ(withmissing.crossval[i], withzero.crossval[i]);

  const double M = MISSING_VALUE;
  struct Case {
    std::vector<double> data;
    int cols;
    QString message;
  } cases[] = {
      {{M, 1, 2, M, 2, 1}, 3, "No modern samples specified"},
      {{1, 1, 2, 2, 2, 1}, 3, "No downcore samples specified"},
      {{1, 1, 2, M, 2, 1, 3, 1, 1}, 3, "Modern and downcore samples must be in contiguous rows"},
      {{1, 1, 2, 2, 0, 0, M, 0, 0}, 3, "Row r2 has zero total"},
      {{1, 1, 0, 2, 2, 0, M, 1, 1}, 3, "Column c3 has zero total"},
      {{1, 2, M}, 1, "Row r1 has zero total"},
  };
  for (const Case& c : cases) {
    wapls::Data d;
    EXPECT_EQ(wapls::readdata(calibrationselection(c.data, c.cols), d), c.message);
    Tmyarray taken = calibrationselection(c.data, c.cols);
    EXPECT_EQ(wapls::takedata(taken, d), c.message);
  }

  // Taking the record's numbers gives the data reading them gives, missing cells too, and leaves
  // the record its names.
  Tmyarray sel = calibrationselection(rows, w);
  const wapls::Data read = fixturedata(rows);
  wapls::Data taken;
  ASSERT_EQ(wapls::takedata(sel, taken), QString());
  EXPECT_EQ(taken.Y, read.Y);
  EXPECT_EQ(taken.pal, read.pal);
  EXPECT_EQ(taken.x, read.x);
  EXPECT_EQ(std::make_tuple(taken.ntax, taken.nmod, taken.npal), std::make_tuple(read.ntax, read.nmod, read.npal));
  EXPECT_TRUE(sel.arr.empty());
  EXPECT_EQ(sel.rownames.size(), kCalMod + kCalPal);
}

} // namespace
