/*
 * Turns a series into Walsh power by sequency and shows it as a graph and a table. compute maps
 * the values to signed integers, pads them with zeros to a power of two, runs WT and folds its
 * coefficients into a Result. columnsplot and filltable only read that Result, so compute must
 * have succeeded first. walsh evaluates one function at a single point and takes no part in that
 * path.
 */
#include "analyses/spectral/walsh.h"

#include <cmath>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "workbench/cellgrid.h"

namespace walshwin {

namespace {
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }
} // namespace

bool walsh(std::uint32_t w, double Q)
{
  // Wide counters: a 16-bit power of two never passes an index above 32768.
  std::uint64_t b = 1;
  int c = 1;
  while (b < w) {
    b *= 2;
    ++c;
  }
  bool result = true;
  std::uint32_t prev = w & 1u;
  std::uint32_t r = w >> 1;
  for (int k = 1; k <= c; ++k) {
    // Neighbouring bits of w that differ select the k-th binary digit of Q, and a digit of 1 flips
    // the sign. For w = 1, Q = 0.5 gives x = 1 and false, while Q = 0.25 gives x = 0.5 and true.
    if ((r & 1u) != prev) {
      const double x = Q * std::ldexp(1.0, k);
      if (x - 2 * std::trunc(x / 2) >= 1) result = !result;
    }
    prev = r & 1u;
    r >>= 1;
  }
  return result;
}

void WT(const std::vector<std::int32_t>& x, TarrayD& y, int n)
{
  // Doubles hold sums of many 32-bit values that would overflow an integer.
  std::vector<double> h(at(n));
  for (int j = 0; j < n; ++j) h[at(j)] = x[at(j) + 1];
  for (int len = 1; len < n; len *= 2)
    for (int i = 0; i < n; i += 2 * len)
      for (int j = i; j < i + len; ++j) {
        const double a = h[at(j)], b = h[at(j + len)];
        h[at(j)] = a + b;
        h[at(j + len)] = a - b;
      }
  // Sequency i is the Hadamard row whose bits are those of i's Gray code reversed.
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  y.assign(at(n) + 1, 0.0);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
    // With n = 8, i = 1 has Gray code 001, reversed 100, so it reads h[4], the row with one sign
    // change.
    const std::uint32_t g = i ^ (i >> 1);
    std::uint32_t rev = 0;
    for (int k = 0; k < bits; ++k)
      if (g & (1u << k)) rev |= 1u << (bits - 1 - k);
    y[at(i) + 1] = h[rev];
  }
}

bool compute(const std::vector<double>& vec, Result& r, QString& error)
{
  const int n = static_cast<int>(vec.size());
  if (n < 4) {
    error = QStringLiteral("At least four values must be given");
    return false;
  }
  int N = 1;
  while (N < n) N *= 2;
  // Padding stays 0, which adds nothing to the sums, whereas data 0 and 1 become -1 and +1.
  std::vector<std::int32_t> x(at(N) + 1, 0);
  for (int i = 0; i < n; ++i) {
    // Outside the 32-bit range a value is clipped rather than wrapped.
    const double v = std::trunc(2 * vec[at(i)] - 1);
    x[at(i) + 1] = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(v);
  }
  TarrayD y;
  WT(x, y, N);
  for (int i = 1; i <= N; ++i) y[at(i)] /= N;
  const int m = N / 2;
  r = Result{};
  r.n = n;
  r.N = N;
  r.m = m;
  r.xaxis.assign(at(m) + 2, 0.0);
  r.sequency.assign(at(m) + 2, 0.0);
  r.sequency[1] = y[1] * y[1];
  for (int i = 1; i <= m - 1; ++i) {
    // Coefficients 2i and 2i + 1 share sequency i/N; the first and last have no partner. Five
    // values give N = 8, m = 4 and powers at 0, 1/8, 2/8, 3/8 and 0.5.
    r.sequency[at(i) + 1] = y[at(2 * i)] * y[at(2 * i)] + y[at(2 * i + 1)] * y[at(2 * i + 1)];
    r.xaxis[at(i) + 1] = static_cast<double>(i) / N;
  }
  r.sequency[at(m) + 1] = y[at(N)] * y[at(N)];
  r.xaxis[at(m) + 1] = 0.5;
  // The search skips zero sequency, the squared mean level. Starting at -1 lets even a zero power
  // register, and ties keep the lowest sequency.
  r.peakpow = -1;
  for (int k = 2; k <= m + 1; ++k)
    if (r.sequency[at(k)] > r.peakpow) {
      r.peakpow = r.sequency[at(k)];
      r.peakf = static_cast<double>(k - 1) / N;
    }
  return true;
}

void columnsplot(grcontextP grc, const Result& r)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Sequency");
  grc->ylabeltext = QStringLiteral("Power");
  grsetscale(grc);
  graddpolyline(grc, r.xaxis, r.sequency, 2, 0xFF0000FFu, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  grsetscale(grc);
}

void filltable(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  const int rows = r.m + 1;
  grid.setSize(0, 0);
  grid.setSize(rows + 1, 2);
  grid.setCell(0, 0, QStringLiteral("Sequency"));
  grid.setCell(0, 1, QStringLiteral("Power"));
  std::vector<double> values(at(rows) * 2);
  // Shifts the 1-based results into row-by-row pairs below the header.
  for (int i = 0; i < rows; ++i) {
    values[at(i) * 2] = r.xaxis[at(i) + 1];
    values[at(i) * 2 + 1] = r.sequency[at(i) + 1];
  }
  grid.setNumbers(1, 0, rows, 2, std::move(values), 5);
}

} // namespace walshwin
