#pragma once
// The "Transform" commands that rewrite the selected numbers where they stand. Each reads the
// selection as a matrix, refuses unusable input with one error dialog before any change, writes
// its results as text into the cells they came from (Group and String columns never), and ends
// with the dirty flag set and one undo state recorded.

#include "workbench/sheetcommands.h"

struct SheetSelection;
struct Workbook;

// Each command's long part as a task does it (sheetcommands.h): on a copy of the sheet's grid,
// giving the grid of its results or, stopped or refused, none (a refusal's message raised as the
// commands below raise it).
using SheetTransformWork = SheetWork (*)(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing);
SheetWork logtransformwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork subtractmeanwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork removetrendwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork converttorankswork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork rowpercentagework(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork rownormalizelengthwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});
SheetWork booksteinfitwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing = {});

// Base-10 logarithm of every value; a value <= 0 anywhere refuses the whole selection.
void logtransform(Workbook& book, const SheetSelection& sel);
// Each column minus the mean of its known values.
void subtractmean(Workbook& book, const SheetSelection& sel);
// Residuals of the least-squares line: of one column on the row position, or of the second of
// two columns on the first; "?" where a residual has no value.
void removetrend(Workbook& book, const SheetSelection& sel);
// Each column's values by their ranks, ties by their mean rank.
void converttoranks(Workbook& book, const SheetSelection& sel);
// Each row as percentages of its sum; a row summing to 0 stays.
void rowpercentage(Workbook& book, const SheetSelection& sel);
// Each row divided by its Euclidean length; an all-zero row stays.
void rownormalizelength(Workbook& book, const SheetSelection& sel);
// Two-point registration of 2-D landmark rows (x1, y1, x2, y2, ...): landmark 1 to (0, 0) and
// landmark 2 to (1, 0). Rows whose first two landmarks coincide stay as they are and are counted
// in a message.
void booksteinfit(Workbook& book, const SheetSelection& sel);
