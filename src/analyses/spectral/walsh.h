#pragma once
// The Walsh power spectrum of a binary series: the Walsh transform in sequency order, with each
// pair of sine-like and cosine-like coefficients combined into one power per sequency.

#include <QString>
#include <cstdint>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace walshwin {

// The Walsh function of sequency index w at the position Q in [0, 1): true for +1, false for -1.
bool walsh(std::uint32_t w, double Q);

// The unnormalised Walsh transform in sequency order: y[i+1] = sum over j of x[j+1] times the
// Walsh function i at j/n, i = 0..n-1. n must be a power of two; computed by the fast
// Walsh-Hadamard transform (n log n) with the rows put into sequency order.
void WT(const std::vector<std::int32_t>& x, TarrayD& y, int n);

struct Result {
  int n = 0, N = 0, m = 0;
  TarrayD xaxis, sequency; // 1..m+1
  double peakf = 0, peakpow = -1;
};

// false with the refusal message when fewer than four values are given.
bool compute(const std::vector<double>& vec, Result& r, QString& error);

void columnsplot(grcontextP grc, const Result& r);
void filltable(CellGrid& grid, const Result& r);

} // namespace walshwin
