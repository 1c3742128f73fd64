#include "analyses/anova/twowayANOVA.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "analyses/anova/anova.h"
#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/reportmarkup.h"

namespace twoway {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }

std::string row(const std::string& name, double ss, double df, double ms, bool withF, double F, double p)
{
  std::string s = "<b>" + name + ":</b><ind x=\"100\">" + g(ss, 6) + "<ind x=\"200\">" + integer(df) +
                  "<ind x=\"250\">" + g(ms, 6);
  if (withF) s += "<ind x=\"350\">" + g(F, 4) + "<ind x=\"450\">" + g(p, 4);
  return s + "<br>";
}

double tukeyp(double q, int k, double df) { return 1 - studrangecdf(q, 1, k, df); }

// The difference of two means over its standard error, the geometric mean of the counts
// standing for a common n.
double tukeyq(double m1, double m2, double n1, double n2, double msw)
{
  return std::fabs(m1 - m2) / std::sqrt(msw / std::sqrt(n1 * n2));
}

} // namespace

bool compute(const TarrayD& values, const TarrayI& a, const TarrayI& b, Model model, Result& res, std::string& error)
{
  // The sums of squares are taken on the values less their mean (on values far from zero, running
  // sums and the means they give round to the values' size), times the power of two that brings
  // the largest of those near 1 (so that the squares of data beyond about 1e154 or below 1e-154
  // neither overflow nor vanish). What has units goes back to them at the end.
  const double offset = meanknown(values);
  TarrayD y = values;
  double big = 0;
  for (int i = 1; i <= highindex(y); ++i)
    if (!ismissing(values[i])) {
      y[i] -= offset;
      if (std::isfinite(y[i])) big = std::max(big, std::fabs(y[i]));
    }
  const double unit = big > 0 ? binaryscale(big) : 1.0;
  for (int i = 1; i <= highindex(y); ++i)
    if (!ismissing(values[i])) y[i] *= unit;
  res = Result();
  res.model = model;
  const int rows = highindex(y);
  TarrayI bl(b);
  int r = 0, c = 0, M = 0;
  for (int i = 1; i <= rows; ++i)
    if (!ismissing(values[i])) {
      if (a[i] < 1 || b[i] < 1 || a[i] == 2147483647 || b[i] == 2147483647) {
        error = "Group column can not contain unknown values";
        return false;
      }
      ++M;
      r = std::max(r, a[i]);
      c = std::max(c, b[i]);
    }
  if (model == Model::Nested) {
    // B levels are counted within each A level in order of first appearance, so that any labels
    // serve; every A level must hold the same number of them.
    std::vector<std::map<int, int>> within(static_cast<std::size_t>(r) + 1);
    for (int i = 1; i <= rows; ++i)
      if (!ismissing(values[i])) {
        auto& m = within[static_cast<std::size_t>(a[i])];
        auto it = m.find(b[i]);
        if (it == m.end()) it = m.emplace(b[i], static_cast<int>(m.size()) + 1).first;
        bl[i] = it->second;
      }
    c = static_cast<int>(within[1].size());
    for (int k = 1; k <= r; ++k)
      if (static_cast<int>(within[static_cast<std::size_t>(k)].size()) != c) {
        error = "Every level of factor A must hold the same number of levels of factor B";
        return false;
      }
    res.blevel = newimatrix(r, c);
    for (int k = 1; k <= r; ++k)
      for (const auto& [level, local] : within[static_cast<std::size_t>(k)])
        res.blevel[static_cast<std::size_t>(k)][static_cast<std::size_t>(local)] = level;
  }
  if (r < 2 || c < 2) {
    error = "Each factor must have at least two levels";
    return false;
  }
  res.M = M;
  res.r = r;
  res.c = c;
  res.n = res.meang = newmatrix(r, c);
  res.na = res.meana = newvector(r);
  res.nb = res.meanb = newvector(c);
  for (int i = 1; i <= rows; ++i)
    if (!ismissing(values[i])) {
      res.n[a[i]][bl[i]] += 1;
      res.meang[a[i]][bl[i]] += y[i];
      res.na[a[i]] += 1;
      res.meana[a[i]] += y[i];
      res.nb[bl[i]] += 1;
      res.meanb[bl[i]] += y[i];
      res.grand += y[i];
    }
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      if (res.n[i][j] == 0) {
        error = "One or more groups is empty, perhaps try nested ANOVA";
        const Model kept = res.model;
        res = Result();
        res.model = kept;
        res.emptycell = true;
        return false;
      }
      res.meang[i][j] /= res.n[i][j];
      if (res.n[i][j] != res.n[1][1]) res.balanced = false;
    }
  for (int i = 1; i <= r; ++i) res.meana[i] /= res.na[i];
  for (int j = 1; j <= c; ++j) res.meanb[j] /= res.nb[j];
  res.grand /= M;

  for (int i = 1; i <= rows; ++i)
    if (!ismissing(values[i])) {
      res.ssT += (y[i] - res.grand) * (y[i] - res.grand);
      const double d = y[i] - res.meang[a[i]][bl[i]];
      res.ssW += d * d;
    }
  for (int i = 1; i <= r; ++i) res.ssA += res.na[i] * (res.meana[i] - res.grand) * (res.meana[i] - res.grand);
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) {
      if (model == Model::Nested) res.ssB += res.n[i][j] * (res.meang[i][j] - res.meana[i]) * (res.meang[i][j] - res.meana[i]);
      const double d = res.meang[i][j] - res.meana[i] - res.meanb[j] + res.grand;
      res.ssAB += res.n[i][j] * d * d;
    }
  if (model != Model::Nested)
    for (int j = 1; j <= c; ++j) res.ssB += res.nb[j] * (res.meanb[j] - res.grand) * (res.meanb[j] - res.grand);

  res.dfT = M - 1;
  res.dfW = M - r * c;
  res.dfA = r - 1;
  res.dfB = model == Model::Nested ? r * (c - 1) : c - 1;
  res.dfAB = (r - 1) * (c - 1);
  if (res.dfW <= 0) {
    error = "Need more than one value for each level combination (use 2-way ANOVA without replication)";
    return false;
  }
  res.msA = res.ssA / res.dfA;
  res.msB = res.ssB / res.dfB;
  res.msAB = res.ssAB / res.dfAB;
  res.msW = res.ssW / res.dfW;
  // A perfect fit leaves a within-cells mean square of the rounding of the means, of the order of
  // eps^2 times the data's mean square about their mean (perfect below 1e-30 of that, as R's lm
  // judges it), or of the values' own rounding, half a unit in their last place. Not 1e-30 of the
  // values' own mean square, which an offset fills: a real spread of data far from zero was taken
  // for none.
  double sumsq = 0;
  for (int i = 1; i <= rows; ++i)
    if (!ismissing(values[i])) sumsq += (values[i] * unit) * (values[i] * unit);
  constexpr double half = std::numeric_limits<double>::epsilon() / 2;
  if (res.msW <= std::max(1e-30 * (res.ssT / M), half * half * (sumsq / M))) {
    error = "Zero variance - ANOVA failed";
    return false;
  }
  switch (model) {
  case Model::Fixed:
    res.FA = res.msA / res.msW;
    res.pA = anova::fprob(res.FA, res.dfA, res.dfW);
    res.FB = res.msB / res.msW;
    res.pB = anova::fprob(res.FB, res.dfB, res.dfW);
    break;
  case Model::Random:
    res.FA = res.msA / res.msAB;
    res.pA = anova::fprob(res.FA, res.dfA, res.dfAB);
    res.FB = res.msB / res.msAB;
    res.pB = anova::fprob(res.FB, res.dfB, res.dfAB);
    break;
  case Model::Nested:
    res.FA = res.msA / res.msB;
    res.pA = anova::fprob(res.FA, res.dfA, res.dfB);
    res.FB = res.msB / res.msW;
    res.pB = anova::fprob(res.FB, res.dfB, res.dfW);
    break;
  }
  res.FAB = res.msAB / res.msW;
  res.pAB = anova::fprob(res.FAB, res.dfAB, res.dfW);
  const double n = res.n[1][1];
  res.varAB = (res.msAB - res.msW) / n;
  res.varA = (res.msA - res.msW - n * res.varAB) / (c * n);
  res.varB = (res.msB - res.msW - n * res.varAB) / (r * n);
  res.varE = res.msW;
  // The comparisons keep the means and the mean square they were tested with.
  res.unit = unit;
  res.cmeang = res.meang;
  res.cmeana = res.meana;
  res.cmeanb = res.meanb;
  res.cmsW = res.msW;
  for (double* v : {&res.ssT, &res.ssW, &res.ssA, &res.ssB, &res.ssAB, &res.msA, &res.msB, &res.msAB, &res.msW, &res.varA,
                    &res.varB, &res.varAB, &res.varE})
    *v = unscaled(*v, unit, 2);
  const auto mean = [&](double m) { return unscaled(m, unit) + offset; };
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) res.meang[i][j] = mean(res.meang[i][j]);
  for (int i = 1; i <= r; ++i) res.meana[i] = mean(res.meana[i]);
  for (int j = 1; j <= c; ++j) res.meanb[j] = mean(res.meanb[j]);
  res.grand = mean(res.grand);
  return true;
}

