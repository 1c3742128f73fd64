#pragma once
// Sample columns as the readers hand them to the analyses, built from values (MISSING_VALUE for an
// empty cell).

#include <vector>

#include <QString>

#include "workbench/selectionreaders.h"

// Appends a column named name holding values to cols.
inline void addsample(Tcolumns& cols, const QString& name, const std::vector<double>& values)
{
  auto* c = new Tcolumn;
  c->name = name;
  c->vec = newvector(0);
  for (double v : values) {
    c->vec.push_back(v);
    if (!ismissing(v)) ++c->n;
  }
  c->nall = static_cast<int>(values.size());
  cols.columnlist.push_back(c);
  cols.numcolumns = static_cast<int>(cols.columnlist.size());
}
