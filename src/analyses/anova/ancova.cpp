#include "analyses/anova/ancova.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/anova/anova.h"
#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace ancova {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }

struct Sums {
  double n = 0, mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
};

// Sums of squares about the means (two passes, so that a constant x leaves no rounding residue
// of the size of its mean). The running means are corrected by the mean of the deviations from
// them: on values far from zero they round to the values' size.
Sums centred(const std::vector<const Group*>& gs)
{
  Sums s;
  for (const Group* gr : gs)
    for (int j = 1; j <= highindex(gr->x); ++j) {
      s.n += 1;
      s.mx += gr->x[j];
      s.my += gr->y[j];
    }
  s.mx /= s.n;
  s.my /= s.n;
  double ex = 0, ey = 0;
  for (const Group* gr : gs)
    for (int j = 1; j <= highindex(gr->x); ++j) {
      ex += gr->x[j] - s.mx;
      ey += gr->y[j] - s.my;
    }
  s.mx += ex / s.n;
  s.my += ey / s.n;
  for (const Group* gr : gs)
    for (int j = 1; j <= highindex(gr->x); ++j) {
      const double dx = gr->x[j] - s.mx, dy = gr->y[j] - s.my;
      s.sxx += dx * dx;
      s.syy += dy * dy;
      s.sxy += dx * dy;
    }
  return s;
}

} // namespace

