#pragma once
// Gaussian species packing: a Gaussian response, abundance = maximum · exp(−(x − optimum)² /
// (2 · tolerance²)), fitted by Levenberg-Marquardt to each taxon's abundances along the gradient of
// the first column, with its table and graph.

#include <QString>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace speciespack {

struct Taxon {
  QString name;
  bool computed = false;
  QString status;                              // why not: notcomputable or notconverged
  double maximum = 0, optimum = 0, tolerance = 0; // the fit (tolerance as |c|)
  double start[3] = {0, 0, 0};                 // maximum, optimum, tolerance to start from
  int k = 0;                                   // complete rows
  int stopcode = -1;                           // the fitter's outcome
};
extern const char* const notcomputable;
extern const char* const notconverged;

struct Result {
  int M = 0, N = 0;
  TarrayD tvec; // the gradient of each row [1..M], missing values kept
  double minx = 0, maxx = 0;
  std::vector<Taxon> taxa; // taxon t at t - 1
};

// "At least two columns required", or empty.
QString check(const Tmyarray& arr);
// Every taxon is fitted alone; a taxon with no known or no positive abundance, no defined optimum
// (abundances summing to 0), a starting tolerance of 0, fewer than three complete rows or a fit
// that does not converge is not computed and says why.
// keepgoing, asked with the share done from the threads of the fits (several at once) before
// each taxon and within its fit, stops it when it answers false (the result is then incomplete).
Result compute(const Tmyarray& arr, const std::function<bool(double)>& keepgoing = {});
// One taxon from its complete rows x, y [1..k]; going is asked within the fit, and a false answer
// leaves the taxon not converged.
Taxon fittaxon(const TarrayD& x, const TarrayD& y, int k, const std::function<bool()>& going = {});

void filltable(CellGrid& g, const Result& r);
// taxon 0: every fitted curve with a legend; taxon t: its curve and its points.
void plot(grcontextP grc, const Tmyarray& arr, const Result& r, int taxon, bool flip);

} // namespace speciespack