std::string report(const Result& res, const QString& A, const QString& B)
{
  const std::string a = markuptext(A.toStdString()), b = markuptext(B.toStdString());
  const bool nested = res.model == Model::Nested;
  std::string s = "<b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i>"
                  "<ind x=\"450\"><i>p</i> (same)</b><br>";
  s += row(a, res.ssA, res.dfA, res.msA, true, res.FA, res.pA);
  s += row(nested ? b + "(" + a + ")" : b, res.ssB, res.dfB, res.msB, true, res.FB, res.pB);
  if (!nested) s += row("Interaction", res.ssAB, res.dfAB, res.msAB, true, res.FAB, res.pAB);
  s += row("Within", res.ssW, res.dfW, res.msW, false, 0, 0);
  s += "<b>Total:</b><ind x=\"100\">" + g(res.ssT, 6) + "<ind x=\"200\">" + integer(res.dfT) + "<br>";
  if (nested) {
    // A varies between the groups of B levels, so its F ratio has the B(A) mean square below it.
    const std::string ba = b + "(" + a + ")";
    s += "<br>" + a + " is tested against " + ba + " (<i>F</i> on " + integer(res.dfA) + " and " + integer(res.dfB) +
         " df)<br>" + ba + " is tested against Within (<i>F</i> on " + integer(res.dfB) + " and " + integer(res.dfW) + " df)<br>";
  }
  // With unequal cell counts the sums of squares, each taken from its definition, no longer add up
  // to the total, whatever the model: the reader is told so.
  if (!res.balanced)
    s += "<br>Unbalanced design (unequal N): each sum of squares is taken from its definition, so they need not add up "
         "to the total<br>";
  if (res.model == Model::Random) {
    if (res.balanced) {
      s += "<br><b>Components of variance:</b><br>";
      s += "<b>Var(" + a + "):</b><ind x=\"150\">" + g(res.varA, 6) + "<br>";
      s += "<b>Var(" + b + "):</b><ind x=\"150\">" + g(res.varB, 6) + "<br>";
      s += "<b>Var(" + a + " x " + b + "):</b><ind x=\"150\">" + g(res.varAB, 6) + "<br>";
      s += "<b>Var(error):</b><ind x=\"150\">" + g(res.varE, 6) + "<br>";
    } else {
      s += "<br>Unbalanced design (unequal N), components of variance not available<br>";
    }
  }
  return s;
}

