#pragma once
// FASTA sequences: one row per sequence, named by its header line, one position per column.

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"
#include "fileformats/savefile.h"

// The first character is ">" (after a byte-order mark).
bool isfastafile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file does not begin with a
// header line. Bases are stored in capitals, the gap "-" and "N" as "?"; empty lines and comment
// lines (";" first) are skipped.
int readfastafile(LoadedData& data, const QByteArray& content, QString& error);

// The file text for data rows 3..maxrow and columns 4..maxcol, each sequence on one line; false
// with the reason in `error` when a cell holds more than one character. An empty cell before the
// last state of its row is written as "?" so that the positions after it stay in place.
bool fastatext(const SheetGrid& g, int maxrow, int maxcol, std::string& out, QString& error);

int writeFASTA(Workbook& wb, const QString& filename);
// The file's bytes from a copy of the sheet, for a background task; the error says why none.
FileBytes fastabytes(const DataSheet& sheet);
