#pragma once
// Result numbers as window text (grids, reports, labels, edits): formatresult with the program's
// decimal separator, so a value that is not a finite number reads "not computable".

#include <QString>

#include "numerics/numbers.h"

inline QString resulttext(double x, int digits, int expdigits = 0)
{
  return QString::fromStdString(formatresult(x, digits, decimalseparator(), expdigits));
}
// The same with the separator given: for cells read off the UI thread (a table's copy read in a
// task), and without an allocation beside the text's own.
inline QString resulttextin(double x, int digits, char sep)
{
  char text[formatgeneralsize];
  return QString::fromLatin1(text, formatresultto(text, x, digits, sep));
}
inline QString notcomputablestring() { return QString::fromLatin1(notcomputabletext); }

// What a command that writes numbers into the sheet says, instead of writing any, when one of its
// results is not a finite number.
inline QString beyondrangemessage() { return QStringLiteral("A result lies beyond the range of numbers: the sheet is left as it was"); }
