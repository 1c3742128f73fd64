#pragma once
// Spreadsheet files (".xls", BIFF8 in a compound document): reading with libfreexl, and a small
// writer of our own. Both work from a start cell of the sheet, where the spreadsheet's top-left
// cell goes: the start cell of the last import, (1, 1) until the first.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "fileformats/qarnfile.h"
#include "fileformats/savefile.h"

struct Workbook;

struct ExcelStart {
  int row = 1;
  int col = 1;
};
// The start cell in force for this run.
ExcelStart& excelstart();

// Asks where names and attributes stand (the import settings dialog): false when cancelled. It is
// handed the start the file shows (layoutstart; 0 where it shows nothing, and the dialog keeps the
// user's last choice there) and gives the start chosen. Without a hook the start cell in force is
// used.
using ImportSettingsHook = std::function<bool(ExcelStart& start)>;
void setImportSettingsHook(ImportSettingsHook hook);

// The start cell a spreadsheet's cells (from its top-left cell) show they were written from, as the
// program's export writes the type row and the colour and symbol columns: column 1 where its first
// column holds row colours and the second symbols, column 2 where the first holds symbols, the
// start row then from the first row they fill; row 1 where its first row holds column types, the
// start column then from the first column they fill; 0 where the cells show nothing.
ExcelStart layoutstart(const SheetGrid& cells);

// The first worksheet of `fname` into the grid from the start cell (the grid grows to fit; cells
// outside are kept). False with the reason when the file is no readable spreadsheet. This reads
// in the calling process: a damaged file can take the process down with it (see below).
bool readxlsgrid(const QString& fname, const ExcelStart& start, SheetGrid& grid, QString& error);

// The library that reads spreadsheets crashes, overruns buffers or asks for gigabytes on some
// damaged files, so the program reads them in a child process of its own: the program started
// with `xlschildargument`, under a time and a memory limit, hands the grid back in a file of
// cells. Whatever goes wrong in the child becomes the message "The file could not be read as a
// spreadsheet", and nothing in the program changes.
inline constexpr char xlschildargument[] = "--qarn-read-spreadsheet";

struct XlsChild {
  QString program;                 // empty: this program (QCoreApplication::applicationFilePath())
  QStringList leadingarguments;    // before the child's own arguments
  int timelimitms = 30000;
  qint64 memoryallowance = qint64(2) << 30;   // address space beyond the child's own at start
};
// The settings in force (tests point them at another program or shorten the time).
XlsChild& xlschild();

// The same as readxlsgrid, read in the child process (on failure the grid may be partly filled).
bool readxlsisolated(const QString& fname, const ExcelStart& start, SheetGrid& grid, QString& error);

// The child's side, called by main() before anything else when argv[1] is xlschildargument:
// argv[2] the spreadsheet, argv[3] the file for the cells, argv[4] the decimal separator, argv[5]
// the memory allowance in bytes, argv[6] the processor time in seconds. Returns the process's exit
// code.
int xlschildmain(int argc, char** argv);

// The file is a compound document, the container of ".xls" workbooks. Text saved under ".xls"
// (tables that programs export so) is no such file and goes to the text import.
bool isexcelfile(const QByteArray& content);

// The reader of `data.path`: asks for the start cell, then reads in the child. readdeclined when
// cancelled.
int readexcel(LoadedData& data, const QByteArray& content, QString& error);
// The cells of the spreadsheet `data.path` into `data.readahead`, asking nothing (safe in a
// task); readexcel then only asks its settings. False with the reason.
bool readexcelahead(LoadedData& data, QString& error);

// The file of the cells from the start cell to (lastrow, lastcol) as one worksheet from A1:
// numbers in data cells as numbers, everything else as text. False with the reason when the block
// is larger than the format holds.
bool xlsbytes(const SheetGrid& grid, const ExcelStart& start, int lastrow, int lastcol, QByteArray& out, QString& error);

// Writes the used part of the sheet from the start cell in force. 0 when written; 1 after one
// message, any old file unchanged.
int writeExcel(Workbook& wb, const QString& filename);
// The same for a background task: on the UI thread it reads the start cell in force and says
// what the file leaves out; the bytes are then made from the sheet's copy.
SheetBytes excelwriting(const DataSheet& sheet);
