#pragma once
// Summary statistics of aligned nucleotide sequences: one sequence per row, one site per column,
// codes 1 = A, 2 = T or U, 3 = C, 4 = G, a missing value a gap.

#include <QStringList>
#include <functional>
#include <optional>

#include "numerics/types.h"

namespace genestat {

struct Stats {
  int length = 0, polymorphic = 0;
  double gaps = 0, a = 0, t = 0, c = 0, g = 0;
  // Averages over the pairs of sequences; empty where no pair or no common site defines them.
  std::optional<double> p, jcmean, jcmax, transitions, transversions, ratio;
  bool stopped = false; // `keepgoing` ended the computation; the other fields are incomplete
};

// Sequences data[1..M][1..L]. The pairs are compared on threads; `keepgoing` gets the share of
// them done now and then, and when it answers false the computation stops.
Stats compute(const TarrayDD& data, int M, int L, const std::function<bool(double)>& keepgoing = {});

// The thirteen rows of the table: captions and values ("Undefined" where a value is missing).
QStringList captions();
QStringList values(const Stats& s);

} // namespace genestat
