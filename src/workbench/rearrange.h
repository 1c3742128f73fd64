#pragma once
// The commands that reshape the data sheet ("Edit" > "Rearrange"). Transpose, the two regroupings
// and "Value pairs to matrix" work on the whole used area; the contingency table and the stacking
// read the selection as a matrix. Each refuses unusable input before anything changes and ends
// with the dirty flag set and one undo state recorded.

#include "workbench/sheetcommands.h"

struct SheetSelection;
struct Workbook;

// Rows become columns: data, row names and column names; types, colours and symbols are reset.
// False, nothing changed, when the sheet holds no data. The data then fill rows 3 to rowcount - 2
// and columns 4 to colcount - 2: one empty row and column follow.
bool transposesheet(Workbook& book);
// Its work on a copy of the grid (as a task does it): no grid when there are no data or when
// `keepgoing` stopped it.
SheetWork transposework(const SheetGrid& grid, const SheetKeepgoing& keepgoing = {});
// Asks for k; every group of k adjacent columns becomes one row.
void groupedcolumnstomultivar(Workbook& book);
// Asks for k; every group of k consecutive rows becomes one row.
void groupedrowstomultivar(Workbook& book);
// Two selected columns of observations become a table of counts.
void observationstocontingency(Workbook& book, const SheetSelection& sel);
// The selected rows of each group (first group column) become their own block of columns; rows
// without a group ("?") are left out.
void stackgroupedrows(Workbook& book, const SheetSelection& sel);
// The texts of the first two data columns become a matrix of the counts of each pair.
void valuepairstomatrix(Workbook& book);
