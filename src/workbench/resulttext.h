#pragma once
// Result numbers as window text (grids, reports, labels, edits): formatresult with the program's
// decimal separator, so a value that is not a finite number reads "not computable".

#include <QString>

#include "numerics/numbers.h"

inline QString resulttext(double x, int digits, int expdigits = 0)
{
  return QString::fromStdString(formatresult(x, digits, numberSettings().decimalSeparator, expdigits));
}
inline QString notcomputablestring() { return QString::fromLatin1(notcomputabletext); }
