#pragma once
// Beta diversity of samples from presences: eight global indices of all samples (the gains and
// losses along the column order) and one index for every pair of samples.

#include <QString>
#include <QStringList>

#include "numerics/types.h"

class CellGrid;

namespace betadiv {

inline constexpr int numindices = 8;
QStringList indexnames();

// The index values of the samples `cols` (numbers from 1) of taxa x samples; false when none of
// them holds a taxon (the indices divide by the mean richness).
bool indices(const TarrayDD& data, int taxa, const std::vector<int>& cols, double out[numindices]);

QString report(const double values[numindices]);
void pairwise(CellGrid& grid, const TarrayDD& data, int taxa, int samples, const QStringList& names, int index);

} // namespace betadiv
