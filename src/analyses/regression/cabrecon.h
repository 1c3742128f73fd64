#pragma once
// Reconstruction from a CABFAC transfer function: each selected row (species in the columns, in
// the order of the calibration) reduced to unit length, its loadings on the varimax-rotated
// factors of the calibration set, and the environmental value of the file's quadratic model.

#include <QString>
#include <QStringList>

#include "analyses/shared/cabfacfile.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace cabrecon {

// "Unequal number of species ..." when the selection's column count is not the file's, else empty.
QString check(const Tmyarray& sel, const cabfac::TransferFunction& tf);

// The estimates e[1..numrows]; rows with a missing cell or without any non-zero value have no
// unit length and get the missing value, their names listed in skipped.
TarrayD estimates(const Tmyarray& sel, const cabfac::TransferFunction& tf, QStringList& skipped);

// The grid without header: each row's name and its estimate (3 digits).
void fillgrid(CellGrid& grid, const Tmyarray& sel, const TarrayD& e);

// The message about the rows left without an estimate (empty when there is none).
QString skippedmessage(const QStringList& skipped);

} // namespace cabrecon
