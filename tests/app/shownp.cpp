/*
 * Reads the open windows back as text and picks the p values out of it by label, heading or
 * position. shownby copies the text of reports and grids, and shownps works on that copy alone,
 * without touching a window. Report lines are taken in order, since a table heading governs the
 * lines after it, while grid cells are judged one by one.
 */
#include "shownp.h"

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

const QRegularExpression nonfinite(QStringLiteral("(?<![A-Za-z])(nan|inf|infinity)(?![A-Za-z])"),
                                   QRegularExpression::CaseInsensitiveOption);
// Group 1 must match, so a bare "p" is no hit; "p, two-sided: 0.03" captures 0.03.
const QRegularExpression reportp(QStringLiteral(
    R"((?<![A-Za-z])p(?:\s*\([^)]*\))?(?:,[^:\t]*)?\s*[:=]?\s*(not computable|error|[-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?))"));

namespace {
// A grid header or report table heading that names p values or probabilities.
const QRegularExpression gridp(QStringLiteral(R"((?<![A-Za-z])p(?![A-Za-z])|^\s*Prob(ability)?\s*$)"));
} // namespace

Shown shownby(const QWidget* main)
{
  Shown s;
  for (QWidget* w : openforms()) {
    if (w == main) continue;
    for (const ReportView* r : w->findChildren<ReportView*>())
      for (const QString& line : r->plainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) s.reports << line;
    for (const ResultGrid* g : w->findChildren<ResultGrid*>()) {
      const CellGrid& c = g->grid();
      // Row 0 and column 0 are stored too, as cells that are their own header.
      for (int r = 0; r < c.rows(); ++r)
        for (int k = 0; k < c.cols(); ++k) s.cells.push_back({g->objectName(), c.cell(r, 0), c.cell(0, k), c.cell(r, k), r, k});
    }
  }
  return s;
}

std::vector<ShownP> shownps(const Shown& shown, const std::vector<PairGrid>& pairs)
{
  std::vector<ShownP> ps;
  // A table in a report: a heading line with a column "p ..." gives the p of the lines below it
  // that fill that column, until a line of one or two fields.
  int pcolumn = -1;
  for (const QString& line : shown.reports) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() <= 2) pcolumn = -1;
    bool heading = false;
    for (int f = 1; f < fields.size(); ++f) {
      const QString h = fields[f].trimmed();
      // A field that carries its own value, such as "p 0.03", is no heading.
      if ((fields[f].startsWith(QLatin1String("p ")) || h == QLatin1String("p") || h == QLatin1String("Prob")) &&
          !fields[f].contains(QLatin1Char(':')) && reportp.match(fields[f]).capturedLength(1) == 0) {
        pcolumn = f;
        heading = true;
      }
    }
    const QString cell = pcolumn > 0 && pcolumn < fields.size() ? fields[pcolumn].trimmed() : QString();
    // After the heading "Test, stat, p" in three tabbed fields, the line "A, 1.2, 0.03" yields
    // 0.03. A line with a labelled p is left to the search below, which would otherwise count it
    // twice.
    if (!heading && !cell.isEmpty() && !reportp.match(line).hasMatch()) ps.push_back({cell, line});
    for (auto it = reportp.globalMatch(line); it.hasNext();) ps.push_back({it.next().captured(1), line});
  }
  for (const ShownCell& k : shown.cells) {
    bool pairp = false;
    for (const PairGrid& g : pairs)
      if (k.grid == QLatin1String(g.grid) && k.r > 0 && k.c > 0 && k.r != k.c && (!g.above || k.c > k.r)) pairp = true;
    // The index checks keep a header cell "p" from being reported as its own value.
    const bool headed = (k.c > 0 && gridp.match(k.rowhead).hasMatch()) || (k.r > 0 && gridp.match(k.colhead).hasMatch());
    if ((pairp || headed) && !k.text.trimmed().isEmpty())
      ps.push_back({k.text.trimmed(), QStringLiteral("%1 [%2 | %3] %4").arg(k.grid, k.rowhead, k.colhead, k.text)});
  }
  return ps;
}
