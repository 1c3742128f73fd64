#pragma once
// Row colours and symbols by group: what the rows of each group of a selection share, and writing
// one colour and symbol per group into the sheet.

#include <QString>
#include <vector>

#include "workbench/selectionreaders.h"

struct Workbook;

struct GroupLook {
  QString label;
  QString color = QStringLiteral("Black");   // colour text (a name or #AARRGGBB)
  QString symbol = QStringLiteral("Dot");
};

// One entry per group of group column 1 of the selection read into `arr` ("All" without a group
// column): the colour and symbol all its rows share, else Black and Dot.
std::vector<GroupLook> grouplooks(const Tmyarray& arr);

// Gives every row of `arr` whose group is known the colour and symbol of its group (looks[g - 1]
// for group g); rows whose group is "?" keep theirs. One update, the dirty flag, one undo state.
void applygrouplooks(Workbook& book, const Tmyarray& arr, const std::vector<GroupLook>& looks);
