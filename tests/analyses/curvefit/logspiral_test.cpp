// The spiral fit: its centre against R's Nelder-Mead on the same objective, the parameters of
// exact spirals, starts with a zero coordinate, the starting centre and the report.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyses/curvefit/logspiral.h"
#include "numerics/numbers.h"

#include "curvefit/logspiral_peer.h"

namespace {

using namespace logspiral;

struct Points {
  TarrayD x, y;
  int n = 0;
  double extent = 0;
};

Points pointsof(const SpiralPeerCase& c)
{
  Points p{TarrayD(1, 0.0), TarrayD(1, 0.0), c.n, 0};
  for (int i = 0; i < c.n; ++i) {
    p.x.push_back(c.x[i]);
    p.y.push_back(c.y[i]);
  }
  const auto [xl, xh] = std::minmax_element(p.x.begin() + 1, p.x.end());
  const auto [yl, yh] = std::minmax_element(p.y.begin() + 1, p.y.end());
  p.extent = std::max(*xh - *xl, *yh - *yl);
  return p;
}

TEST(LogSpiral, CentreAgreesWithNelderMeadOfR)
{
  for (const SpiralPeerCase& c : kSpiralPeer) {
    SCOPED_TRACE(c.name);
    const Points p = pointsof(c);
    const SpiralType type = c.logarithmic ? Logarithmic : Archimedean;
    double sx = 0, sy = 0;
    startcentre(p.x, p.y, p.n, sx, sy);
    EXPECT_NEAR(sx, c.startx, 1e-9 * p.extent);
    EXPECT_NEAR(sy, c.starty, 1e-9 * p.extent);
    const Fit f = compute(p.x, p.y, p.n, type);
    EXPECT_EQ(f.spirtype, type);
    // Both searches stop on the same minimum; exact spirals leave no residual at all.
    const double tol = c.rms < 1e-10 ? 1e-6 : 1e-4;
    EXPECT_NEAR(f.xfit, c.cx, tol * p.extent);
    EXPECT_NEAR(f.yfit, c.cy, tol * p.extent);
    EXPECT_LE(f.rms, c.rms + 1e-9 * p.extent);
  }
}

TEST(LogSpiral, ExactSpiralsGiveTheirParameters)
{
  struct Case {
    int index;
    double a, b, W, angle;
  };
  const Case cases[] = {
      {0, 1, 0.15, std::exp(2 * std::numbers::pi * 0.15), 720},
      {1, 0.5, 0.4, 0.4, (5 * std::numbers::pi - 0.5) * 180 / std::numbers::pi},
      // Shrinking outwards: b is negative, the report and W use |b|.
      {2, 5, -0.12, std::exp(2 * std::numbers::pi * 0.12), 540},
  };
  for (const Case& c : cases) {
    const SpiralPeerCase& s = kSpiralPeer[c.index];
    SCOPED_TRACE(s.name);
    const Points p = pointsof(s);
    const Fit f = compute(p.x, p.y, p.n, s.logarithmic ? Logarithmic : Archimedean);
    EXPECT_NEAR(f.afit, c.a, 1e-6 * c.a);
    EXPECT_NEAR(f.bfit, c.b, 1e-6);
    EXPECT_NEAR((f.th_max - f.th_min) * 180 / std::numbers::pi, c.angle, 1e-6);
    EXPECT_EQ(wlabel(f), QString::fromStdString(formatgeneral(c.W, 5)));
  }
}

TEST(LogSpiral, StartWithAZeroCoordinateStillSearchesThePlane)
{
  // A step of a tenth of a zero coordinate would keep the search on that line.
  const SpiralPeerCase& s = kSpiralPeer[0]; // centre (3, -2)
  const Points p = pointsof(s);
  const double starts[][2] = {{0, -1.5}, {2.5, 0}, {0, 0}};
  for (const auto& st : starts) {
    const Fit f = search(p.x, p.y, p.n, Logarithmic, st[0], st[1]);
    EXPECT_NEAR(f.xfit, 3, 1e-6) << st[0] << ", " << st[1];
    EXPECT_NEAR(f.yfit, -2, 1e-6) << st[0] << ", " << st[1];
  }
}

TEST(LogSpiral, StartingCentre)
{
  // Three points on a circle of radius 2 about (1, 2) at angles 0, 0.5 and 1: the one local
  // centre lies along the normal of the first chord, at s / tan(turning angle) from point 1.
  TarrayD x = {0, 1 + 2 * std::cos(0.0), 1 + 2 * std::cos(0.5), 1 + 2 * std::cos(1.0)};
  TarrayD y = {0, 2 + 2 * std::sin(0.0), 2 + 2 * std::sin(0.5), 2 + 2 * std::sin(1.0)};
  double cx = 0, cy = 0;
  startcentre(x, y, 3, cx, cy);
  const double R = 4 * std::sin(0.25) / std::tan(0.5);
  EXPECT_NEAR(cx, 3 - R * std::cos(0.25), 1e-12);
  EXPECT_NEAR(cy, 2 - R * std::sin(0.25), 1e-12);
  // Points nearly on a straight line: the local centres lie far out, the centroid is the start.
  TarrayD lx = {0, 0, 1, 2, 3}, ly = {0, 0, 1, 2, 3 + 1e-9};
  startcentre(lx, ly, 4, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 1.5);
  EXPECT_NEAR(cy, 1.5, 1e-9);
}

TEST(LogSpiral, ReportLines)
{
  Fit f;
  f.spirtype = Logarithmic;
  f.afit = 2;
  f.bfit = -0.1;
  f.xfit = 1.5;
  f.yfit = -3;
  f.rms = 0.5;
  f.th_min = 0;
  f.th_max = std::numbers::pi;
  const QString tab = "<ind x=\"130\">";
  EXPECT_EQ(setlabels(f), "<b>Scale <i>a</i>:</b>" + tab + "2<br><b>Exponent <i>b</i>:</b>" + tab +
                              QString::fromStdString(formatgeneral(0.1, 5)) +
                              "<br><b>Expansion ratio <i>W</i>:</b>" + tab +
                              QString::fromStdString(formatgeneral(std::exp(0.2 * std::numbers::pi), 5)) +
                              "<br><b>Center <i>x</i>:</b>" + tab + QString::fromStdString(formatgeneral(1.5, 5)) +
                              "<br><b>Center <i>y</i>:</b>" + tab + "-3<br><b>MSE:</b>" + tab +
                              QString::fromStdString(formatgeneral(0.25, 5)) + "<br><b>Angle (degrees):</b>" + tab +
                              "180<br>");
  f.spirtype = Archimedean;
  const QString arch = setlabels(f);
  EXPECT_TRUE(arch.startsWith("<b>Inner radius <i>a</i>:</b>" + tab + "2<br><b>Expansion factor <i>b</i>:</b>"));
  EXPECT_FALSE(arch.contains("Expansion ratio"));
  EXPECT_EQ(wlabel(f), QString::fromStdString(formatgeneral(0.1, 5)));
}

} // namespace
