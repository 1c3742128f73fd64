#pragma once
// The continuous wavelet transform of an evenly spaced series (Torrence and Compo's method):
// convolution in the frequency domain with a Morlet, Paul or DOG daughter wavelet at scales
// s0 · 2^(j dj), the cone of influence and a point-wise chi-square significance level against a
// lag-1 autoregressive background. Also the views of the wavelet window (scalogram, one scale
// along time, table), kept here so that they can be tested and timed without widgets.
//
// The coefficients are 2 conj(W) of Torrence and Compo's W, so the power is four times theirs;
// WAVE_SIGNIF gives their levels, and callers comparing power with them multiply by
// waveletpowerfactor.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace wavelet {

inline constexpr int morlet = 0, paul = 1, dog = 2;
inline constexpr double waveletpowerfactor = 4.0;

// n! as a double; 1 for n < 1.
double factoril(int n);

// The daughter wavelet of one scale at the nk angular frequencies kwave[1..nk], real parts at
// daughter[2k - 2] (imaginary parts 0); period1 is the Fourier period of scale1 and coi1 the
// cone factor of the mother.
void wave_function(int nk, double dt, int mother, double param, double scale1, const TarrayD& kwave,
                   double& period1, double& coi1, TarrayD& daughter);

// The transform of y[1..n] at jtot scales, padded to npad points (a power of two >= n). Results
// wavere, waveim [1..n][1..jtot], scale and period [1..jtot], coi [1..n] are sized here. The work
// storage follows npad, so there is no length limit beyond memory. keepgoing(fraction done) is
// asked after every scale and while the results are made: false stops (false returned).
bool WAVELET(int n, const TarrayD& y, double dt, int mother, double param, double s0, double dj, int jtot,
             int npad, TarrayDD& wavere, TarrayDD& waveim, TarrayD& scale, TarrayD& period, TarrayD& coi,
             const std::function<bool(double)>& keepgoing = {});

// Significance level siglvl of Torrence and Compo's power at each scale for a red-noise
// background of lag-1 autocorrelation lag1. Outputs sized here. false when GETCHI2 failed.
bool WAVE_SIGNIF(int n, const TarrayD& y, double dt, int mother, double param, int jtot, const TarrayD& period,
                 double lag1, double siglvl, TarrayD& dof, TarrayD& fft_theor, TarrayD& signif, double& ymean,
                 double& variance);

// What the window computes for one series and option set.
struct Options {
  int basis = 0;        // "Morlet", "Paul, m=4", "DOG, m=2", "DOG, m=6"
  bool power = true;    // power, or the real part
  double lag = 0;       // background lag-1 autocorrelation
};
struct Result {
  int npoints = 0, nscale = 0, npad = 0;
  TarrayD scale, period, coi, signif; // signif on the power's scale (waveletpowerfactor included)
  TarrayDD all;    // [t][nscale - i + 1]: the shown value of scale i at time t
  TarrayDD allsig; // [i][t]: power / signif[i]
  bool power = true;
};

// Replaces vec[1..n] (no missing values) by its residuals from the least-squares line on the
// position 1..n; false with the refusal message when only rounding noise is left (a straight
// line, a constant among them), which has no spectrum and no variance to scale by. Shared by the
// windows that take an evenly spaced series.
bool detrendposition(TarrayD& vec, QString& error);

// The number of scales and the padded length the window uses for n values.
int scalecount(int n);
int paddedlength(int n);

// The linear trend removed from the series and its missing values filled; false with the refusal
// message when it is too short or nothing is left after detrending.
bool prepare(std::vector<double>& values, TarrayD& vec, QString& error);
// keepgoing(fraction done) is asked after every scale and while the tables of powers are made;
// false stops (false returned, r unusable).
bool compute(const TarrayD& vec, const Options& o, Result& r, const std::function<bool(double)>& keepgoing = {});

// The scalogram (significance contour and cone as asked), the filter view of the scale chosen by
// a track value 1..100 (returns the chosen scale index), and the table. `keepgoing`, when given,
// is asked every thousand times of a long series; false stops (false returned, unfinished).
bool columnsplot(grcontextP grc, const Result& r, double interval, bool linear, bool coi, bool sig,
                 const std::function<bool(double)>& keepgoing = {});
int scaleindex(const Result& r, int track);
int columnsplot2(grcontextP grc, const Result& r, double interval, int track, bool filtcoi);
bool fillgrid(CellGrid& grid, const Result& r, double interval, bool linear, const std::function<bool(double)>& keepgoing = {});

} // namespace wavelet
