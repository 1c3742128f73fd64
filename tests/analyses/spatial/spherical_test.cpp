// Spherical statistics: the orientation tensor against numpy.linalg.eigh, Bingham's p against
// scipy.stats.chi2.sf, the vector mean, the data formats, and the great circles of planes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/spatial/spherical.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "numerics/specialfunctions.h"
#include "angletestdata.h"

namespace {

struct PeerSample {
  const char* name;
  std::vector<double> trend, plunge;
  double eig[3];
  double S, Sstar, p, meantrend, meanplunge;
};

const PeerSample kPeer[] = {
#include "spatial/spherical.inc"
};

spherical::Result run(const std::vector<double>& a, const std::vector<double>& b,
                      spherical::Format f = spherical::TrendPlunge)
{
  return spherical::compute(tovec(a), tovec(b), static_cast<int>(a.size()), f);
}

TEST(Spherical, MatchesNumpyAndScipy)
{
  for (const PeerSample& s : kPeer) {
    SCOPED_TRACE(s.name);
    const spherical::Result r = run(s.trend, s.plunge);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.eig[i], s.eig[i], 1e-12);
    EXPECT_NEAR(r.S, s.S, 1e-10 * s.S);
    EXPECT_NEAR(r.Sstar, s.Sstar, 1e-10 * std::fabs(s.Sstar));
    // GAMMQ's series and continued fraction stop at a relative 3e-7.
    EXPECT_NEAR(r.p, s.p, 1e-7 * s.p);
    EXPECT_NEAR(r.trend, s.meantrend, 1e-9);
    EXPECT_NEAR(r.plunge, s.meanplunge, 1e-9);
  }
}

TEST(Spherical, TensorCorners)
{
  // Three perpendicular axes: no preferred orientation.
  const spherical::Result axes = run({0, 90, 0}, {0, 0, 90});
  for (double e : axes.eig) EXPECT_NEAR(e, 1.0 / 3, 1e-12);
  EXPECT_NEAR(axes.S, 0, 1e-12);
  EXPECT_NEAR(axes.p, 1, 1e-9);
  // All data identical: lambda1 = 1, S = 5n, the mean is the datum.
  const spherical::Result same = run({120, 120, 120, 120}, {35, 35, 35, 35});
  EXPECT_NEAR(same.eig[0], 1, 1e-12);
  EXPECT_NEAR(same.S, 20, 1e-10);
  EXPECT_NEAR(same.trend, 120, 1e-9);
  EXPECT_NEAR(same.plunge, 35, 1e-9);
  EXPECT_EQ(spherical::meantext(same), QStringLiteral("120.0; 35.0"));
  // Strikes near north: the mean strike reads within a turn, never below 0.
  for (double strike : {350.0, 10.0, 275.0})
    EXPECT_NEAR(run({strike, strike, strike}, {30, 30, 30}, spherical::StrikeDip).trend, strike, 1e-9) << strike;
  // Two opposite horizontal lines cancel: the mean stays at colatitude 0 (plunge -90).
  const spherical::Result cancel = run({0, 180}, {0, 0});
  EXPECT_EQ(cancel.ifault, 1);
  EXPECT_NEAR(cancel.plunge, -90, 1e-12);
  // From 51 data on, p is taken from S.
  std::vector<double> t, p;
  for (int i = 0; i < 51; ++i) {
    t.push_back(i * 7.3);
    p.push_back(20 + (i % 7) * 3);
  }
  const spherical::Result big = run(t, p);
  EXPECT_NE(big.S, big.Sstar);
  EXPECT_DOUBLE_EQ(big.p, GAMMQ(2.5, big.S / 2));
  t.pop_back();
  p.pop_back();
  const spherical::Result fifty = run(t, p);
  EXPECT_DOUBLE_EQ(fifty.p, GAMMQ(2.5, fifty.Sstar / 2));
  // Twenty identical data: S = 100 and S* below 0, where the chi-square tail has no meaning. p is
  // not computable, and no message goes out.
  MessageCollector messages;
  const spherical::Result tight = run(std::vector<double>(20, 120), std::vector<double>(20, 35));
  EXPECT_NEAR(tight.S, 100, 1e-9);
  EXPECT_LT(tight.Sstar, 0);
  EXPECT_TRUE(ismissing(tight.p));
  EXPECT_EQ(spherical::num4(tight.p), QStringLiteral("not computable"));
  EXPECT_TRUE(messages.messages().empty());
}

TEST(Spherical, FormatsAndRounding)
{
  // Dip azimuth 90 with dip 30 and strike 0 with dip 30 (right-hand rule) are one plane.
  const spherical::Result da = run({90, 200}, {30, 60}, spherical::DipAzimDip);
  const spherical::Result sd = run({0, 110}, {30, 60}, spherical::StrikeDip);
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(da.data[k][c], sd.data[k][c], 1e-12);
  // Dip 90 is the horizontal line of the same azimuth.
  const spherical::Result vert = run({40, 10}, {90, 20}, spherical::DipAzimDip);
  const spherical::Result line = run({40, 10}, {0, 20});
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::fabs(vert.data[0][c]), std::fabs(line.data[0][c]), 1e-12);
  spherical::Result r;
  r.trend = 123.456;
  r.plunge = 45.678;
  EXPECT_EQ(spherical::meantext(r), QStringLiteral("123.0; 45.7"));
}

TEST(Spherical, PlanesAsGreatCircles)
{
  grcontextP g = grcreate(QImage(392, 412, QImage::Format_ARGB32), nullptr);
  spherical::DrawOptions o;
  o.planes = true;
  // A vertical plane striking north-south (dip azimuth 90, dip 90) is the north-south diameter; a
  // horizontal plane is the primitive circle.
  const spherical::Result r = run({90, 0}, {90, 0}, spherical::DipAzimDip);
  spherical::draw(g, r, o, {}, {}, {});
  std::vector<const grobject*> lines;
  for (const auto& obj : g->grobjects)
    if (obj->otyp == otype::Polyline) lines.push_back(obj.get());
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t i = 0; i < lines[0]->pointlistx.size(); ++i) {
    EXPECT_TRUE(std::isfinite(lines[0]->pointlistx[i]));
    EXPECT_NEAR(lines[0]->pointlistx[i], 0, 1e-9);
    EXPECT_LE(std::fabs(lines[0]->pointlisty[i]), spherical::netradius + 1e-9);
  }
  for (std::size_t i = 0; i < lines[1]->pointlistx.size(); ++i)
    EXPECT_NEAR(std::hypot(lines[1]->pointlistx[i], lines[1]->pointlisty[i]), spherical::netradius, 1e-6);
  grfree(g);
}

} // namespace
