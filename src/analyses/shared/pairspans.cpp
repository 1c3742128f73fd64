/*
 * Words the refusal of two paired columns; comparing their lengths beforehand is left to the
 * caller.
 */
#include "analyses/shared/pairspans.h"

#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

QString unequalspans(const Tcolumn& a, const Tcolumn& b)
{
  // At equal lengths this picks b and the next line a, so neither is named twice.
  const Tcolumn& shorter = a.nall < b.nall ? a : b;
  const Tcolumn& longer = a.nall < b.nall ? b : a;
  auto rows = [](int n) { return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n); };
  // One arg call places all five texts together, so a "%4" inside a column name is not replaced.
  return QStringLiteral("%1: column \"%2\" spans %3 from its first to its last filled cell, column \"%4\" %5. Type \"?\" in "
                        "each empty cell whose value is missing; a row with \"?\" in either column is left out")
      .arg(QStringLiteral("Columns of different lengths"), onelinetext(shorter.name), rows(shorter.nall), onelinetext(longer.name), rows(longer.nall));
}