bool compute(const std::vector<Group>& values, Result& res, std::string& error)
{
  // The sums of squares are taken on x and y less their grand means (the values shown get them
  // back): on values far from zero the means round to the values' size, and deviations from such
  // a mean carry its rounding into every sum.
  TarrayD allx(1, 0.0), ally(1, 0.0);
  for (const Group& g : values) {
    allx.insert(allx.end(), g.x.begin() + (g.x.empty() ? 0 : 1), g.x.end());
    ally.insert(ally.end(), g.y.begin() + (g.y.empty() ? 0 : 1), g.y.end());
  }
  // Then each times a power of two near the size of its deviations, so that their sums of squares
  // neither overflow nor vanish at any scale (F and p do not depend on it); what has units takes
  // it back at the end.
  const double cx = meanof(allx.data() + 1, highindex(allx)), cy = meanof(ally.data() + 1, highindex(ally));
  double bx = 0, by = 0;
  for (int j = 1; j <= highindex(allx); ++j) {
    bx = std::max(bx, std::fabs(allx[j] - cx));
    by = std::max(by, std::fabs(ally[j] - cy));
  }
  const double fx = binaryscale(bx), fy = binaryscale(by);
  std::vector<Group> groups = values;
  for (Group& g : groups)
    for (int j = 1; j <= highindex(g.x); ++j) {
      g.x[j] = (g.x[j] - cx) * fx;
      g.y[j] = (g.y[j] - cy) * fy;
    }
  // Units of y per unit of x.
  const auto slopeunits = [fx, fy](double b) { return unscaled(unscaled(b, fy), 1 / fx); };
  res = Result();
  const int k = static_cast<int>(groups.size());
  res.k = k;
  res.n = res.meanx = res.meany = res.slope = res.intercept = res.adjmean = res.minx = res.maxx = newvector(k);
  double sxxW = 0, syyW = 0, sxyW = 0, ssrsep = 0;
  std::vector<const Group*> all;
  for (int gi = 1; gi <= k; ++gi) {
    const Group& gr = groups[static_cast<std::size_t>(gi - 1)];
    if (highindex(gr.x) == 0) {
      error = "Group contains no complete x/y pair";
      return false;
    }
    all.push_back(&gr);
    const Sums s = centred({&gr});
    // Equal x values leave no deviations at all; x values that differ only in their decimal
    // rounding leave a root mean square deviation within 1e-15 of their size (R's lm calls such
    // a fit perfect). A real spread far below the values' size is kept. Roots, so that the test
    // neither overflows nor underflows at the ends of the range.
    const TarrayD& rawx = values[static_cast<std::size_t>(gi - 1)].x;
    double big = 0;
    for (int j = 1; j <= highindex(rawx); ++j) big = std::max(big, std::fabs(rawx[j]));
    if (!(std::sqrt(s.sxx / s.n) > 1e-15 * big * fx)) {
      error = "Group contains all equal x values";
      return false;
    }
    sxxW += s.sxx;
    syyW += s.syy;
    sxyW += s.sxy;
    ssrsep += s.sxy * (s.sxy / s.sxx);
    res.n[gi] = s.n;
    res.meanx[gi] = s.mx;
    res.meany[gi] = s.my;
    res.slope[gi] = s.sxy / s.sxx;
  }
  // Judged once on the pooled residual: one group on a straight line is no reason to refuse.
  // Products of sums divided as they go: the squares of the sums may lie beyond the range of numbers.
  res.ssE = syyW - sxyW * (sxyW / sxxW);
  if (res.ssE <= 1e-12 * syyW) {
    error = "Group contains all equal y values";
    return false;
  }
  const Sums t = centred(all);
  res.N = static_cast<int>(t.n);
  res.grandx = t.mx;
  res.ssT = t.syy - t.sxy * (t.sxy / t.sxx);
  // A difference of two sums of squares: equal adjusted means leave rounding of either sign.
  res.ssM = std::max(res.ssT - res.ssE, 0.0);
  res.dfT = res.N - 2;
  res.dfE = res.N - k - 1;
  res.dfM = k - 1;
  res.msM = res.ssM / res.dfM;
  res.msE = res.ssE / res.dfE;
  res.F = res.msM / res.msE;
  res.p = anova::fprob(res.F, res.dfM, res.dfE);
  res.bwg = sxyW / sxxW;
  for (int gi = 1; gi <= k; ++gi) res.adjmean[gi] = res.meany[gi] - res.bwg * (res.meanx[gi] - res.grandx);
  for (int gi = 1; gi <= k; ++gi) {
    const Group& gr = values[static_cast<std::size_t>(gi - 1)];
    res.meanx[gi] = unscaled(res.meanx[gi], fx) + cx;
    res.meany[gi] = unscaled(res.meany[gi], fy) + cy;
    res.adjmean[gi] = unscaled(res.adjmean[gi], fy) + cy;
    res.slope[gi] = slopeunits(res.slope[gi]);
    res.intercept[gi] = res.meany[gi] - res.slope[gi] * res.meanx[gi];
    res.minx[gi] = *std::min_element(gr.x.begin() + 1, gr.x.end());
    res.maxx[gi] = *std::max_element(gr.x.begin() + 1, gr.x.end());
  }
  res.grandx = unscaled(res.grandx, fx) + cx;
  res.bwg = slopeunits(res.bwg);
  const double ssslopes = std::max(ssrsep - sxyW * (sxyW / sxxW), 0.0);   // never below 0, as ssM
  res.dfslopes1 = k - 1;
  res.dfslopes2 = res.N - 2 * k;
  const double ssres = res.ssE - ssslopes;
  // When each group's own line passes through its points (two pairs in every group) nothing is
  // left to test the slopes against: F and p are not computable.
  if (res.dfslopes2 > 0 && ssres > 1e-12 * syyW) {
    res.Fslopes = (ssslopes / res.dfslopes1) / (ssres / res.dfslopes2);
    res.pslopes = anova::fprob(res.Fslopes, res.dfslopes1, res.dfslopes2);
  } else {
    res.Fslopes = res.pslopes = std::numeric_limits<double>::quiet_NaN();
  }
  for (double* v : {&res.ssM, &res.ssE, &res.ssT, &res.msM, &res.msE}) *v = unscaled(*v, fy, 2);
  return true;
}

