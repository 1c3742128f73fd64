#pragma once
// The CABFAC transfer-function file: one calibrated model as plain text lines ended by CR LF,
// without names. Four counts (N variables, M calibration rows, R retained axes, f factors), the
// N x R eigenvector components and the M x N unit-length calibration rows (each value followed by
// a TAB, in the program's decimal separator), the coefficient count k and the k coefficients in a
// fixed 23-character scientific field that always uses ".". The reader recovers the varimax
// rotation from the stored rows with cabfac::rotatedscores.

#include <QByteArray>
#include <QString>

#include "numerics/types.h"

namespace cabfac {

struct Analysis;
struct Factors;

struct TransferFunction {
  int N = 0, M = 0, R = 0, f = 0;
  TarrayDD Fpca;   // [1..N][1..R]
  TarrayDD rows;   // [1..M][1..N]
  TarrayD b;       // [1..k], k = 1 + f(f + 3)/2
};

// The file's content for a calibrated solution of an analysis.
TransferFunction transferfunction(const Analysis& a, const Factors& fac);

// A coefficient as " 1.50000000000000E+0000" / "-1.23000000000000E-0002" (23 characters, "."
// always); "+Inf", "-Inf" and "Nan" right-aligned in the same width.
QString coefficientfield(double x);

// The file's text with the decimal separator sep in the value lines.
QByteArray transfertext(const TransferFunction& tf, char sep);
// Creates or replaces the file; false with a message for the user when it cannot be written.
bool writetransferfile(const QString& filename, const TransferFunction& tf, QString& error);

// Reads a file's text written with either decimal separator into tf; false with a message naming
// the line that does not fit the format.
bool parsetransfertext(const QByteArray& text, TransferFunction& tf, QString& error);
bool readtransferfile(const QString& filename, TransferFunction& tf, QString& error);

} // namespace cabfac
