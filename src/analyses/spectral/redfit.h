#pragma once
// REDFIT: the spectrum of an unevenly spaced series as the average of Lomb-Scargle periodograms of
// overlapping, detrended and tapered segments, tested against red noise (an AR(1) process sampled
// at the series' own times). Tau of that process is fitted to the data; simulated AR(1) series on
// the same times give a bias correction and Monte Carlo levels; the theoretical AR(1) spectrum
// gives chi-square levels, a critical level and a runs test.
//
// Everything that depends only on the times (taper weights, time offsets, the sines and cosines of
// the sample phases) is computed by the first spectrum of a computation and reused by the
// simulations. The phase tables grow with the square of the segment length; beyond tablelimit
// Doubles per table the phases are generated on the fly instead (same results to rounding).

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace redfit {

inline constexpr int maxN = 6000;
inline constexpr int nsimMonteCarlo = 1000;

// The series read from the selection: times ascending and distinct, values with their mean
// removed, 1-based, np entries. error holds the refusal message, if any.
struct Series {
  TarrayD t, x;
  int np = 0;
  QString error;
};
Series readseries(const Tcolumns& columns);

struct Options {
  double ofac = 2;
  int n50 = 2;
  int iwin = 0; // 0 Rectangle, 1 Welch, 2 Hanning, 3 Triangle, 4 Blackman-Harris
  bool mctest = false;
};

// The sizes a computation derives from the times and options.
struct Geometry {
  double avgdt = 0, df = 0;
  int nseg = 0, nfreq = 0;
};
Geometry geometry(const TarrayD& t, int np, double ofac, double hifac, int n50);

// The refusal of options that cannot give a result on this series (segments of 4 samples or
// fewer; Monte Carlo levels whose simulations would not fit in memory); empty when fine.
QString checkoptions(const Series& s, const Options& o);

// What a completed computation shows.
struct Result {
  int nout = 0, nseg = 0, iwin = 0, n50 = 0;
  double ofac = 0;
  bool mctest = false;
  double tau = 0;
  TarrayD freq, gxx, gredth, corr, gxxc, ci80, ci90, ci95, ci99;
  double fac80 = 0, fac90 = 0, fac95 = 0, fac99 = 0, faccrit = 0;
  double bandwidth = 0, falsealarm = 0;
  int runs = 0, runslo = 0, runshi = 0;
  // The runs test is shown for this configuration only.
  bool runsshown() const { return iwin == 0 && ofac == 1 && n50 == 1 && mctest; }
};

double winbw(int iwin, double df, double ofac);
void getdof(int iwin, int n50, double& dof);
void winwgt(const TarrayD& t, int iwin, int wwcol, TarrayDD& ww);
void rhoest(int n, const TarrayD& x, double& rho);
double ls(double a, const TarrayD& t, const TarrayD& x, int n);
void avevar(const TarrayD& data, double& ave, double& vvar);
// Runs of sign(gxxc - gredth) over 1..nout and their 5% acceptance interval.
int runs(const TarrayD& gxxc, const TarrayD& gredth, int nout);
void runsinterval(int nout, int& lo, int& hi);

class Estimator {
public:
  // Doubles per phase table (sine or cosine) above which the phases are generated on the fly.
  static inline std::size_t tablelimit = std::size_t(16) << 20;
  // Simulated powers kept for the Monte Carlo levels (nsim x nout) at most.
  static inline std::size_t simlimit = std::size_t(32) << 20;
  // Simulated series whose spectra are computed together.
  static constexpr int simbatch = 10;

  // The averaged spectrum of (t, x), t and x 1-based with np entries, into gxx[1..nfreq] and the
  // frequencies into frq[1..nfreq] (both resized). ini sets up the tables for these times and
  // options; a call without ini reuses them.
  void spectr(bool ini, const TarrayD& t, const TarrayD& x, int np, double ofac, double hifac, int n50, int iwin,
              TarrayD& frq, TarrayD& gxx);
  // The spectra of several series on the times of the last spectr with ini, as spectr gives them.
  void spectrbatch(const TarrayD& t, const std::vector<TarrayD>& xs, int np, double ofac, double hifac, int n50,
                   std::vector<TarrayD>& gout);
  void trig(int iseg, const TarrayD& tsamp, int nn, double wz, int nfreq);
  void ftfix(int iseg, const TarrayD& xx, const TarrayD& tsamp, int nn, double wz, int nfreq, double si, int lfreq,
             double tzero, TarrayD& ftrx, TarrayD& ftix);
  bool havetrig() const { return tablesheld; }
  const TarrayDD& weights() const { return ww; }
  double timeoffset(int i, int iseg) const { return wtau[idx2(i, iseg)]; }

  // The red-noise fit. ierr is set on a failure of brent (tau cannot be estimated) or GETCHI2.
  // tauest returns false when its segment gives no estimate (skipped by gettau).
  bool gettau(const TarrayD& t, const TarrayD& x, int np, int n50, double& tau);
  bool tauest(const TarrayD& t, const TarrayD& x, int np, double& tau, double& rhoavg);
  void minls(int n, const TarrayD& t, const TarrayD& x, double& amin, int& nmu);
  double brent(double ax, double bx, double cx, double tol, double& xmin, const TarrayD& xfunc, const TarrayD& yfunc,
               int nfunc);
  void makear1(const TarrayD& t, int np, double tau, TarrayD& red);
  double gasdev();

  // The whole computation on the series; progress(percent) is called before simulations 1, 101,
  // 201, ... False when it stopped: the messages have been shown and `out` is unchanged, except
  // that tauknown tells whether out.tau was already set. keepgoing(fraction done) is asked after
  // every few frequencies of every spectrum; false leaves at once (false returned, `out` unchanged).
  bool compute(const Series& s, const Options& o, Result& out, const std::function<void(int)>& progress,
               bool& tauknown, const std::function<bool(double)>& keepgoing = {});

  int ierr = 0;
  bool showerr = true;
  int iset = 0;
  double gset = 0;
  int failedsegments = 0; // segments left out of the tau average in the last gettau

private:
  std::size_t idx2(int i, int iseg) const { return static_cast<std::size_t>(iseg) * static_cast<std::size_t>(nfreqT + 1) + static_cast<std::size_t>(i); }
  std::size_t idx3(int j, int i, int iseg) const
  {
    return (static_cast<std::size_t>(iseg - 1) * static_cast<std::size_t>(nfreqT - 1) + static_cast<std::size_t>(i - 2)) *
               static_cast<std::size_t>(nsegT) + static_cast<std::size_t>(j - 1);
  }
  void component(int iseg, int i, double w, double sumr, double sumi, double sumx, int nn, double si, double tzero,
                 double& re, double& im) const;
  void walkstart(const TarrayD& tsamp, int nn, double wz);
  // The rectangle's weights are all 1: a segment's detrended values then sum to 0, and what their
  // sum holds is rounding, which the Monte Carlo correction at frequency 0 would divide by rounding.
  bool flatwindow = false;
  void walkstep(int i, double wz);

  // The stop check of the computation in progress (compute sets it): asked every few frequencies
  // of a spectrum, since one spectrum of thousands of times takes a noticeable time. Once it has
  // said stop, `halted` and every spectrum returns at once, its result unusable.
  std::function<bool()> going;
  bool halted = false;
  bool ask()
  {
    if (!halted && going && !going()) halted = true;
    return !halted;
  }

  TarrayDD ww;
  // per frequency and segment (idx2); cross in units of the segment's mean spacing
  std::vector<double> wtau, scos2, ssin2, cross;
  std::vector<double> tcos, tsin;                // per sample, frequency and segment (idx3)
  bool tablesheld = false;
  int nsegT = 0, nfreqT = 0, n50T = 0;
  // The on-the-fly phases: cos and sin of w s_j and of wz s_j.
  std::vector<double> cr, ci, dr, di;
  const double* walkt = nullptr;
};

// The grid of the "Numbers" tab and the graph with the curves that `show` selects (theoretical
// AR(1), chi-square 80/90/95/99%, critical, Monte Carlo 80/90/95/99%).
void fillgrid(CellGrid& grid, const Result& r);
void columnsplot(grcontextP grc, const Result& r, const bool (&show)[10]);

} // namespace redfit
