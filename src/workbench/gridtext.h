#pragma once
// Result grids as clipboard text.

#include <QString>

class QAbstractItemModel;

// Every cell of the model (display text), row by row: TAB between cells, CR LF after each row.
// A result grid's model holds its fixed header row and column as ordinary cells (row 0, column 0),
// so they are part of the text.
QString gridtotext(const QAbstractItemModel& grid);
