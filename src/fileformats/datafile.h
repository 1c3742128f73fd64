#pragma once
// Opening a data file into the workbook, and the repair of row and column attributes after a
// read. A file is read whole before anything changes: a file that cannot be read leaves the
// sheet, its history and the other state exactly as they were.

#include <QByteArray>
#include <QString>
#include <vector>

#include "fileformats/qarnfile.h"

struct Workbook;
class DataSheet;
class SheetGrid;

struct OpenedFile {
  std::vector<int> colwidths;   // by grid column; 0 keeps the column's width
  bool ownformat = false;       // read as the current own format (it may be saved back as such)
  bool chartread = false;       // the file set up the stratigraphic chart
  bool textimport = false;      // no reader took the file: it is offered as delimited text
  QByteArray content;           // then the file's bytes, so that it is not read twice
};

// Reads `fname` with the first reader that takes it (by extension and content, then by content
// alone: each reader takes only a file that has what its format cannot be without). On success
// the sheet and the state the file carries are replaced, the file becomes the workbook's file
// (path, caption, folder), one undo state is recorded and the sheet counts as saved; lines that
// were not UTF-8 like the rest of the file (see datafiletext) are named in one message. Otherwise
// one message ("Could not open file", a file that is empty or holds blank lines alone, a file that
// no reader takes and that is no text, or what is wrong with the file) and nothing changes; or,
// when no reader takes the file (or the user declined its reader), no message and
// `opened.textimport` set, for the text import.
bool opendatafile(Workbook& wb, const QString& fname, OpenedFile& opened);

// Opening in two halves, so that a large file is read in a task: `readdatafile` reads the bytes
// and, with the reader that takes them, the data, and changes nothing (safe in a task);
// `commitdatafile` then does the rest of opendatafile on the UI thread. With `quietonly` a reader
// that asks or tells the user something while it reads (the spreadsheet's settings) is left
// `later`, to read when the read is committed.
struct FileRead {
  QByteArray content;
  LoadedData data;
  int result = 0;   // 0, or the file cannot be read: `error` says why
  QString error;
  bool ownformat = false;
  bool textimport = false;   // no reader takes the file, or the user declined its reader
  bool later = false;
};
FileRead readdatafile(const QString& fname, LoadedData start, bool quietonly);
FileRead readdatacontent(const QString& fname, QByteArray content, LoadedData start, bool quietonly);
bool commitdatafile(Workbook& wb, const QString& fname, FileRead& read, OpenedFile& opened);

// Row attributes and column types that are not valid become the defaults: a colour that is no
// colour "Black", an unknown symbol "Dot", an empty row name its row number, an unknown type "-".
void fixgrid(SheetGrid& grid);
// The same where the rows' colours, symbols and names are known to be good (an import that wrote
// them itself): the column types alone.
void fixcolumntypes(SheetGrid& grid);
void fixgrid(DataSheet& sheet);
