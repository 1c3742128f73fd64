#pragma once
// NTSYS matrices (rectangular, or symmetric as a lower triangle) and sequential PHYLIP alignments,
// both chosen by their extension; the selection is written as an NTSYS rectangular matrix.

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"

struct SheetSelection;
struct Tmyarray;

// What the files must have besides their extension: NTSYS a first line (after comments) of the
// matrix type and two counts, PHYLIP a first line that begins with a count (either after a
// byte-order mark). Others go to the text import.
bool isntsysfile(const QByteArray& content);
bool isphylipfile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file is malformed, holds fewer
// labels or values than its header promises, or (NTSYS) a value that is neither a number nor the
// missing-value code. A PHYLIP name is its first 10 characters, or a longer word ended by a blank
// (relaxed PHYLIP); a longer name with a blank in it is refused by name.
int readntsysfile(LoadedData& data, const QByteArray& content, QString& error);
int readphylipfile(LoadedData& data, const QByteArray& content, QString& error);

// The NTSYS text of a matrix read from the selection; `renamed` tells that a name was changed
// (blanks, commas, leading quotes and empty names become "_") so that it reads back as one label.
// Missing values get a code that no value of the matrix is written as (-9999, else -99999, ...).
// False with the reason when there is no such code.
bool ntsystext(const Tmyarray& a, std::string& out, bool& renamed, QString& error);

// Writes the selection: 0 when written, 1 after one message.
int writeNTSYS(Workbook& wb, const SheetSelection& sel, const QString& filename);
