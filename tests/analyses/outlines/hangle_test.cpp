// Hangle Fourier analysis: the tangent-angle function of a square and a circle against their closed
// forms, the coefficients against numpy's FFT, the phase distance against a brute-force search,
// the invariance of normalised coefficients to starting point and rotation, the matching of
// shifted copies, and the rebuilt shape closing on the original.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/outlines/hangle.h"
#include "graphics/grcontext.h"
#include "workbench/cellgrid.h"

#include "../../fixtures/outlines/hangle.inc"

namespace {

constexpr double twopi = 6.283185307179586;

// Packed x y values of n points on a curve r(t) (counter-clockwise from angle t0), turned by rot.
std::vector<double> curve(int n, double t0, double rot, double (*radius)(double), double sx = 1, double sy = 1)
{
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    const double t = t0 + twopi * i / n, r = radius(t);
    const double x = sx * r * std::cos(t), y = sy * r * std::sin(t);
    v.push_back(x * std::cos(rot) - y * std::sin(rot));
    v.push_back(x * std::sin(rot) + y * std::cos(rot));
  }
  return v;
}
double unit(double) { return 1; }
double lobed(double t) { return 1 + 0.25 * std::cos(3 * t) + 0.1 * std::sin(2 * t); }

hangle::Result analyse(const std::vector<std::vector<double>>& rows, hangle::Start start, int nadj = 0)
{
  hangle::Result r;
  hangle::Notes notes;
  QStringList names;
  for (std::size_t i = 0; i < rows.size(); ++i) names << QStringLiteral("r%1").arg(i + 1);
  hangle::compute(rows, names, start, nadj, r, notes);
  return r;
}

double modulus(const hangle::Result& r, int i, int p) { return std::hypot(r.outcoeffsre[i][p], r.outcoeffsim[i][p]); }

double coeffdistance(const hangle::Result& r, int i, int j)
{
  double d = 0;
  for (int p = 1; p <= 23; ++p)
    d += std::pow(r.outcoeffsre[i][p] - r.outcoeffsre[j][p], 2) + std::pow(r.outcoeffsim[i][p] - r.outcoeffsim[j][p], 2);
  return std::sqrt(d);
}

} // namespace

TEST(Hangle, SquareAndCircleAngleFunctions)
{
  const hangle::Quadrature q = hangle::quadrature();
  hangle::Work w;
  hangle::Notes notes;
  TarrayD aout;
  int K0 = 0;
  // A square's corners turn by 90 degrees: the fitted curve turns at a constant rate.
  const std::vector<double> square{0, 0, 0, 1, 0, 1, 1, 0, 1};  // from index 1
  ASSERT_TRUE(hangle::SUBFIT(square.data(), 8, 0, hangle::NFFT, q, w, aout, K0, notes, "sq"));
  EXPECT_EQ(K0, 1);
  EXPECT_TRUE(notes.lines.isEmpty());
  for (int i = 1; i <= hangle::NFFT; ++i) EXPECT_NEAR(aout[i] - aout[1], twopi * (i - 1) / hangle::NFFT, 1e-12) << i;
  // The same square clockwise: K0 = -1 and the samples negated, so they still rise.
  const std::vector<double> clockwise{0, 0, 0, 0, 1, 1, 1, 1, 0};
  ASSERT_TRUE(hangle::SUBFIT(clockwise.data(), 8, 0, hangle::NFFT, q, w, aout, K0, notes, "cw"));
  EXPECT_EQ(K0, -1);
  EXPECT_NEAR(aout[hangle::NFFT] - aout[1], twopi * (hangle::NFFT - 1) / hangle::NFFT, 1e-9);
  // A circle of 200 points: every harmonic from 2 on is near 0.
  const hangle::Result r = analyse({curve(200, 0, 0, unit)}, hangle::Start::None);
  for (int p = 1; p <= 23; ++p) EXPECT_LT(modulus(r, 1, p), 1e-6) << p;
}

