/*
 * Turns rows of percentage and sample size into exact binomial intervals and presents them as a
 * table and as a plot. The selection has to pass check before intervals, which reads two columns
 * and casts the sizes to int; filltable and plot then work from the same Intervals. Percentages
 * stay on the 0..100 scale while the limits are on 0..1, so code that sets them side by side must
 * convert.
 */
#include "analyses/association/multipleprop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/shared/proportion.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace multipleprop {

namespace {
// Sizes beyond this do not fit the whole-number counts of the interval.
constexpr double maxsize = 2147483646.0;
}

QString check(const Tmyarray& arr)
{
  if (arr.numcolumns != 2) return QStringLiteral("Two columns (proportions and N) must be selected");
  for (int i = 1; i <= arr.numrows; ++i) {
    const double p = arr.arr[i][1], n = arr.arr[i][2];
    // A missing percentage or size is no ground for refusal: the row is kept and simply gets no
    // interval.
    if (!ismissing(p) && (p < 0 || p > 100)) return QStringLiteral("Illegal proportion (percentage) value");
    if (!ismissing(n) && (n < 2 || n > maxsize)) return QStringLiteral("Illegal value for sample size N (must be >1)");
  }
  return QString();
}

Intervals intervals(const Tmyarray& arr)
{
  Intervals iv;
  iv.M = arr.numrows;
  // A longer list of names is cut here and a shorter one padded below, so filltable can read
  // names[i - 1] for rows 1..M.
  iv.names = arr.rownames.mid(0, iv.M);
  while (iv.names.size() < iv.M) iv.names << QString();
  iv.propvec = newvector(iv.M);
  iv.nvec = newivector(iv.M);
  iv.lovec = newvector(iv.M);
  iv.hivec = newvector(iv.M);
  for (int i = 1; i <= iv.M; ++i) {
    const double p = arr.arr[i][1], n = arr.arr[i][2];
    iv.propvec[i] = p;
    // A size of 20.7 counts as 20. Since check demands at least 2, truncation can't bring a size
    // down to zero.
    iv.nvec[i] = ismissing(n) ? MISSING_GROUP : static_cast<int>(std::trunc(n));
    if (ismissing(p) || ismissing(n)) {
      iv.lovec[i] = iv.hivec[i] = MISSING_VALUE;
      continue;
    }
    const int N = iv.nvec[i];
    // The percentage goes in as a proportion, 25 as 0.25, together with the truncated size rather
    // than the one typed.
    proportion::exactinterval(proportion::successes(p * 0.01, N), N, iv.lovec[i], iv.hivec[i]);
  }
  return iv;
}

void filltable(CellGrid& grid, const Intervals& iv)
{
  CellGridUpdate update(grid);
  grid.setSize(iv.M + 1, 5);
  grid.clear();
  const char* heads[] = {"Name", "Percent", "95% CI, lower", "95% CI, upper", "N"};
  for (int c = 0; c < 5; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c]));
  auto num = [](double x, int digits) { return ismissing(x) ? QStringLiteral("?") : QString::fromStdString(formatresult(x, digits)); };
  // The limits in the digits that tell them from the proportion and from each other, and each from
  // the other rows' limits in its column.
  std::vector<double> lower, upper;
  // Three values are stored per row with the limit in question first, matching the M by 3 shape
  // passed to columndigits.
  for (int i = 1; i <= iv.M; ++i) {
    lower.insert(lower.end(), {iv.lovec[i], iv.propvec[i], iv.hivec[i]});
    upper.insert(upper.end(), {iv.hivec[i], iv.propvec[i], iv.lovec[i]});
  }
  const std::vector<int> dlo = columndigits(lower.data(), iv.M, 3, 6), dhi = columndigits(upper.data(), iv.M, 3, 6);
  for (int i = 1; i <= iv.M; ++i) {
    grid.setCell(i, 0, iv.names[i - 1]);
    grid.setCell(i, 1, num(iv.propvec[i], 15));
    // Both limits of a row take the larger of the two digit counts, so they are formatted alike.
    const int d = std::max(dlo[static_cast<std::size_t>(i - 1)], dhi[static_cast<std::size_t>(i - 1)]);
    grid.setCell(i, 2, num(iv.lovec[i], d));
    grid.setCell(i, 3, num(iv.hivec[i], d));
    grid.setCell(i, 4, iv.nvec[i] == MISSING_GROUP ? QStringLiteral("?") : QString::number(iv.nvec[i]));
  }
}

void plot(grcontextP grc, const Intervals& iv, bool confidence, bool fence, bool flip)
{
  grc->flipaxes = flip;
  grc->xlabels = true;
  grc->M = iv.M;
  grc->xlabelstringlist = iv.names;
  // The value axis's title; the axes put it beside the horizontal axis when flipped.
  grc->xlabeltext.clear();
  grc->ylabeltext = QStringLiteral("Proportion");
  // A row without its size has no interval and is left out of the plot as well.
  TarrayD shown = iv.propvec;
  // Only the plot drops such a row; the table still shows its percentage, with "?" for the size
  // and limits.
  for (int i = 1; i <= iv.M; ++i)
    if (iv.nvec[i] == MISSING_GROUP) shown[i] = MISSING_VALUE;
  grdotseries(grc, shown, 1, 0xFF000000u, flip);
  if (fence) grlineseries(grc, shown, 1, 0xFF000000u, TStrokeDash::Solid, flip);
  if (confidence)
    for (int i = 1; i <= iv.M; ++i) {
      // Skips rows without an interval, and those whose limits coincide and would give a bar of no
      // length.
      if (ismissing(iv.lovec[i]) || iv.lovec[i] == iv.hivec[i]) continue;
      // The factor 100 brings the limits to the scale of the dots: a lower limit of 0.12 is drawn
      // at 12.
      if (flip) graddhoribar(grc, 100 * iv.lovec[i], 100 * iv.hivec[i], i, 1, 0xFF000000u, TStrokeDash::Solid);
      else graddvertbar(grc, 100 * iv.lovec[i], 100 * iv.hivec[i], i, 1, 0xFF000000u, TStrokeDash::Solid);
    }
  // Scaling comes after the dots, line and bars have been added to the context.
  grautoscale(grc, true, true);
  grpositionscale(grc, iv.M, flip);
}

} // namespace multipleprop
