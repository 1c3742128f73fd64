#pragma once
// A sum of one to eight sinusoids with given periods fitted to x-y pairs by linear least squares
// (svdfit), the search for the period of one sinusoid with the others held, the statistics, the
// residual grid and the graph (data and curve, or the line spectrum).

#include <QString>

#include <array>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace sinusoidal {

// "Free": a cosine and a sine term per sinusoid; "Cosines", "Sines": one term each.
enum class Phase { Free = 0, Cosines = 1, Sines = 2 };
enum class PlotStyle { Graph = 0, Points = 1, Spectrum = 2 };

// Periods of sinusoids 1..8 (entry 0 unused).
using Periods = std::array<double, 9>;

// The number of basis functions for m sinusoids: the offset and one or two per sinusoid.
int basiscount(int m, Phase phase);

// The bases on x' = 2 pi (x - minx) / (maxx - minx): 1, then cos and sin (or one of them) of
// x' / (Pk / (maxx - minx)) for k = 1..m, m from mma.
void func(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p);
void funccos(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p);
void funcsin(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p);

struct Data {
  TarrayD x, y; // the known pairs in row order, from 1
  int n = 0;
  double minx = 0, maxx = 0;
};

// The known pairs of a two-column selection; false after the refusal's one message.
bool readpairs(const Tcolumns& columns, Data& d);

// The periods a new selection starts with: the range divided by 1..8.
Periods defaultperiods(const Data& d);

struct Fit {
  int m = 0, ma = 0, n = 0;
  Phase phase = Phase::Free;
  Periods pers{};
  int err = 0; // the decomposition failed
  TarrayD a;   // a[1] the offset, then the coefficients in basis order
  double chi2 = 0, r2 = 0, F = 0;
  QString chi2text, akaiketext, r2text, ptext, consttext;
  std::array<QString, 9> amplitudetext, phasetext; // rows 1..8; empty beyond m
};

// Fits m sinusoids with the given periods; needs n >= basiscount (the caller refuses otherwise).
Fit fit(const Data& d, const Periods& pers, int m, Phase phase);
// The period of sinusoid harm that leaves the smallest residual sum of squares with sinusoids
// 1..harm - 1 held at their periods: a coarse scan of 1000 trial periods from the whole range
// down to about two sampling intervals, then 1000 trials between the neighbours of the best.
// keepgoing is asked with the share of the trials done every 20 trials; when it answers false the
// search ends at once and its answer is no result.
double search(const Data& d, const Periods& pers, int harm, Phase phase,
              const std::function<bool(double)>& keepgoing = {});
// The residual sum of squares of one trial set of periods as the search measures it.
double searchchi2(const Data& d, const Periods& pers, int harm, Phase phase);

// The fitted curve at x.
double model(const Fit& f, double minx, double x);
// The amplitude of sinusoid k as the spectrum draws it (never negative).
double amplitude(const Fit& f, int k);

void fillgrid(CellGrid& g, const Data& d, const Fit& f);
void plot(grcontextP grc, const Tcolumns& columns, const Data& d, const Fit& f, PlotStyle style);

} // namespace sinusoidal