TEST(Hangle, CoefficientsAgainstNumpyFft)
{
  TarrayD aout = newvector(hangle::NFFT), re, im, buf;
  for (int i = 1; i <= hangle::NFFT; ++i) {
    const double t = twopi * (i - 1) / hangle::NFFT;
    aout[i] = t + kAoutAmp[0] * std::sin(2 * t + 0.4) + kAoutAmp[1] * std::cos(5 * t) + kAoutAmp[2] * std::sin(11 * t - 1) + 0.7;
  }
  bool zero = false;
  hangle::SUBPOS(0, hangle::NFFT, aout, re, im, buf, zero);
  for (std::size_t k = 0; k < kFftCoefficients.size(); ++k) {
    EXPECT_NEAR(re[k + 1], kFftCoefficients[k].first, 1e-12) << k;
    EXPECT_NEAR(im[k + 1], kFftCoefficients[k].second, 1e-12) << k;
  }
  // Normalised on harmonic 2: its coefficient becomes (0, -|c|).
  const double mod2 = std::hypot(re[3], im[3]);
  hangle::SUBPOS(2, hangle::NFFT, aout, re, im, buf, zero);
  EXPECT_NEAR(re[3], 0, 1e-14);
  EXPECT_NEAR(im[3], -mod2, 1e-14);
  EXPECT_FALSE(zero);
  // A harmonic that is exactly 0 keeps the starting point.
  TarrayD flat = newvector(hangle::NFFT);
  for (int i = 1; i <= hangle::NFFT; ++i) flat[i] = twopi * (i - 1) / hangle::NFFT;
  hangle::SUBPOS(3, hangle::NFFT, flat, re, im, buf, zero);
  EXPECT_TRUE(zero);
}

TEST(Hangle, PhaseDistanceAgainstBruteForce)
{
  const int IMAX = hangle::NCOEFF;
  for (std::size_t c = 0; c < kDist.size(); ++c) {
    const DistCase& d = kDist[c];
    TarrayDD re = newmatrix(IMAX, 2), im = newmatrix(IMAX, 2);
    for (int k = 3; k <= IMAX; ++k) {
      re[k][1] = d.are[k - 3];
      im[k][1] = d.aim[k - 3];
      re[k][2] = d.bre[k - 3];
      im[k][2] = d.bim[k - 3];
    }
    double dmin = 0, smin = 0;
    hangle::DIST(IMAX, 1, 2, re, im, dmin, smin);
    EXPECT_NEAR(dmin, d.dmin, 1e-9 * d.dmin) << c;
    EXPECT_NEAR(std::remainder(smin - d.smin, twopi), 0, 1e-5) << c;
  }
}

TEST(Hangle, NormalisedCoefficientsIgnoreStartAndRotation)
{
  // The same lobed outline from different first points and turned: harmonic 2 normalisation
  // removes the turn exactly and the start up to the arc-length sampling.
  const std::vector<std::vector<double>> rows = {curve(240, 0, 0, lobed), curve(240, twopi * 37 / 240, 0, lobed),
                                                 curve(240, 0, 1.1, lobed), curve(240, twopi * 101 / 240, -2.0, lobed)};
  const hangle::Result r = analyse(rows, hangle::Start::Harmonic2);
  EXPECT_NEAR(r.outcoeffsre[1][1], 0, 1e-12);  // "cos 2" is 0 after normalising on harmonic 2
  // Of the two starting points that harmonic 2 allows, half a circuit apart, either may be taken:
  // moving half a circuit turns the odd harmonics' signs.
  for (int i = 2; i <= 4; ++i) {
    hangle::Result half = r;
    for (int p = 2; p <= 23; p += 2) {
      half.outcoeffsre[i][p] = -half.outcoeffsre[i][p];
      half.outcoeffsim[i][p] = -half.outcoeffsim[i][p];
    }
    EXPECT_LT(std::min(coeffdistance(r, 1, i), coeffdistance(half, 1, i)), 2e-3) << i;
  }
  EXPECT_LT(coeffdistance(r, 1, 3), 1e-9);  // a pure turn changes nothing
  // Without normalisation the start changes the phases, not the moduli.
  const hangle::Result raw = analyse(rows, hangle::Start::None);
  EXPECT_GT(coeffdistance(raw, 1, 2), 0.05);
  for (int p = 1; p <= 23; ++p) EXPECT_NEAR(modulus(raw, 1, p), modulus(raw, 2, p), 2e-3) << p;
}

