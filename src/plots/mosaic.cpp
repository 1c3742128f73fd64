/*
 * Lays out counts as tiles on a scale of 100 units plus the gaps between them. mosaiccheck has to
 * run first: it finds dims, refuses duplicate combinations and negative counts, and zeroes the
 * missing ones, so the sums here need no test for them. mosaicplot then picks one of three
 * layouts, which work from left to right and from the top down, draw through tile and set the
 * viewport at the end.
 */
#include "plots/mosaic.h"

#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

#include <vector>

namespace {

const TAlphaColor black = 0xFF000000u;

bool present(double v) { return v != MISSING_VALUE; }

int levelof(const TarrayI& nums, int row)
{
  // A row past the end of a short group column counts as one without a level.
  const std::size_t r = static_cast<std::size_t>(row);
  return r < nums.size() ? nums[r] : MISSING_GROUP;
}

// The tile, its annotation, and the level label when asked. Returns whether it was drawn.
bool tile(grcontextP grc, double x, double y, double w, double h, double count, double total, int level,
          const MosaicOptions& o)
{
  // y is the top edge and the tile hangs down from it. A tile of no height is still drawn unless
  // hidezero is set; the result tells the caller whether to put a name beside it.
  if (!(h > 0) && o.hidezero) return false;
  graddrect(grc, x, y, x + w, y - h, 1, mosaiccolor(level), false);
  QString text;
  if (o.annotation == MosaicAnnotation::Given) text = QString::fromStdString(formatresult(count, 15));
  else if (o.annotation == MosaicAnnotation::Percentages)
    text = QString::fromStdString(formatresult(100 * count / total, 3));
  if (!text.isEmpty()) graddtext(grc, x + w / 2 - 3, y - h / 2 + 1, 2, black, text, true);
  return true;
}

void viewport(grcontextP grc, double x1, double x2, double y2)
{
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  grc->yscalestart = 0;
  grc->yscaleend = y2;
}

void tablemode(grcontextP grc, const Tmyarray& arr, const MosaicOptions& o)
{
  const double s = o.spacing;
  const int n1 = arr.numrows, n2 = 2;
  double total = 0;
  for (int i = 1; i <= n1; ++i) total += arr.arr[i][1] + arr.arr[i][2];
  double x = 0;
  for (int j = 1; j <= n2 && total > 0; ++j) {
    graddtext(grc, x, n1 * s + 107, 1, black, arr.colnames.value(j - 1), true);
    double cj = 0;
    for (int i = 1; i <= n1; ++i) cj += arr.arr[i][j];
    const double w = 100 * cj / total;
    // With two rows, spacing 2 and columns (30, 10) and (20, 40), the widths are 40 and 60. The
    // first column starts at 104: its tiles have heights 75 and 25, running from 104 to 29 and
    // from 27 to 2. The second column starts at x = 42.
    double y = n1 * s + 100;
    for (int i = 1; i <= n1 && cj > 0; ++i) {
      const double c = arr.arr[i][j];
      const double h = 100 * c / cj;
      if (tile(grc, x, y, w, h, c, total, i, o) && j == 1)
        graddtextrot(grc, -8, y - h, 2, 0, black, arr.rownames.value(i - 1));
      y = y - h - s;
    }
    x += w + s;
  }
  viewport(grc, -10, n2 * s + 100, n1 * s + 115);
}

void twofactors(grcontextP grc, const Tmyarray& arr, const MosaicOptions& o)
{
  const double s = o.spacing;
  const int n1 = arr.numgroups1, n2 = arr.numgroups2;
  // The row of each combination (b, a), 0 for none.
  std::vector<std::vector<int>> cell(static_cast<std::size_t>(n1) + 1, std::vector<int>(static_cast<std::size_t>(n2) + 1, 0));
  double total = 0;
  for (int r = 1; r <= arr.numrows; ++r) {
    const int b = levelof(arr.group1nums, r), a = levelof(arr.group2nums, r);
    if (b < 1 || b > n1 || a < 1 || a > n2) continue;
    // One row per combination, as mosaiccheck ensures; with duplicates the later row would replace
    // the earlier one while total counted both.
    cell[b][a] = r;
    total += arr.arr[r][1];
  }
  double x = 0;
  for (int a = 1; a <= n2 && total > 0; ++a) {
    graddtext(grc, x, n1 * s + 107, 1, black, arr.group2names.value(a - 1), true);
    double ca = 0;
    for (int b = 1; b <= n1; ++b)
      if (cell[b][a] > 0) ca += arr.arr[cell[b][a]][1];
    const double w = 100 * ca / total;
    double y = n1 * s + 100;
    for (int b = 1; b <= n1 && ca > 0; ++b) {
      const int r = cell[b][a];
      // A combination without a row takes neither a tile nor a gap, whereas a row with count 0
      // still takes its gap.
      if (r == 0) continue;
      const double c = arr.arr[r][1];
      const double h = 100 * c / ca;
      if (tile(grc, x, y, w, h, c, total, b, o) && a == 1)
        graddtextrot(grc, -8, y - h + 1, 2, 0, black, arr.group1names.value(b - 1));
      y = y - h - s;
    }
    x += w + s;
  }
  viewport(grc, -10, n2 * s + 100, n1 * s + 115);
}

void threefactors(grcontextP grc, const Tmyarray& arr, const MosaicOptions& o)
{
  const double s = o.spacing;
  const int n1 = arr.numgroups1, n2 = arr.numgroups2, n3 = arr.numgroups3;
  // Levels are 1-based and index 0 stays unused: with n2 = 2 and n3 = 3, at(1, 2, 3) is (1 * 3 +
  // 2) * 4 + 3 = 23.
  auto at = [&](int c, int a, int b) { return (static_cast<std::size_t>(c) * (n2 + 1) + a) * (n3 + 1) + b; };
  std::vector<int> cell(static_cast<std::size_t>(n1 + 1) * (n2 + 1) * (n3 + 1), 0);
  double total = 0;
  for (int r = 1; r <= arr.numrows; ++r) {
    const int c = levelof(arr.group1nums, r), a = levelof(arr.group2nums, r), b = levelof(arr.group3nums, r);
    if (c < 1 || c > n1 || a < 1 || a > n2 || b < 1 || b > n3) continue;
    cell[at(c, a, b)] = r;
    total += arr.arr[r][1];
  }
  auto count = [&](int c, int a, int b) {
    const int r = cell[at(c, a, b)];
    return r > 0 ? arr.arr[r][1] : 0.0;
  };
  // Group 1 makes the bands, group 2 the widths within a band, group 3 the stacks. With two bands,
  // three stacked levels and spacing 2 the top is 4 + 8 + 100 = 112. A full band of 60 units ends
  // at 48, and the next starts at 44, a double gap below.
  double top = (n1 - 1) * 2 * s + n1 * (n3 - 1) * s + 100;
  for (int c = 1; c <= n1 && total > 0; ++c) {
    double rc = 0;
    for (int a = 1; a <= n2; ++a)
      for (int b = 1; b <= n3; ++b) rc += count(c, a, b);
    const double band = 100 * rc / total;
    if (rc > 0) graddtextrot(grc, -14, top - band + 1, 1, 0, black, arr.group1names.value(c - 1));
    double x = 0, y = top;
    for (int a = 1; a <= n2; ++a) {
      if (c == 1) graddtext(grc, x, top + 10, 1, black, arr.group2names.value(a - 1), true);
      double sa = 0;
      for (int b = 1; b <= n3; ++b) sa += count(c, a, b);
      const double w = rc > 0 ? 100 * sa / rc : 0;
      y = top;
      for (int b = 1; b <= n3 && sa > 0; ++b) {
        const int r = cell[at(c, a, b)];
        if (r == 0) continue;
        const double k = arr.arr[r][1];
        // The band's height times the share in the stack. As the width is 100 * sa / rc, the
        // tile's area is 10000 * k / total, in proportion to its count.
        const double h = (rc / total) * 100 * (k / sa);
        if (tile(grc, x, y, w, h, k, total, b, o) && a == 1)
          graddtextrot(grc, -8, y - h + 1, 2, 0, black, arr.group3names.value(b - 1));
        y = y - h - s;
      }
      x += w + s;
    }
    top = y - s;
  }
  viewport(grc, -16, n2 * s + 100, (n1 - 1) * 2 * s + n1 * (n3 - 1) * s + 115);
}

} // namespace

