// Two-sample circular tests against R's circular package (raw Watson-Williams F, Watson-Wheeler W
// on data without angles shared by the samples), ties in any order of the rows, the wrapping of
// negative angles, and the numerical corners of the concentration and of F.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/spatial/circone.h"
#include "analyses/spatial/circtwo.h"
#include "angletestdata.h"

namespace {

struct PeerSamples {
  const char* name;
  bool axial;
  std::vector<double> a, b;
  double mean1, mean2, Fraw, W;
};

const PeerSamples kPeer[] = {
#include "spatial/circtwo.inc"
};

circtwo::Result run(const std::vector<double>& a, const std::vector<double>& b, bool axial = false)
{
  return circtwo::compute(tovec(a), static_cast<int>(a.size()), tovec(b), static_cast<int>(b.size()), axial);
}

TEST(Circtwo, MatchesCircularPackage)
{
  for (const PeerSamples& s : kPeer) {
    SCOPED_TRACE(s.name);
    const circtwo::Result r = run(s.a, s.b, s.axial);
    EXPECT_NEAR(r.mean1, s.mean1, 1e-9);
    EXPECT_NEAR(r.mean2, s.mean2, 1e-9);
    EXPECT_NEAR(r.Fraw, s.Fraw, 1e-9 * s.Fraw);
    // circular's two-sample W is (N - 1) / N times ours.
    const double N = static_cast<double>(s.a.size() + s.b.size());
    EXPECT_NEAR(r.W * (N - 1) / N, s.W, 1e-9 * s.W);
    EXPECT_NEAR(r.pW, std::exp(-r.W / 2), 1e-9 * r.pW);
    EXPECT_TRUE(r.Fcomputable);
    EXPECT_GT(r.pmean, 0);
    EXPECT_LE(r.pmean, 1);
  }
}

TEST(Circtwo, NegativeAnglesRankAsTheirTurns)
{
  // Adding or removing whole turns changes no rank: the uniform scores stay the same.
  const std::vector<double> a = {-30, -10, 5, 12, 25, -45}, b = {-100, -80, 60, 75, 90, 110};
  std::vector<double> a2, b2;
  for (double x : a) a2.push_back(x + 360);
  for (double x : b) b2.push_back(x < 0 ? x + 720 : x);
  const circtwo::Result r = run(a, b), t = run(a2, b2);
  EXPECT_NEAR(r.W, t.W, 1e-12);
  EXPECT_NEAR(r.Fraw, t.Fraw, 1e-9 * t.Fraw);
}

TEST(Circtwo, TiedAnglesRankAlikeInAnyOrderOfTheRows)
{
  // Angles shared by the two samples and repeated within one: W is the same whatever the order
  // of the rows, and the same as with the ties spelled as other turns.
  const std::vector<double> a = {20, 10, 40, 20, 90, 40}, b = {40, 20, 30, 200, 20};
  const std::vector<double> ar(a.rbegin(), a.rend()), br(b.rbegin(), b.rend());
  const std::vector<double> as = {40, 90, 20, 40, 10, 20}, bs = {200, 20, 20, 30, 40};
  const std::vector<double> at = {20, 10, 40, -340, 90, 40}, bt = {40, 20, 30, 200, 380};
  const double W = run(a, b).W;
  EXPECT_EQ(run(ar, br).W, W);
  EXPECT_EQ(run(as, bs).W, W);
  EXPECT_NEAR(run(at, bt).W, W, 1e-12);
  // The report says the test does not foresee angles shared by the samples; ties within one
  // sample change nothing.
  EXPECT_TRUE(circtwo::report(run(a, b), "a", "b").contains("Equal angles in both samples"));
  EXPECT_FALSE(circtwo::report(run({20, 10, 20}, {30, 40}), "a", "b").contains("Equal angles"));
}

// Identical samples, and samples of one angle, share every angle: W = 0 and p = 1 (breaking the
// ties one sample first gave W = 32.5, p = 9e-8 for twice eight equal angles).
TEST(Circtwo, IdenticalSamplesAndOneAngleGiveWZero)
{
  for (const std::vector<double>& v : {std::vector<double>{20, 10, 40, 20, 90, 40}, std::vector<double>(8, 75.0)}) {
    const circtwo::Result r = run(v, v);
    EXPECT_NEAR(r.W, 0, 1e-12);
    EXPECT_NEAR(r.pW, 1, 1e-12);
    EXPECT_TRUE(r.sharedties);
  }
}

TEST(Circtwo, EqualMeansAndAxialData)
{
  // Same mean direction: R = R1 + R2, F = 0, p = 1.
  const circtwo::Result same = run({20, 40, 30}, {10, 50, 30, 25, 35});
  EXPECT_NEAR(same.R, same.R1 + same.R2, 1e-12);
  EXPECT_NEAR(same.Fraw, 0, 1e-12);
  EXPECT_DOUBLE_EQ(same.pmean, 1);

  // Axial: 10 and 190 degrees are one orientation.
  const circtwo::Result ax = run({10, 190, 40}, {100, 120, 300}, true);
  const circtwo::Result twice = run({10, 10, 40}, {100, 120, 120}, true);
  EXPECT_NEAR(ax.mean1, twice.mean1, 1e-9);
  EXPECT_NEAR(ax.R1, twice.R1, 1e-12);
  EXPECT_NEAR(ax.mean2, twice.mean2, 1e-9);

  // Unequal sizes are accepted.
  std::vector<double> many;
  for (int i = 0; i < 40; ++i) many.push_back(i * 9.1);
  const circtwo::Result u = run({20, 45, 70}, many);
  EXPECT_EQ(u.n1, 3);
  EXPECT_EQ(u.n2, 40);
  EXPECT_GT(u.W, 0);
}

TEST(Circtwo, ConcentrationAndFCorners)
{
  // Tight samples beyond the range of the concentration estimate: reported above the bound,
  // never as 0, and F needs no correction with the pooled length at least 0.95.
  const circtwo::Result tight = run({30, 30.001, 30.002}, {30.01, 30.011, 30.012});
  EXPECT_TRUE(tight.kappaabove);
  EXPECT_TRUE(tight.Fcomputable);
  EXPECT_DOUBLE_EQ(tight.F, tight.Fraw);
  EXPECT_TRUE(circtwo::report(tight, "a", "b").contains("<ind x=\"100\">&gt; 2000<br>"));

  // Two tight samples half a turn apart: pooled length 0 below 0.45, kappa beyond the range.
  const circtwo::Result opposite = run({10, 10.001, 10.002}, {190, 190.001, 190.002});
  EXPECT_TRUE(opposite.kappaabove);
  EXPECT_FALSE(opposite.Fcomputable);

  // Samples without any spread: N = R1 + R2, F is 0/0.
  const circtwo::Result flat = run({30, 30, 30}, {60, 60});
  EXPECT_FALSE(flat.Fcomputable);
  const QString text = circtwo::report(flat, "a", "b");
  EXPECT_TRUE(text.contains("<b><i>U</i> :</b><ind x=\"100\">not computable"));
  EXPECT_TRUE(text.contains("U is not computable: the samples have no spread"));
  EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive));
  EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive));

  // Nearly uniform samples: kappa 0 with the pooled length below 0.45 has no correction.
  const circtwo::Result uniform = run({0, 90, 180, 270}, {45, 135, 225, 315});
  EXPECT_DOUBLE_EQ(uniform.kappa, 0);
  EXPECT_FALSE(uniform.kappaabove);
  EXPECT_FALSE(uniform.Fcomputable);
}

TEST(Circtwo, ReadsTwoColumns)
{
  const double m = MISSING_VALUE;
  struct Case {
    std::vector<std::vector<double>> cols;
    const char* message;
  } cases[] = {
      {{{1, m, 3}, {5, 6, 7, 8, 9}}, nullptr},
      {{{1, 2, 3}}, "Two columns must be selected"},
      {{{1, m, m}, {1, 2}}, "More than one value must be given"},
  };
  for (const Case& c : cases) {
    Tcolumns cols;
    for (const auto& v : c.cols) cols.columnlist.push_back(new Tcolumn(makecolumn(v)));
    TarrayD a, b;
    int na = 0, nb = 0;
    QString message;
    const bool ok = circtwo::readsamples(cols, a, na, b, nb, message);
    EXPECT_EQ(ok, c.message == nullptr);
    if (ok) {
      EXPECT_EQ(na, 2);
      EXPECT_EQ(nb, 5);
      EXPECT_EQ(a[2], 3);
    } else {
      EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
  }
}

} // namespace