TEST(Hangle, MatchingBringsShiftedCopiesTogether)
{
  const std::vector<std::vector<double>> rows = {curve(256, 0, 0, lobed), curve(256, twopi * 40 / 256, 0, lobed),
                                                 curve(256, twopi * 200 / 256, 0.5, lobed)};
  const hangle::Result none = analyse(rows, hangle::Start::None);
  ASSERT_GT(coeffdistance(none, 1, 2), 0.05);
  const hangle::Result tree = analyse(rows, hangle::Start::Htree);
  EXPECT_LT(coeffdistance(tree, 1, 2), 1e-3);
  EXPECT_LT(coeffdistance(tree, 1, 3), 1e-3);
  const hangle::Result match = analyse(rows, hangle::Start::Hmatch);
  EXPECT_LT(coeffdistance(match, 1, 2), 0.05);
  // One outline: both matchings leave it as it was.
  const hangle::Result one = analyse({rows[1]}, hangle::Start::None), onetree = analyse({rows[1]}, hangle::Start::Hmatch);
  EXPECT_EQ(coeffdistance(one, 1, 1), 0);
  EXPECT_LT(coeffdistance(one, 1, 1) + std::fabs(onetree.outcoeffsre[1][5] - one.outcoeffsre[1][5]), 1e-15);
}

TEST(Hangle, RebuiltShapeClosesOnTheOriginal)
{
  // An ellipse of axes 2 and 1: rebuilt from 23 harmonics it has perimeter 2 pi, closes, and keeps
  // the shape: the ratio of the principal second moments along the arc, as the original has it.
  const hangle::Result r = analyse({curve(300, 0, 0, unit, 2, 1)}, hangle::Start::None);
  std::vector<double> x, y;
  QString message;
  ASSERT_TRUE(hangle::reconstruct(r, 1, 23, x, y, message)) << message.toStdString();
  ASSERT_EQ(x.size(), 1026u);
  EXPECT_EQ(x[1025], x[1]);
  double perimeter = 0, sxx = 0, syy = 0, sxy = 0;
  for (int j = 2; j <= 1025; ++j) perimeter += std::hypot(x[j] - x[j - 1], y[j] - y[j - 1]);
  for (int j = 1; j <= 1024; ++j) {
    sxx += x[j] * x[j];
    syy += y[j] * y[j];
    sxy += x[j] * y[j];
  }
  EXPECT_NEAR(perimeter, twopi, 1e-3);
  auto ratio = [](double xx, double yy, double xy) {
    const double tr = xx + yy, det = xx * yy - xy * xy, disc = std::sqrt(tr * tr / 4 - det);
    return (tr / 2 + disc) / (tr / 2 - disc);
  };
  double exx = 0, eyy = 0;
  for (int i = 0; i < 20000; ++i) {
    const double t = twopi * (i + 0.5) / 20000, ds = std::hypot(2 * std::sin(t), std::cos(t));
    exx += ds * 4 * std::cos(t) * std::cos(t);
    eyy += ds * std::sin(t) * std::sin(t);
  }
  EXPECT_NEAR(ratio(sxx, syy, sxy), ratio(exx, eyy, 0), 0.01 * ratio(exx, eyy, 0));
  grcontextP grc = grcreate(QImage(), nullptr);
  ASSERT_TRUE(hangle::drawshape(grc, r, 1, 5, message));
  EXPECT_EQ(grc->title, "Shape 1");
  ASSERT_EQ(grc->grobjects.size(), 1u);
  EXPECT_EQ(grc->grobjects[0]->otyp, otype::Polygon);
  EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart, 1e-12);
  grfree(grc);
}

TEST(Hangle, GridAndInputChecks)
{
  const hangle::Result r = analyse({curve(50, 0, 0, lobed)}, hangle::Start::Hmatch, 5);
  CellGrid g;
  hangle::fillgrid(g, r, {"shell"});
  EXPECT_EQ(g.cols(), 47);
  EXPECT_EQ(g.cell(0, 1), "cos 2");
  EXPECT_EQ(g.cell(0, 46), "sin 24");
  EXPECT_EQ(g.cell(1, 0), "shell");
  EXPECT_EQ(hangle::distinctpoints({0, 0, 1, 1, 1, 1, 0, 0}), 2);
  EXPECT_EQ(hangle::distinctpoints({0, 0, 1, 0, 1, 1, 0, 0}), 3);
  EXPECT_EQ(hangle::normalisation(hangle::Start::Harmonic2), 2);
  EXPECT_EQ(hangle::normalisation(hangle::Start::Harmonic4), 4);
  EXPECT_EQ(hangle::normalisation(hangle::Start::Hmatch), 0);
}
