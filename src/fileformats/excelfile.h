#pragma once
// Spreadsheet files (".xls", BIFF8 in a compound document): reading with libfreexl, and a small
// writer of our own. Both work from a start cell of the sheet, where the spreadsheet's top-left
// cell goes: the start cell of the last import, (1, 1) until the first.

#include <QByteArray>
#include <QString>
#include <functional>

#include "fileformats/qarnfile.h"

struct Workbook;

struct ExcelStart {
  int row = 1;
  int col = 1;
};
// The start cell in force for this run.
ExcelStart& excelstart();

// Asks where names and attributes stand (the import settings dialog): false when cancelled.
// Without a hook the start cell in force is used.
using ImportSettingsHook = std::function<bool(ExcelStart& start)>;
void setImportSettingsHook(ImportSettingsHook hook);

// The first worksheet of `fname` into the grid from the start cell (the grid grows to fit; cells
// outside are kept). False with the reason when the file is no readable spreadsheet.
bool readxlsgrid(const QString& fname, const ExcelStart& start, SheetGrid& grid, QString& error);

// The reader of `data.path`: asks for the start cell, then reads. readdeclined when cancelled.
int readexcel(LoadedData& data, const QByteArray& content, QString& error);

// The file of the cells from the start cell to (lastrow, lastcol) as one worksheet from A1:
// numbers in data cells as numbers, everything else as text. False with the reason when the block
// is larger than the format holds.
bool xlsbytes(const SheetGrid& grid, const ExcelStart& start, int lastrow, int lastcol, QByteArray& out, QString& error);

// Writes the used part of the sheet from the start cell in force. 0 when written; 1 after one
// message, any old file unchanged.
int writeExcel(Workbook& wb, const QString& filename);
