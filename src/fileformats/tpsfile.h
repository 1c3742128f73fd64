#pragma once
// TPS landmark files: one specimen per row, its landmarks (or its one curve or outline) in the
// column pairs X1, Y1, X2, Y2, ...; the selection is written with its rows as specimens.

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"

struct SheetSelection;
struct Tmyarray;

// The first token is IMAGE, ID or LM in any case.
bool isTpsFile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file is refused. A SCALE applies
// to its own specimen: the one whose ID stands beside it.
int ReadTpsFile(LoadedData& data, const QByteArray& content, QString& error);

// The TPS text of a matrix read from the selection: false with the reason in `error` when a value
// is missing (the format has no code for it).
bool tpstext(const Tmyarray& a, std::string& out, QString& error);

// Writes the selection: 0 when written, 1 after one message.
int writeTPS(Workbook& wb, const SheetSelection& sel, const QString& filename);
