#pragma once
// Taxonomic diversity and distinctness of samples from the path lengths between taxa in a
// classification of up to six levels, with 95 % limits from random subsamples of the pooled
// individuals.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace distinct {

inline constexpr int replicates = 1000;

// Asked with the share of the work done (0 to 1) at least every few hundred thousand steps; false
// stops the routine, whose answer is then empty. An empty function never stops.
using Keepgoing = std::function<bool(double fraction)>;

// w[i][k] (i > k, from 1): the first level at which taxa i and k share a group, or levels + 1.
TarrayDD weights(const std::vector<TarrayI>& groups, int taxa, const Keepgoing& keepgoing = {});

// Diversity A / (B + C) and distinctness A / B of the abundances y[1..M]; false when B = 0.
bool indices(const TarrayDD& w, const std::vector<double>& y, double& delta, double& deltastar);

struct Sample {
  bool computed = false;          // at least two taxa present
  double delta = 0, deltastar = 0;
  double dlo = 0, dhi = 0, slo = 0, shi = 0;
  bool haslimits = false;         // enough subsamples held two taxa
  int setaside = 0;               // subsamples with fewer than two taxa
};

// An empty string when every cell is a non-negative whole count; otherwise the refusal.
QString checkcounts(const TarrayDD& data, int taxa, int samples);

// Every sample of data (taxa x samples, from 1); subsamples shuffle the pooled individuals with
// the shared shuffle on the library stream, the order carried from one subsample to the next.
// keepgoing is asked before every subsample.
std::vector<Sample> compute(const TarrayDD& data, int taxa, int samples, const TarrayDD& w,
                            const Keepgoing& keepgoing = {});

void fillgrid(CellGrid& grid, const std::vector<Sample>& s, const QStringList& names);

} // namespace distinct