int correctedmeans(int r, int c)
{
  static const int table[6][6] = {{3, 5, 6, 8, 9, 10},      {0, 7, 8, 10, 12, 13},   {0, 0, 10, 12, 14, 16},
                                  {0, 0, 0, 15, 17, 19},     {0, 0, 0, 0, 19, 22},     {0, 0, 0, 0, 0, 25}};
  const int lo = std::min(r, c), hi = std::max(r, c);
  if (lo >= 2 && hi <= 7) return table[lo - 2][hi - 2];
  return r * c;
}

void fillposthoc(CellGrid& grid, const Result& res, const QStringList& anames, const QStringList& bnames, int view)
{
  CellGridUpdate update(grid);
  if (view >= 0 && view <= 3) {
    const bool byA = view < 2;
    const int L = byA ? res.r : res.c;
    const TarrayD& mean = byA ? res.cmeana : res.cmeanb;
    const TarrayD& n = byA ? res.na : res.nb;
    TarrayDD value = newmatrix(L, L);
    TarrayII marks = newimatrix(L, L);
    for (int i = 1; i <= L; ++i)
      for (int j = i + 1; j <= L; ++j) {
        const double q = tukeyq(mean[i], mean[j], n[i], n[j], res.cmsW);
        const double p = tukeyp(q, L, res.dfW);
        value[i][j] = value[j][i] = view % 2 == 0 ? p : q;
        marks[i][j] = marks[j][i] = significantp(p);
      }
    QStringList names = byA ? anames : bnames;
    while (names.size() < L) names << QString();
    fillpairwisegrid(grid, names.mid(0, L), value, 4, marks);
    return;
  }
  const int k = correctedmeans(res.r, res.c);
  auto name = [&](int i, int j) { return anames.value(i - 1) + QLatin1Char('-') + bnames.value(j - 1); };
  const int npairs = res.r * res.c * (res.c - 1) / 2 + res.c * res.r * (res.r - 1) / 2;
  grid.setSize(npairs + 1, 4);
  grid.clear();
  grid.setCell(0, 2, QStringLiteral("Q"));
  grid.setCell(0, 3, QStringLiteral("p"));
  int line = 0;
  for (int a = 1; a <= res.r; ++a)
    for (int b = 1; b <= res.c; ++b)
      for (int a2 = a; a2 <= res.r; ++a2)
        for (int b2 = 1; b2 <= res.c; ++b2) {
          const bool after = a2 > a || b2 > b;
          if (!after || (a2 != a && b2 != b)) continue;
          const double q = tukeyq(res.cmeang[a][b], res.cmeang[a2][b2], res.n[a][b], res.n[a2][b2], res.cmsW);
          const double p = tukeyp(q, k, res.dfW);
          ++line;
          grid.setCell(line, 0, name(a, b));
          grid.setCell(line, 1, name(a2, b2));
          grid.setCell(line, 2, QString::fromStdString(g(q, 4)));
          grid.setCell(line, 3, QString::fromStdString(g(p, 4)));
          for (int col = 0; col <= 2; ++col) setsignificance(grid, line, col, false);
          setsignificance(grid, line, 3, significantp(p));
        }
}