TAlphaColor mosaiccolor(int b)
{
  static const TAlphaColor colours[9] = {0xFF808080u, 0xFFADD8E6u, 0xFFFFA500u, 0xFF90EE90u, 0xFFFFC0CBu,
                                         0xFFA52A2Au, 0xFF800080u, 0xFFFFFF00u, 0xFFFF0000u};
  // The second remainder keeps the index in 0 to 8 for any b: level 10 gives 0, and level 0 gives
  // 8 instead of -1.
  return colours[((b - 1) % 9 + 9) % 9];
}

QString mosaiccheck(Tmyarray& arr, int& dims)
{
  dims = 0;
  if (arr.numcolumns >= 3) return QStringLiteral("Too many columns - must be either 2, or 1 with groups");
  if (arr.numcolumns == 2) {
    dims = 2;
  } else {
    const int d = arr.numgroups;
    if (d == 2 || d == 3) {
      // Each pair of rows is compared, so the time grows with the square of the number of rows.
      for (int r = 1; r <= arr.numrows; ++r)
        for (int q = r + 1; q <= arr.numrows; ++q) {
          // Rows without a level in every factor take no part in the table.
          bool same = true;
          for (int k = 1; k <= d; ++k) {
            const int lr = levelof(arr.groupnums(k), r);
            same = same && lr != MISSING_GROUP && lr == levelof(arr.groupnums(k), q);
          }
          if (same) return QStringLiteral("Duplicate group assignments - must be unique");
        }
    } else {
      return QStringLiteral("Must have either 2 or 3 group columns");
    }
    if (arr.numcolumns < 1) return QStringLiteral("Too many columns - must be either 2, or 1 with groups");
    dims = d;
  }
  const int used = arr.numcolumns == 2 ? 2 : 1;
  // All counts are tested before a missing one is changed, so that a refusal leaves the record
  // untouched.
  for (int r = 1; r <= arr.numrows; ++r)
    for (int j = 1; j <= used; ++j)
      if (present(arr.arr[r][j]) && arr.arr[r][j] < 0) {
        dims = 0;
        return QStringLiteral("Negative counts not allowed");
      }
  for (int r = 1; r <= arr.numrows; ++r)
    for (int j = 1; j <= used; ++j)
      if (!present(arr.arr[r][j])) arr.arr[r][j] = 0;
  return {};
}

void mosaicplot(grcontextP grc, const Tmyarray& arr, int dims, const MosaicOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  // A two-column block also has dims 2, so the column count is tested first; otherwise it would go
  // to twofactors, which reads group columns.
  if (arr.numcolumns == 2) tablemode(grc, arr, o);
  else if (dims == 3) threefactors(grc, arr, o);
  else twofactors(grc, arr, o);
  grsetscale(grc);
}
