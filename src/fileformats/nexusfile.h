#pragma once
// Nexus character matrices: the taxa, characters and labels of the DATA, CHARACTERS and TAXA
// blocks are read into the sheet (one taxon per row, one character per column); the used part of
// the sheet is written as one DATA block. Trees are not read.

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"
#include "fileformats/savefile.h"

// The first token (after blanks and comments) is #NEXUS in any case.
bool isnexusFile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason and its line in `error` when the file is malformed.
// Rows are taxa found by name: interleaved blocks and later CHARACTERS or DATA blocks (whose
// characters follow the earlier ones' columns) are joined by name, and a name that is not among
// the taxa (of the TAXLABELS, else of the first matrix) is refused. Names left unquoted with blanks
// are read where the line leaves one reading. Polymorphic states are read as their text and
// reported once, after the read.
int ReadNexusFile(LoadedData& data, const QByteArray& content, QString& error);

// The file text for data rows 3..maxrow and columns 4..maxcol; false with the reason in `error`
// when a cell holds what would read back differently (more than one character, a blank).
bool nexustext(const SheetGrid& g, int maxrow, int maxcol, std::string& out, QString& error);

// Writes the used part of the sheet: 0 when written, 1 after one message.
int writeNexus(Workbook& wb, const QString& filename);
// The file's bytes from a copy of the sheet, for a background task; the error says why none.
FileBytes nexusbytes(const DataSheet& sheet);