std::string report(const Result& r)
{
  std::string s = "<b>Test for equal means, adjusted for covariate</b><br><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df"
                  "<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>";
  s += "<b>Adj. mean:</b><ind x=\"100\">" + g(r.ssM, 6) + "<ind x=\"200\">" + integer(r.dfM) + "<ind x=\"250\">" + g(r.msM, 6) +
       "<ind x=\"350\">" + g(r.F, 4) + "<ind x=\"450\">" + g(r.p, 4) + "<br>";
  s += "<b>Adj. error:</b><ind x=\"100\">" + g(r.ssE, 6) + "<ind x=\"200\">" + integer(r.dfE) + "<ind x=\"250\">" + g(r.msE, 6) +
       "<br>";
  s += "<b>Adj. total:</b><ind x=\"100\">" + g(r.ssT, 6) + "<ind x=\"200\">" + integer(r.dfT) + "<br><br>";
  s += "<b>Homogeneity (equality) of slopes:</b><br><b><i>F</i> :</b><ind x=\"100\">" + g(r.Fslopes, 4) +
       "<br><b><i>p</i> (same)</b><ind x=\"100\">" + g(r.pslopes, 4) + "<br>";
  return s;
}

void fillgroups(CellGrid& grid, const std::vector<Group>& groups, const Result& res)
{
  CellGridUpdate update(grid);
  grid.setSize(res.k + 1, 4);
  grid.clear();
  grid.setCell(0, 1, QStringLiteral("Mean"));
  grid.setCell(0, 2, QStringLiteral("Adjusted mean"));
  grid.setCell(0, 3, QStringLiteral("Slope"));
  // The means in the digits that tell the groups apart and show each to its standard error:
  // far from zero 5 digits read every group's mean alike.
  std::vector<double> means, adjusted;
  for (int gi = 1; gi <= res.k; ++gi) {
    means.push_back(res.meany[gi]);
    adjusted.push_back(res.adjmean[gi]);
  }
  const std::vector<int> dm = columndigits(means.data(), res.k, 1, 5), da = columndigits(adjusted.data(), res.k, 1, 5);
  for (int gi = 1; gi <= res.k; ++gi) {
    const auto at = static_cast<std::size_t>(gi - 1);
    const double se = res.n[gi] > 0 ? std::sqrt(res.msE / res.n[gi]) : 0.0;
    grid.setCell(gi, 0, groups[at].name);
    grid.setCell(gi, 1, QString::fromStdString(g(res.meany[gi], std::max(dm[at], spreaddigits(res.meany[gi], se, 5)))));
    grid.setCell(gi, 2, QString::fromStdString(g(res.adjmean[gi], std::max(da[at], spreaddigits(res.adjmean[gi], se, 5)))));
    grid.setCell(gi, 3, QString::fromStdString(g(res.slope[gi], 5)));
  }
}

void ancovaplot(grcontextP grc, const std::vector<Group>& groups, const Result& res, const QStringList& rowsymbols,
                const QStringList& rownames, bool labels)
{
  grclear(grc);
  grc->axes = true;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grsetscale(grc);
  for (int gi = 1; gi <= res.k; ++gi) {
    const Group& gr = groups[static_cast<std::size_t>(gi - 1)];
    const TAlphaColor color = palette[(gi - 1) % grpalettesize];
    QStringList names;
    for (int j = 1; j <= highindex(gr.x); ++j) {
      const int a = gr.attr[static_cast<std::size_t>(j - 1)];
      graddsymbol(grc, gr.x[j], gr.y[j], 1, rowsymbols.value(a, QStringLiteral("Dot")), color);
      names << rownames.value(a);
    }
    graddlabels(grc, gr.x, gr.y, 0xFF0000FF, names, labels, false);
    const double a = res.intercept[gi], b = res.slope[gi];
    graddline(grc, res.minx[gi], a + b * res.minx[gi], res.maxx[gi], a + b * res.maxx[gi], 1, color, TStrokeDash::Solid,
              grc->penwidth);
  }
  grautoscale(grc, true, true);
  grsetscale(grc);
}

} // namespace ancova
