#pragma once
// Detrended correspondence analysis in the manner of DECORANA: the table condensed to its
// positive cells, four axes by a block iteration on the reciprocal-averaging operator with the
// earlier axes removed by segments (or by orthogonalisation), and the nonlinear rescaling that
// makes the spread of taxa within samples equal along an axis. The routines keep the published
// program's names and vectors from index 1.

#include <functional>
#include <vector>

#include <QString>

#include "numerics/types.h"

namespace decorana {

// The table condensed to its positive cells, sample by sample in increasing taxon order.
struct Condensed {
  int MI = 0, N = 0;
  std::vector<int> IDAT;  // taxon of each stored cell (from 1)
  std::vector<double> QIDAT;
  std::vector<int> IX4, IEND, INFLAG; // [1..MI]: first and last cell; selected row of sample
};

// Working vectors of the axes shared by the routines.
struct Work {
  TarrayD AIDOT, ADOTJ;
  TarrayD XEIG1, XEIG2, XEIG3;
  TarrayI IX1, IX2, IX3;
  double SHORT = 0;
};

// Condenses the transposed table dcarr[1..NMAX][1..MMAX]; false ("No more space for data" shown)
// when more than NDAT cells are positive.
bool QUIKIN(const TarrayDD& dcarr, int MMAX, int NMAX, int NDAT, Condensed& c);
void XYMULT(const TarrayD& X, TarrayD& Y, const Condensed& c);
void YXMULT(const TarrayD& Y, TarrayD& X, const Condensed& c);
void XMAXMI(const TarrayD& X, double& AXMAX, double& AXMIN, int M);
void CUTUP(const TarrayD& X, TarrayI& IX, int MI, int MK);
void DETRND(TarrayD& X, const TarrayD& AIDOT, const TarrayI& IX, int MI, int MK);
void TRANS(const TarrayD& Y, TarrayD& YY, TarrayD& X, int NEIG, int IRA, int MK, const Work& w, const Condensed& c);
// One axis into X (samples) and Y (taxa) with its eigenvalue; 0 on success, 1 on failure, 2 when
// `keepgoing` (asked at every pass of the iteration) answered false.
int EIGY(TarrayD& X, TarrayD& Y, double& EIG, int NEIG, int IRA, int IRESC, int MK, const Work& w, const Condensed& c,
         const std::function<bool()>& keepgoing = {});
// False when the spread cannot be measured (all sample scores equal, an empty profile).
bool SEGMNT(TarrayD& X, TarrayD& Y, TarrayD& ZN, TarrayD& ZV, int MK, const Work& w, const Condensed& c);
void SMOOTH(TarrayD& Z, int MK);
bool STRTCH(TarrayD& X, TarrayD& Y, const Work& w, const Condensed& c);

// The window's computation of four axes.
struct Result {
  bool nospace = false;   // the table did not fit: nothing was computed
  bool stopped = false;   // keepgoing answered false: nothing to show
  int naxes = 0;          // axes extracted (0..4); a failed axis and those after it are missing
  double eig[5] = {0, 0, 0, 0, 0};
  int segments = 0;       // segments in use (10..46)
  // Integer scores (hundredths, truncated) of axes 1..3, by selected row or column (from 1);
  // has* false for a row or column that took no part.
  std::vector<bool> hasrow, hascol;
  std::vector<std::vector<int>> rowscore, colscore; // [axis 1..3][index]
};

// The value of the "Segments" box, limited: the segment numbers MK in use (14..50).
int segmentnumbers(int spin);

// x[1..M][1..N] (rows are samples), missing cells already filled. In a background task
// `keepgoing` is asked between the steps and at every pass of each axis's iteration with the share
// of the work done: false stops the computation (`stopped`). A failed axis gives the library
// message "Eigenanalysis failed for axis k".
Result compute(const TarrayDD& x, int M, int N, bool detrend, int spin, const std::function<bool(double)>& keepgoing = {});

} // namespace decorana
