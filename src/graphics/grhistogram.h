#pragma once
// Histograms: bars of the bin counts (each bin counts exactly the values inside it, the last bin
// with its upper end), exact 95% intervals of the counts, a fitted normal curve and a kernel
// density curve; two rules of thumb for the number of bins and the bandwidth. Also the graph and
// the numbers table of the histogram window.

#include <QList>
#include <QStringList>

#include <vector>

#include "graphics/grcontext.h"

// A proposed number of bins for v[1..], at least 2.
int grhistbins(const TarrayD& v);
// A kernel bandwidth for v[1..] in its own units (0 when the sample has no spread).
double grbandwidth(const TarrayD& v);
// The default colour of series k (six colours, repeating).
TAlphaColor grhistcolor(int k);

// Counts c[1..bins] of the values v[1..] in the bins start + (m - 1) d .. start + m d, d = (finish
// - start) / bins: a value on an inner edge counts in the bin above it, finish in the last bin;
// values outside start..finish count nowhere. All counts are 0 unless start < finish and bins >= 1.
TarrayI grhistcounts(const TarrayD& v, int bins, double start, double finish);
// The exact (Clopper-Pearson) 95% limits of a count X among N, in counts.
void grcountinterval(int X, int N, double& lower, double& upper);

enum class HistogramResult { Drawn, NoSpread, Empty };

// Adds the histogram of v[1..] (no missing values) as series k of nseries: transparent bars
// (layer 1), with ci95 the intervals of the counts, with normal and density their curves (layer 2
// polygons). start or finish of MISSING_VALUE (that one value: a limit above it is one of data in
// large units) take the data's minimum or maximum and are written back. start equal to finish adds
// nothing and returns NoSpread after the message "No spread in data" (none when quiet); start above
// finish (or no value, no bin) adds nothing and returns Empty. flip lays the bars along the
// horizontal axis; downward hangs them below it, unshifted.
HistogramResult grhistogram(grcontextP grc, const TarrayD& v, int k, int nseries, TAlphaColor color, int bins,
                            double& start, double& finish, bool normal, bool density, bool flip, bool ci95,
                            bool downward, bool quiet = false);

// The histogram window.
struct HistogramGraphOptions {
  int numbins = 2;
  double startbin = 0, endbin = 0;
  bool confidence = false, normal = false, kernel = false, flip = false, bihistogram = false;
};
// Remembers the range last refused for want of spread, so that a redraw with the same range does
// not repeat the message. Reset it when the window reads a new selection.
struct HistogramRefusal {
  bool refused = false;
  double start = 0, end = 0;
  void reset() { refused = false; }
};
// The pooled present values of the samples: the proposed bins and the range the window starts
// with. false when the pool is empty.
bool grhistogramdefaults(const std::vector<TarrayD>& samples, int& numbins, double& startbin, double& endbin);
// Builds the window's graph into a cleared context: one histogram per sample (1-based present
// values, at least two each), with the bihistogram's zero line, scaled. startbin and endbin come
// back as the engine used them. The caller draws it.
void grhistogramgraph(grcontextP grc, const std::vector<TarrayD>& samples, HistogramGraphOptions& options,
                      HistogramRefusal& refusal);
// The "Numbers" page: a header row, then one row per bin with its start and end and, for each
// sample, its count and 95% limits (numbers in general format with 5 digits, the user's separator).
QList<QStringList> grhistogramtable(const std::vector<TarrayD>& samples, const QStringList& names, int numbins,
                                    double startbin, double endbin);
