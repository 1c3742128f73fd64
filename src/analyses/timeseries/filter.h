#pragma once
// Linear-phase FIR filters: the Parks-McClellan design by the Remez exchange over a dense grid
// of the bands, followed by frequency sampling of the optimal amplitude response, the gain of
// the taps and the zero-padded, centred convolution of a series. Frequencies are in cycles per
// sample (0 to 0.5); arrays of the design are 0-based, series 1-based.

#include <QString>
#include <vector>

#include "numerics/types.h"

namespace fir {

using Vec = std::vector<double>;

void CreateDenseGrid(int r, int N, int numband, const Vec& bands, const Vec& des, const Vec& weight, int gridsize, Vec& Grid,
                     Vec& D, Vec& W, int symmetry);
void InitialGuess(int r, std::vector<int>& Ext, int gridsize);
void CalcParms(int r, const std::vector<int>& Ext, const Vec& Grid, const Vec& D, const Vec& W, Vec& ad, Vec& x, Vec& y);
double ComputeA(double freq, int r, const Vec& ad, const Vec& x, const Vec& y);
void CalcError(int r, const Vec& ad, const Vec& x, const Vec& y, int gridsize, const Vec& Grid, const Vec& D, const Vec& W, Vec& E);
void Search(int r, std::vector<int>& Ext, int gridsize, const Vec& E);
void FreqSample(int N, const Vec& A, Vec& h, int symmetry);
// Designs N taps into h[0..N-1] (positive symmetry); returns filterfailed (80 iterations
// without levelling).
bool remez(Vec& h, int N, int numband, const Vec& bands, const Vec& des, const Vec& weight, int type = 1);

// Grid points of each band of the design of N taps; every band needs at least one.
int bandpoints(int N, double width);

enum class Type { Lowpass = 0, Highpass, Bandpass, Bandstop };

// The window's design: band edges corrected as the filter type demands (the corrected values
// are handed back), the taps, and the gain at (i - 1) / L, i = 1..specN.
struct Design {
  double startfreq = 0, endfreq = 0.1;
  QString error;     // a band without grid points: nothing designed
  Vec h;             // taps h[0..tapn-1]
  TarrayD hspec;     // gain [1..specN]
  int specN = 0;
  bool filterfailed = false;
};
Design computeFilter(Type type, int tapn, double startfreq, double endfreq, double transition);
// Gain of the taps at f = (i - 1) / L for i = 1..L/2, L = 32 x (smallest power of two >= tapn).
TarrayD response(const Vec& h, int& specN);
// The gain in decibels, 20 log10(g). A gain of 0 has none: NaN, or with bottom the lowest
// decibel value of the curve, where a plot puts it.
TarrayD decibels(const TarrayD& hspec, bool bottom);
// vecout[i] = sum_j h[j] vec[i + tapn div 2 - j], terms outside 1..n taken as 0.
TarrayD filterData(const TarrayD& vec, const Vec& h);

} // namespace fir
