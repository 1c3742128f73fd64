#pragma once
// Principal components of the normalised elliptic Fourier coefficients of many outlines: the
// coefficients of every selected outline become one row of a coefficient table, which the
// principal components core analyses (variance-covariance, plain, within- or between-group, with
// its bootstrap), and the mean outline is deformed along a component.

#include <functional>

#include "analyses/shared/pca.h"
#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

namespace efapca {

struct Options {
  int kmax = 20;             // harmonics, 4 to 40
  bool rotinv = false;       // invariant to rotation and starting point
  int groups = pca::Disregard;
  int bootn = 0;
};

struct Result {
  int kmax = 0;              // harmonics of this result; 4 kmax coefficients
  pca::Result pc;            // on the coefficient table
  TarrayD meanshape;         // [1..4 kmax] mean coefficients (cosx, sinx, cosy, siny of each harmonic)
  double A0 = 0, C0 = 0;     // mean zero-order terms, the centre of the mean outline
};

// The coefficient table of the selection: one row per outline with its row name, colour, symbol
// and groups, and the columns "cosx i", "sinx i", "cosy i", "siny i" for i = 1..kmax. False
// after the library's message and "Error in EFA" when an outline fails.
// sizes, when given, receives each outline's size E ([1..M]). keepgoing as efacoeff::computeall
// (false without a message when it stops).
bool coefficients(const Tmyarray& sel, int kmax, bool rotinv, Tmyarray& table, double& A0, double& C0,
                  TarrayD* sizes = nullptr, const Keepgoing& keepgoing = {});

// The whole run. The selection must have passed efacoeff::checkoutlines and hold two rows. False
// after one library message (out untouched), or without one when keepgoing stops it; bootreset,
// progress and keepgoing as pca::compute.
bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress = {}, const Keepgoing& keepgoing = {});

// The mean outline moved by `score` along component c (with eigscale, the loadings times the
// square root of the eigenvalue), drawn as the coefficients window draws one outline.
void deformationplot(grcontextP grc, const Result& r, int c, double score, bool eigscale);

} // namespace efapca
