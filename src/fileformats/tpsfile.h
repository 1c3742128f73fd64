#pragma once
// TPS landmark files: one specimen per row, its landmarks (or its one curve or outline) in the
// column pairs X1, Y1, X2, Y2, ... (triples X1, Y1, Z1, ... for a file of three-dimensional LM3
// landmarks); the selection is written with its rows as specimens.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "fileformats/qarnfile.h"

struct SheetSelection;
struct Tmyarray;

// The first token is IMAGE, ID, LM or LM3 in any case, followed by its "=" as a keyword of the
// format (a byte-order mark before it passed over).
bool isTpsFile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file is refused (among others a
// file of LM and LM3 specimens both). A SCALE applies to its own specimen: the one whose ID stands
// beside it.
int ReadTpsFile(LoadedData& data, const QByteArray& content, QString& error);

class DataSheet;

// One specimen as written: its coordinates (x1, y1, x2, y2, ...) and its ID.
struct TpsSpecimen {
  std::vector<double> coords;
  QString id;
};
// The specimens of a selection read as the matrix `a`: one per selected row from the first, rows
// without data as specimens without points, and each specimen's points up to its last filled
// pair. False with the reason in `error` when a value is missing inside a specimen's points (the
// format has no code for it).
bool tpsspecimens(const DataSheet& sheet, const SheetSelection& sel, const Tmyarray& a, std::vector<TpsSpecimen>& out,
                  QString& error);
// The TPS text of the specimens.
std::string tpstext(const std::vector<TpsSpecimen>& specimens);

// Writes the selection: 0 when written, 1 after one message.
int writeTPS(Workbook& wb, const SheetSelection& sel, const QString& filename);
