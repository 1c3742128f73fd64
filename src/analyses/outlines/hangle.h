#pragma once
// Hangle Fourier analysis of closed outlines: each outline's tangent angle along a smooth curve
// through its points, sampled at 1024 equal arc-length steps, turned into Fourier coefficients of
// harmonics 2 to 24, normalised on one harmonic's phase or matched across all outlines, and an
// outline rebuilt from its first harmonics.
//
// Vectors and matrices are 1-based. Coefficient matrices hold outline j in row j and harmonic
// p + 1 in element p (p = 1..23).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace hangle {

inline constexpr int NFFT = 1024;
inline constexpr int NCOEFF = 25;
inline constexpr int maxnewtonsteps = 200;

// The 5-point Gauss-Lobatto rule on [0, 1].
struct Quadrature {
  double POS[6] = {}, W[6] = {};
};
Quadrature quadrature();

// What one run noticed, reported together when it ends.
struct Notes {
  bool duplicatewarning = false, exceededwarning = false;
  QStringList lines;
  QStringList failed;   // rows whose spline fit did not converge
};

// The working arrays of one outline, reused from outline to outline.
struct Work {
  TarrayD XVAL, YVAL, XADJ, YADJ, AMEAN, DSVAL, AVAL, DDA, SVAL;
  int N = 0, NM = 0;
};

// Distinct consecutive points of an outline of packed values x1 y1 x2 y2 ... (runs of equal
// points count once, and a last point equal to the first does not count).
int distinctpoints(const std::vector<double>& values);

void SUBADJ(int NADJ, int NM, int N, TarrayD& XVAL, TarrayD& YVAL, TarrayD& XADJ, TarrayD& YADJ);
// False when the Newton iteration did not settle within maxnewtonsteps.
bool FITSPL(double A0, double A1, double AMEAN, double& DDA, double& DS, const Quadrature& q);
double GETSPL(double T, double A0, double A1, double AMEAN, double DDA, const Quadrature& q);
// The tangent angle of the outline of n packed values (values[1..n]) at NFFT arc-length steps in
// AOUT[1..NFFT]; K0 its number of turns. False when a segment could not be fitted.
bool SUBFIT(const double* values, int n, int NADJ, int nfft, const Quadrature& q, Work& w, TarrayD& AOUT, int& K0,
            Notes& notes, const QString& rowname);

void complexpow(double cre, double cim, int expo, double& outre, double& outim);
// Coefficients of the samples (DOUTre/DOUTim[k]: harmonic k - 1), normalised on harmonic INDEX
// when it is above 0. zero is set when that harmonic's coefficient is exactly 0.
void SUBPOS(int INDEX, int nfft, const TarrayD& AOUT, TarrayD& DOUTre, TarrayD& DOUTim, TarrayD& DEQV, bool& zero);

// Asked once per outline, never in the inner loops, with the share of the work done; when it
// answers false the computation stops.
using Keepgoing = std::function<bool(double)>;
void DIST(int IMAX, int ini, int inj, const TarrayDD& Cre, const TarrayDD& Cim, double& DMIN, double& SMIN);
void CMEAN(int IMAX, int ini, int inj, TarrayDD& Cre, TarrayDD& Cim, double FI, double FJ, double SI, double SJ);
// False when `keepgoing` stopped them (it gets the share of their own work done).
bool HMATCH(int nfft, int ncoeff, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim, const Keepgoing& keepgoing = {});
bool HTREE(int nfft, int ncoeff, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim, const Keepgoing& keepgoing = {});

// The items of "Starting point normal.:".
enum class Start { None = 0, Harmonic2, Harmonic3, Harmonic4, Hmatch, Htree };
// The normalisation handed to SUBPOS for an item.
int normalisation(Start s);

struct Result {
  int Marr = 0;
  TarrayDD outcoeffsre, outcoeffsim;   // (Marr + 1) x 24
  std::vector<char> fitted;            // 1..Marr: 0 for an outline whose fit did not settle
};
// The whole analysis of the outlines (rows[i - 1] packed values of outline i); false when
// `keepgoing` stopped it (r is then incomplete).
bool compute(const std::vector<std::vector<double>>& rows, const QStringList& names, Start start, int NADJ, Result& r,
             Notes& notes, const Keepgoing& keepgoing = {});
void fillgrid(CellGrid& g, const Result& r, const QStringList& names);

// The outline s rebuilt from harmonics 2..M + 1 as a closed curve of perimeter 2 pi, centred:
// 1025 points, the last equal to the first. False with a message when the closing step is
// singular or does not settle.
bool reconstruct(const Result& r, int s, int M, std::vector<double>& x, std::vector<double>& y, QString& message);
// The shape view: the polygon with equal scales, title "Shape s". False (graph cleared) on failure.
bool drawshape(grcontextP grc, const Result& r, int s, int M, QString& message);

} // namespace hangle
