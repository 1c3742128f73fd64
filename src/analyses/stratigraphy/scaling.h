#pragma once
// Scaling of the ranked optimum sequence: each pair's share of common wells turned into a z value
// (capped at +-1.645 for unanimous pairs), distances between successive events estimated from
// the z values of all other events, unweighted and weighted by the precision of each z value,
// the events sorted by cumulative distance, and the whole repeated from the rebuilt frequencies
// until the order holds (at most five iterations). Also the dendrogram of the distances.

#include "analyses/stratigraphy/ranking.h"
#include "graphics/grcontext.h"

namespace rasc {

inline constexpr double AAA = 1.645;       // the cap of a unanimous pair
inline constexpr double nopair = 9.0;       // z of a pair without common well
inline constexpr double negativevariance = -111.1111;
inline constexpr double undefinedvariance = 999.9999;

struct Scaling {
  TarrayDD s;                // frequencies in ranked order, scaling threshold applied
  TarrayDD z;                // the z matrix in the order of jircod
  TarrayD qdar;              // 1..N cumulative distances, ascending
  TarrayI mpair;             // 1..N-1 pairs used per interval
  TarrayI ircode, jircod;    // the scaled sequence; the sequence z is ordered by
  TarrayI temporder;
  TarrayD st, wgt;           // 1..N-1 standard deviation (or a flag value) and weight
  TarrayI ssize;
  int iterations = 0;
};

// The standard normal distribution function (Abramowitz and Stegun 26.2.17).
double ZTOF(double z);
bool compute_s_again(const Ranking& r, int M, int mc2, TarrayDD& s, const KeepGoing& keepgoing = {});
// compute_z and wdist ask keepgoing every few rows with the share done; false when it said stop.
bool compute_z(TarrayDD& z, int N, double aaa, const KeepGoing& keepgoing = {});
void dist(const TarrayDD& z, int N, TarrayD& QDAR, TarrayI& MPAIR, double aaa);
void ORDER(TarrayD& QDAR, int N, TarrayI& ircode, TarrayI& temporder);
bool wdist(const TarrayDD& z, int N, const TarrayI& JIRCOD, TarrayD& QDAR, const TarrayI& MPAIR, double aaa, TarrayD& st,
           TarrayD& wgt, TarrayI& ssize, TarrayI& ircode, const KeepGoing& keepgoing = {});
void REORD(TarrayDD& z, int N, const TarrayI& temporder, double aaa);
// The whole scaling of a ranking.
// keepgoing is asked per well of the frequencies and every few rows of each pass; false when it
// said stop.
bool scale(const Ranking& r, int M, int mc2, Scaling& sc, const KeepGoing& keepgoing = {});
// The "Scaling" grid: last position at the top.
void fillscaling(CellGrid& g, const Scaling& sc, const Ranking& r, const Data& d);
// The single-linkage tree of the cumulative distances.
void plotdendro(grcontextP grc, const Scaling& sc, const Ranking& r, const Data& d);

} // namespace rasc
