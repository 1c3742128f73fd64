#pragma once
// Relative warps: the principal components of two-dimensional landmark coordinates as they stand
// in the sheet (centred on the column means, no weighting), on the principal components core of
// the ordination folder, with the mean shape on which the deformations are drawn.

#include <functional>

#include "analyses/landmarks/landlink3d.h"
#include "analyses/shared/pca.h"
#include "graphics/grcontext.h"

struct Tmyarray;

namespace landpca {

enum MissingMode { MeanImputation = 0, IterativeImputation = 1, PairwiseDeletion = 2 };

struct Options {
  int groups = pca::Disregard;
  int missing = MeanImputation;
  int bootn = 0;
};

struct Result {
  pca::Result pc;     // eigenvalues, vectors, scores, bootstrap limits (variance-covariance)
  TarrayD meanshape;  // [1..N] column means of the filled data
};

// The whole computation. False after one library message (out untouched). bootreset: a bootstrap
// that was refused (group option, pairwise deletion) belongs back to 0. progress and keepgoing as
// pca::compute (false without a message when keepgoing stops it).
bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress = {}, const Keepgoing& keepgoing = {});

struct DeformOptions {
  int component = 1;
  double score = 0;
  bool eigscale = false, vectors = true, grid = true, jacobian = false, links = true;
  int gridlines = 20;
};

// The deformation of one component at a score, on the mean shape: target dots, links, the
// thin-plate grid and the displacement vectors. The grid's extent is fixed by the first drawing
// with a grid after a computation: pass fixed = false then; it becomes true and the extent is
// kept in x0..y1 for later drawings.
void deformationplot(grcontextP grc, const Result& r, const landlink3d::Links& links, const DeformOptions& o,
                     bool& fixed, double& x0, double& x1, double& y0, double& y1);

} // namespace landpca
