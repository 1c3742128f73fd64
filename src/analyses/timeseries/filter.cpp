/*
 * Designs linear-phase FIR filters, computes their gain and applies them to a series.
 * computeFilter() turns a filter type and its edges into bands, remez() finds the taps, and
 * response() transforms these into a gain curve. Inside remez() the state is a set of r + 1 grid
 * indices, Ext: CalcParms() fits a curve through them, CalcError() measures its weighted error
 * over the grid, and Search() moves the indices to the error's peaks, until the peaks are level.
 * The arrays passed between these steps must all belong to the same r and grid.
 */
#include "analyses/timeseries/filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/fft.h"

namespace fir {

namespace {
constexpr double pi = std::numbers::pi;
inline std::size_t ix(int i) { return static_cast<std::size_t>(i); }
} // namespace

void CreateDenseGrid(int r, int /*N*/, int numband, const Vec& bands, const Vec& des, const Vec& weight, int gridsize, Vec& Grid,
                     Vec& D, Vec& W, int /*symmetry*/)
{
  Grid.assign(ix(gridsize), 0.0);
  D.assign(ix(gridsize), 0.0);
  W.assign(ix(gridsize), 0.0);
  const double delf = 0.5 / (16.0 * r);
  int j = 0;
  for (int b = 0; b < numband; ++b) {
    double lowf = bands[ix(2 * b)];
    const double highf = bands[ix(2 * b + 1)];
    const int k = static_cast<int>((highf - lowf) / delf + 0.5);
    for (int i = 0; i < k && j < gridsize; ++i, ++j) {
      D[ix(j)] = des[ix(b)];
      W[ix(j)] = weight[ix(b)];
      Grid[ix(j)] = lowf;
      lowf += delf;
    }
    // The steps rarely end on the edge. In the example the last point falls at 108 / 1088 = 0.0993
    // and is moved to 0.1, so the edge itself is controlled.
    if (j > 0) Grid[ix(j - 1)] = highf;
  }
}

// Spreads the r + 1 starting indices evenly from the first grid point to the last: r = 3 with 49
// points gives 0, 16, 32, 48. Multiplying before the integer division is what makes the last one
// land on gridsize - 1.
void InitialGuess(int r, std::vector<int>& Ext, int gridsize)
{
  Ext.assign(ix(r + 1), 0);
  for (int i = 0; i <= r; ++i) Ext[ix(i)] = i * (gridsize - 1) / r;
}

// Prepares the interpolation that ComputeA() evaluates: nodes x = cos(2 pi f) at the extremal
// points, barycentric weights ad, and values y that miss the target by the same weighted amount
// with alternating sign.
void CalcParms(int r, const std::vector<int>& Ext, const Vec& Grid, const Vec& D, const Vec& W, Vec& ad, Vec& x, Vec& y)
{
  ad.assign(ix(r + 1), 0.0);
  x.assign(ix(r + 1), 0.0);
  y.assign(ix(r + 1), 0.0);
  for (int i = 0; i <= r; ++i) x[ix(i)] = std::cos(2 * pi * Grid[ix(Ext[ix(i)])]);
  const int ld = (r - 1) / 15 + 1;
  for (int i = 0; i <= r; ++i) {
    double denom = 1;
    const double xi = x[ix(i)];
    // The factors are taken in strides, which mixes near and far nodes so that the running product
    // is less likely to overflow or vanish. For r = 34, ld is 3 and the order is 0, 3, 6, ...,
    // then 1, 4, ..., then 2, 5, ...
    for (int j = 0; j < ld; ++j)
      for (int k = j; k <= r; k += ld)
        if (k != i) denom *= 2.0 * (xi - x[ix(k)]);
    if (std::fabs(denom) < 0.00001) denom = 0.00001;
    ad[ix(i)] = 1 / denom;
  }
  double numer = 0, den = 0, sign = 1;
  for (int i = 0; i <= r; ++i) {
    numer += ad[ix(i)] * D[ix(Ext[ix(i)])];
    den += sign * ad[ix(i)] / W[ix(Ext[ix(i)])];
    sign = -sign;
  }
  const double delta = numer / den;
  sign = 1;
  for (int i = 0; i <= r; ++i) {
    // With delta = 0.02 a point of weight 5 is off target by 0.004 and one of weight 1 by 0.02.
    y[ix(i)] = D[ix(Ext[ix(i)])] - sign * delta / W[ix(Ext[ix(i)])];
    sign = -sign;
  }
}

double ComputeA(double freq, int r, const Vec& ad, const Vec& x, const Vec& y)
{
  double numer = 0, denom = 0;
  const double xc = std::cos(2 * pi * freq);
  for (int i = 0; i <= r; ++i) {
    double c = xc - x[ix(i)];
    // On a node the quotient below would divide by zero, and the value there is known.
    if (std::fabs(c) < 1.0e-7) return y[ix(i)];
    c = ad[ix(i)] / c;
    denom += c;
    numer += c * y[ix(i)];
  }
  return numer / denom;
}

void CalcError(int r, const Vec& ad, const Vec& x, const Vec& y, int gridsize, const Vec& Grid, const Vec& D, const Vec& W, Vec& E)
{
  E.assign(ix(gridsize), 0.0);
  for (int i = 0; i < gridsize; ++i) E[ix(i)] = W[ix(i)] * (D[ix(i)] - ComputeA(Grid[ix(i)], r, ad, x, y));
}

// Replaces Ext with the peaks of the error curve: positive maxima and negative minima, in grid
// order. Surplus peaks are dropped one at a time until r + 1 remain, with preference for keeping
// signs alternating and errors large.
void Search(int r, std::vector<int>& Ext, int gridsize, const Vec& E)
{
  std::vector<int> found;
  const std::size_t cap = ix(2 * r + 1);
  auto add = [&](int i) {
    if (found.size() < cap) found.push_back(i);
  };
  if (gridsize >= 2 && ((E[0] > 0 && E[0] > E[1]) || (E[0] < 0 && E[0] < E[1]))) add(0);
  // The left comparison admits equality and the right one does not, so a flat top counts once, at
  // its last point.
  for (int i = 1; i < gridsize - 1; ++i)
    if ((E[ix(i)] >= E[ix(i - 1)] && E[ix(i)] > E[ix(i + 1)] && E[ix(i)] > 0) ||
        (E[ix(i)] <= E[ix(i - 1)] && E[ix(i)] < E[ix(i + 1)] && E[ix(i)] < 0))
      add(i);
  const int j = gridsize - 1;
  if (j >= 1 && ((E[ix(j)] > 0 && E[ix(j)] > E[ix(j - 1)]) || (E[ix(j)] < 0 && E[ix(j)] < E[ix(j - 1)]))) add(j);
  int k = static_cast<int>(found.size());
  while (k > r + 1) {
    const int extra = k - (r + 1);
    bool up = E[ix(found[0])] > 0;
    int l = 0;
    bool alt = true;
    // Walks along while the signs alternate, with l at the smallest error so far, and stops at the
    // first two neighbours of one sign. Errors 0.5, -0.4, -0.6 stop at the third, and -0.4 is
    // dropped.
    for (int jj = 1; jj < k; ++jj) {
      const double ej = E[ix(found[ix(jj)])];
      if (std::fabs(ej) < std::fabs(E[ix(found[ix(l)])])) l = jj;
      if (up && ej < 0)
        up = false;
      else if (!up && ej > 0)
        up = true;
      else {
        alt = false;
        break;
      }
    }
    // With one peak too many and perfect alternation, removing an inner one would put two equal
    // signs side by side, so the smaller of the two ends goes.
    if (alt && extra == 1) {
      if (std::fabs(E[ix(found[ix(k - 1)])]) < std::fabs(E[ix(found[0])]))
        l = k - 1;
      else
        l = 0;
    }
    found.erase(found.begin() + l);
    --k;
  }
  Ext.assign(ix(r + 1), 0);
  for (int i = 0; i <= r && i < k; ++i) Ext[ix(i)] = found[ix(i)];
}

void FreqSample(int N, const Vec& A, Vec& h, int /*symmetry*/)
{
  h.assign(ix(N), 0.0);
  const double M = (N - 1.0) / 2.0;
  // N = 67 sums k = 1 to 33. N = 66 stops at 32, because the sample at k = 33, frequency 0.5, is
  // zero for an even symmetric filter.
  const int K = N % 2 ? static_cast<int>(M) : N / 2 - 1;
  for (int n = 0; n < N; ++n) {
    double val = A[0];
    const double x = 2 * pi * (n - M) / N;
    for (int k = 1; k <= K; ++k) val += 2.0 * A[ix(k)] * std::cos(x * k);
    h[ix(n)] = val / N;
  }
}

int bandpoints(int N, double width)
{
  const int r = N / 2 + (N % 2);
  return static_cast<int>(32.0 * r * width + 0.5);
}

bool remez(Vec& h, int N, int numband, const Vec& bands, const Vec& des, const Vec& weight, int type)
{
  const int r = N / 2 + (N % 2);
  int gridsize = 0;
  for (int b = 0; b < numband; ++b) gridsize += static_cast<int>(32.0 * r * (bands[ix(2 * b + 1)] - bands[ix(2 * b)]) + 0.5);
  Vec Grid, D, W, E, ad, x, y;
  std::vector<int> Ext;
  CreateDenseGrid(r, N, numband, bands, des, weight, gridsize, Grid, D, W, type);
  InitialGuess(r, Ext, gridsize);
  // An even number of taps forces a factor cos(pi f) into the amplitude. It is divided out of the
  // target and multiplied into the weight, so the weighted error keeps its meaning while the
  // remaining factor is fitted.
  if (N % 2 == 0)
    for (int i = 0; i < gridsize; ++i) {
      const double c = std::cos(pi * Grid[ix(i)]);
      D[ix(i)] /= c;
      W[ix(i)] *= c;
    }
  bool failed = true;
  for (int iter = 0; iter < 80; ++iter) {
    CalcParms(r, Ext, Grid, D, W, ad, x, y);
    CalcError(r, ad, x, y, gridsize, Grid, D, W, E);
    Search(r, Ext, gridsize, E);
    double lo = std::fabs(E[ix(Ext[0])]), hi = lo;
    for (int i = 1; i <= r; ++i) {
      const double v = std::fabs(E[ix(Ext[ix(i)])]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Level means that the smallest and largest peak differ by less than 0.01 % of the largest.
    if ((hi - lo) / hi < 0.0001) {
      failed = false;
      break;
    }
  }
  // Search() has moved Ext since the last fit, so the fit is renewed. This also happens after a
  // failed run, which still yields taps.
  CalcParms(r, Ext, Grid, D, W, ad, x, y);
  Vec A(ix(N / 2 + 1), 0.0);
  for (int i = 0; i <= N / 2; ++i) {
    const double c = N % 2 ? 1.0 : std::cos(pi * i / N);
    A[ix(i)] = ComputeA(static_cast<double>(i) / N, r, ad, x, y) * c;
  }
  FreqSample(N, A, h, type);
  return failed;
}

// Pads the taps with zeros before the transform to get a finely spaced curve: 67 taps give a =
// 128, L = 4096 and 2048 gains. The last lies at 2047 / 4096, just short of 0.5.
TarrayD response(const Vec& h, int& specN)
{
  const int tapn = static_cast<int>(h.size());
  int a = 2;
  while (a < tapn) a *= 2;
  const int L = 32 * a;
  specN = L / 2;
  std::vector<double> z(ix(2 * L), 0.0);
  for (int n = 0; n < tapn; ++n) z[ix(2 * n)] = h[ix(n)];
  fftcomplex(z.data(), L, true);
  TarrayD hspec = newvector(specN);
  for (int i = 1; i <= specN; ++i) hspec[ix(i)] = 2.0 * L * std::hypot(z[ix(2 * (i - 1))], z[ix(2 * (i - 1) + 1)]);
  return hspec;
}

Design computeFilter(Type type, int tapn, double startfreq, double endfreq, double transition)
{
  Design d;
  Vec bands, des, weight;
  switch (type) {
  case Type::Lowpass:
    startfreq = 0;
    if (endfreq <= 0) endfreq = 0.01;
    // Leaves the stop band at least 0.002 wide: a transition of 0.02 limits the edge to 0.478.
    if (endfreq >= 0.498 - transition) endfreq = 0.498 - transition;
    bands = {0, endfreq, endfreq + transition, 0.5};
    des = {1, 0};
    // The levelled error is the weighted one, so weight 5 makes the stop band ripple a fifth of
    // the pass band's.
    weight = {1, 5};
    break;
  case Type::Highpass:
    endfreq = 0.5;
    if (startfreq <= 0) startfreq = 0.01;
    if (startfreq >= 0.498 - transition) startfreq = 0.498 - transition;
    bands = {0, startfreq, startfreq + transition, 0.5};
    des = {0, 1};
    weight = {5, 1};
    break;
  case Type::Bandpass:
  case Type::Bandstop:
    // With a transition of 0.02, edges 0 and 0.1 become 0.022 and 0.1, and the bands 0 to 0.002,
    // 0.022 to 0.1 and 0.12 to 0.5.
    if (startfreq - transition < 0.002) startfreq = transition + 0.002;
    if (endfreq + transition > 0.498) endfreq = 0.498 - transition;
    if (startfreq >= endfreq) endfreq = startfreq + (type == Type::Bandpass ? 0.01 : 0.002);
    bands = {0, startfreq - transition, startfreq, endfreq, endfreq + transition, 0.5};
    if (type == Type::Bandpass) {
      des = {0, 1, 0};
      weight = {5, 1, 5};
    } else {
      des = {1, 0, 1};
      weight = {1, 5, 1};
    }
    break;
  }
  // Stored before the band check, so the caller gets the corrected edges even when the design is
  // refused.
  d.startfreq = startfreq;
  d.endfreq = endfreq;
  const int numband = static_cast<int>(des.size());
  // Every band needs a grid point, and a band whose edges cross (an edge pushed beyond the
  // Nyquist frequency) has none to give.
  for (int b = 0; b < numband; ++b)
    if (bands[ix(2 * b + 1)] < bands[ix(2 * b)] || bandpoints(tapn, bands[ix(2 * b + 1)] - bands[ix(2 * b)]) < 1) {
      d.error = QStringLiteral("A band is too narrow for this order - widen it or raise the order");
      return d;
    }
  d.filterfailed = remez(d.h, tapn, numband, bands, des, weight, 1);
  d.hspec = response(d.h, d.specN);
  return d;
}

TarrayD decibels(const TarrayD& hspec, bool bottom)
{
  TarrayD db = hspec;
  double lowest = 0;
  bool any = false;
  for (int i = 1; i <= highindex(hspec); ++i) {
    const double g = hspec[ix(i)];
    db[ix(i)] = g > 0 ? 20 * std::log10(g) : std::nan("");
    if (g > 0) {
      lowest = any ? std::min(lowest, db[ix(i)]) : db[ix(i)];
      any = true;
    }
  }
  // Needs a pass of its own, as the lowest value is known only after the whole curve has been
  // read. Without a single positive gain it stays 0.
  if (bottom)
    for (int i = 1; i <= highindex(db); ++i)
      if (std::isnan(db[ix(i)])) db[ix(i)] = lowest;
  return db;
}

TarrayD filterData(const TarrayD& vec, const Vec& h)
{
  const int n = highindex(vec), tapn = static_cast<int>(h.size());
  TarrayD out = newvector(n);
  for (int i = 1; i <= n; ++i) {
    double s = 0;
    for (int j = 0; j < tapn; ++j) {
      // The shift by tapn / 2 undoes the filter's delay: with 67 taps, j = 33 meets vec[i] itself.
      // At i = 1 just the taps 0 to 33 find values, so the ends of the output rest on part of the
      // filter.
      const int k = i + tapn / 2 - j;
      if (k >= 1 && k <= n) s += h[ix(j)] * vec[ix(k)];
    }
    out[ix(i)] = s;
  }
  return out;
}

} // namespace fir