void meansplot(grcontextP grc, const Result& res, const QStringList& anames, const QStringList& bnames, bool byA,
               bool flip, const QString& valuename)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = true;
  grc->legend = true;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grsetscale(grc);
  grc->flipaxes = flip;
  const bool nested = res.model == Model::Nested;
  // Crossed: one line per level of the other factor over all L positions. Nested: one line per
  // A level over its own c positions.
  const int L = nested ? res.r * res.c : byA ? res.r : res.c;
  const int lines = nested ? res.r : byA ? res.c : res.r;
  const int span = nested ? res.c : L;
  grc->M = L;
  grc->xlabelstringlist.clear();
  grc->legendstringlist.clear();
  if (nested) {
    for (int a = 1; a <= res.r; ++a)
      for (int j = 1; j <= res.c; ++j)
        grc->xlabelstringlist << bnames.value(res.blevel[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] - 1);
  } else {
    for (int j = 1; j <= L; ++j) grc->xlabelstringlist << (byA ? anames : bnames).value(j - 1);
  }
  grc->legendcolors.assign(static_cast<std::size_t>(lines) + 1, 0);
  for (int i = 1; i <= lines; ++i) {
    const TAlphaColor color = palette[(i - 1) % grpalettesize];
    grc->legendstringlist << (byA && !nested ? bnames : anames).value(i - 1);
    grc->legendcolors[static_cast<std::size_t>(i)] = color;
    TarrayD v = newvector(span);
    for (int j = 1; j <= span; ++j) v[j] = nested || !byA ? res.meang[i][j] : res.meang[j][i];
    const int start = nested ? (i - 1) * span + 1 : 1;
    grlineseries(grc, v, start, color, TStrokeDash::Solid, flip);
    const QString symbol = grsymbolname((i - 1) % 16);
    for (int j = 1; j <= span; ++j) {
      const int at = start + j - 1;
      if (flip) graddsymbol(grc, v[j], at, 2, symbol, color);
      else graddsymbol(grc, at, v[j], 2, symbol, color);
    }
  }
  grautoscale(grc, true, true);
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = L + 1;
    grc->xlabeltext = valuename;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = L + 1;
    grc->ylabeltext = valuename;
  }
  grsetscale(grc);
}

} // namespace twoway
