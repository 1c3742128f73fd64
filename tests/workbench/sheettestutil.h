#pragma once
// A small data sheet for the tests: the empty layout, filled column by column.

#include <QString>
#include <QStringList>

#include "workbench/sheetreset.h"
#include "workbench/datasheet.h"

// Writes `values` down grid column c from grid row r.
inline void putcolumn(DataSheet& sheet, int c, int r, const QStringList& values)
{
  for (const QString& v : values) sheet.setcell(r++, c, v);
}

inline void settype(DataSheet& sheet, int c, const QString& type) { sheet.setcell(1, c, type); }
