#pragma once
// The short-time Fourier transform window's computation: for every sample of an evenly spaced,
// detrended series, the power spectrum of the w samples around it (hop 1, zeros beyond the ends)
// with one of five data windows or the adaptive multitaper spectrum, as an image of time against
// frequency and a table.
//
// A long series would need npoints x 2w powers (16 GB for a million values and w = 1024), so the
// table keeps at most `maxcells` of them: beyond that the times fall into blocks of `stride`
// samples and the table shows each block's first sample, and says so. The image needs no more
// columns than a screen has: it shows the largest power of each of at most `imagecells` / (2w)
// blocks of `imagestride` samples.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace stftwin {

inline constexpr int windowsizes[] = {32, 64, 128, 256, 512, 1024};
inline constexpr long long maxcells = 1LL << 26;   // 512 MB of powers
inline constexpr long long imagecells = 1LL << 22;

// The column's span (missing cells kept, then filled) into vec[1..n], detrended on the position;
// false with the refusal message for fewer than 32 values, no values, or a straight line.
bool prepare(std::vector<double>& values, TarrayD& vec, QString& error);

// Weight of point j = 1..w of data window item 0..4.
double windowweight(int item, int j, int w);

struct Result {
  int npoints = 0, winsize = 0, nbins = 0, item = 0;
  int stride = 1, ncols = 0;            // samples per table column, table columns
  int imagestride = 1, imagecols = 0;   // samples per image column, image columns
  // [c * nbins + b]: the spectrum of sample c * stride + 1, c = 0..ncols-1; shared with the table.
  std::shared_ptr<const std::vector<double>> power;
  std::vector<double> blockmax;         // [c * nbins + b]: the largest power of bin b in image column c
  double pmax = 0;
  double at(int c, int b) const { return (*power)[static_cast<std::size_t>(c) * static_cast<std::size_t>(nbins) + static_cast<std::size_t>(b)]; }
  bool thinned() const { return stride > 1; }
};

// Frequency of bin b, in cycles per sample.
inline double binfrequency(int b, int winsize) { return b / (4.0 * winsize); }

// item 0..4 data windows, 5..7 multitaper with 3..5 tapers. keepgoing(fraction done) is asked at
// every sample; false stops (false returned, no message). false with the message when the
// series is shorter than the window or a taper failed; r is then untouched. The two cell limits
// are the table's and the image's.
bool compute(const TarrayD& vec, int item, int winsize, Result& r, QString& error,
             const std::function<bool(double)>& keepgoing = {}, long long tablecells = maxcells,
             long long imagelimit = imagecells);

// The sentence above a thinned table; empty when every sample has its column.
QString thinnote(const Result& r);

void columnsplot(grcontextP grc, const Result& r);
void fillgrid(CellGrid& grid, const Result& r);

} // namespace stftwin
