#pragma once
// Beta diversity of samples from presences: eight global indices of all samples (the gains and
// losses along the column order) and one index for every pair of samples.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "numerics/types.h"

class CellGrid;

namespace betadiv {

inline constexpr int numindices = 8;
QStringList indexnames();

// The index values of the samples `cols` (numbers from 1) of taxa x samples; false when none of
// them holds a taxon (the indices divide by the mean richness).
bool indices(const TarrayDD& data, int taxa, const std::vector<int>& cols, double out[numindices]);

// The presences of every sample as bits, gathered once so that a pair of samples costs a pass
// over words rather than over taxa.
struct Presences {
  int taxa = 0, samples = 0, words = 0;
  std::vector<std::uint64_t> bits;  // words per sample, sample 1 first
  std::vector<double> richness;     // from 1
  std::vector<double> sharedlog;    // the sum of 2 log10 2 over n shared taxa, added one by one
};
Presences presences(const TarrayDD& data, int taxa, int samples);
// indices() of the samples {i, j}, the same to the bit.
bool pairindices(const Presences& p, int i, int j, double out[numindices]);

QString report(const double values[numindices]);
void pairwise(CellGrid& grid, const TarrayDD& data, int taxa, int samples, const QStringList& names, int index);

} // namespace betadiv
