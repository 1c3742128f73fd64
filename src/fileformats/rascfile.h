#pragma once
// Range data of biostratigraphy as the three files of ranking-and-scaling programs, sharing one
// base name: the dictionary (".dic", taxon names), the data file (".dat", each section's taxa in
// order of level) and the depth file (".dep", each section's levels). Each ends with "LAST".

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"

struct Workbook;

// The last line of the text is exactly "LAST".
bool israscFile(const QByteArray& content);
// The same for a file on disk; only its end is read.
bool israscFile(const QString& fname);

// Reads the set whose base name is that of `data.path` into a sections-by-taxa sheet of levels.
// readdeclined when a file of the set is missing; 1 with the reason when the set is malformed.
int readrascfile(LoadedData& data, const QByteArray& content, QString& error);

struct RascTexts {
  std::string dic, dat, dep;
};
// The three files of the used part of the sheet; false with the reason when a cell of it holds no
// number or the sheet is too large for the format.
bool rasctexts(const SheetGrid& grid, int lastrow, int lastcol, RascTexts& out, QString& error);

// Writes base + ".dic", ".dat" and ".dep" (asking once before replacing any of them). 0 when
// written (the dirty flag cleared); 1 after one message, with no file created or changed.
int writeRASC(Workbook& wb, const QString& filename);
