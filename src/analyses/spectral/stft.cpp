/*
 * Computes a spectrogram with one spectrum per sample, and turns it into an image and a table.
 * compute() cuts the w values around each sample, weights or tapers them and takes the powers of
 * 2w frequency bins. Each spectrum raises the block maxima of the image and the overall maximum,
 * while the table keeps just the first sample of each block. columnsplot and fillgrid work from
 * the finished Result alone. The series has to pass prepare first, since the image divides by the
 * overall maximum.
 */
#include "analyses/spectral/stft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyses/spectral/wavelet.h"
#include "graphics/grmatrix.h"
#include "numerics/fft.h"
#include "numerics/hooks.h"
#include "numerics/multitaper.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace stftwin {

namespace {
// Converting each factor before multiplying keeps products such as columns times bins out of int
// arithmetic.
std::size_t at(long long i) { return static_cast<std::size_t>(i); }
} // namespace

bool prepare(std::vector<double>& values, TarrayD& vec, QString& error) { return wavelet::prepare(values, vec, error); }

// The cosine windows run over a full period, from a = 0 at j = 1 to 2 pi at j = w, so Hanning is 0
// and Hamming 0.08 at both ends. Welch peaks at j = h + 1: for w = 32 it is 0 at j = 1, 1 at j =
// 17 and about 0.12 at j = 32. Other items weigh every point 1.
double windowweight(int item, int j, int w)
{
  const double c = 2 * std::numbers::pi / (w - 1);
  const int h = w / 2;
  const double a = (j - 1) * c;
  switch (item) {
  case 1: {
    const double d = static_cast<double>(j - h - 1) / h;
    return 1 - d * d;
  }
  case 2: return 0.5 - 0.5 * std::cos(a);
  case 3: return 0.54 - 0.46 * std::cos(a);
  case 4: return 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
  default: return 1;
  }
}

bool compute(const TarrayD& vec, int item, int winsize, Result& r, QString& error,
             const std::function<bool(double)>& keepgoing, long long tablecells, long long imagelimit)
{
  // The transform is 4w long, so the 2w bins lie 1 / (4w) apart and stop just below 0.5 cycles per
  // sample.
  const int n = highindex(vec), w = winsize, h = w / 2, nbins = 2 * w;
  if (n < w) {
    error = QStringLiteral("Window size must be <= N");
    return false;
  }
  const bool taper = item >= 5;
  const int k = item - 2; // tapers for items 5..7
  TarrayD lambda, tapers, tapsum, spec, dof, F;
  if (taper) {
    lambda = newvector(k);
    tapers.assign(at(k) * at(w) + 1, 0.0);
    tapsum.assign(at(k), 0.0);
    MessageCollector collector;
    if (!dpsstapers(w, k, lambda, 3.0, tapers, tapsum)) {
      error = collector.messages().empty() ? QStringLiteral("The tapers could not be computed")
                                           : QString::fromStdString(collector.messages().front());
      return false;
    }
    spec = newvector(nbins + 1);
    dof = newvector(nbins + 1);
    F = newvector(nbins + 1);
  }
  // Results are gathered here and moved to r at the very end, so a stop or a refusal leaves the
  // caller's r as it was.
  Result out;
  out.npoints = n;
  out.winsize = w;
  out.nbins = nbins;
  out.item = item;
  // Both divisions round up, so the columns fit the cell limit and a short last block still gets
  // its column. With n = 1000000, w = 1024 and 2^26 cells, 32768 columns are allowed, giving
  // stride 31 and 32259 columns.
  auto blocks = [&](long long cells, int& stride, int& cols) {
    const long long maxcols = std::max<long long>(1, cells / nbins);
    stride = static_cast<int>((n + maxcols - 1) / maxcols);
    cols = (n + stride - 1) / stride;
  };
  blocks(tablecells, out.stride, out.ncols);
  blocks(imagelimit, out.imagestride, out.imagecols);
  // The table's powers (up to half a gigabyte) grow as the samples are done: their pages are
  // first touched there, between stop checks.
  auto power = std::make_shared<std::vector<double>>();
  // Exactly ncols spectra are appended below, so this reservation spares the large vector any
  // reallocation.
  power->reserve(at(out.ncols) * at(nbins));
  out.blockmax.assign(at(out.imagecols) * at(nbins), 0.0);

  std::vector<double> weight(at(w) + 1);
  for (int j = 1; j <= w; ++j) weight[at(j)] = windowweight(item, j, w);
  std::vector<double> work(at(8) * at(w)), seg(at(w)), p(at(nbins));
  for (int i = 1; i <= n; ++i) {
    // A multitaper spectrum of a long window takes milliseconds: asked at every sample.
    if (keepgoing && !keepgoing(static_cast<double>(i - 1) / n)) return false;
    if (taper) {
      for (int j = 0; j < w; ++j) {
        // Covers the same samples as the other branch, i - h + 1 to i + h. For w = 32 and i = 1
        // that is -14 to 17, and the 15 positions before the series count as zero.
        const int t = i - h + 1 + j;
        seg[at(j)] = t >= 1 && t <= n ? vec[at(t)] : 0;
      }
      multitaperspectrum(seg.data(), w, 2, k, 1, 1.0, spec, dof, F, lambda, tapers, tapsum, 4 * w);
      for (int b = 0; b < nbins - 1; ++b) p[at(b)] = spec[at(b) + 1];
      p[at(nbins) - 1] = 0;
    } else {
      // The transform overwrites work, so it is cleared for each sample; the imaginary parts and
      // the 3w padding points must be zero again.
      std::fill(work.begin(), work.end(), 0.0);
      for (int j = 1; j <= w; ++j) {
        const int t = i - h + j;
        if (t >= 1 && t <= n) work[2 * at(j - 1)] = vec[at(t)] * weight[at(j)];
      }
      fftcomplex(work.data(), 4 * w, true);
      for (int b = 0; b < nbins; ++b) p[at(b)] = work[2 * at(b)] * work[2 * at(b)] + work[2 * at(b) + 1] * work[2 * at(b) + 1];
    }
    // Every sample enters the image maxima and pmax, including those the table leaves out, so a
    // short burst stays visible in a thinned series.
    double* mx = out.blockmax.data() + at((i - 1) / out.imagestride) * at(nbins);
    for (int b = 0; b < nbins; ++b) {
      mx[b] = std::max(mx[b], p[at(b)]);
      out.pmax = std::max(out.pmax, p[at(b)]);
    }
    if ((i - 1) % out.stride == 0) power->insert(power->end(), p.begin(), p.end());
  }
  out.power = std::move(power);
  r = std::move(out);
  return true;
}

void columnsplot(grcontextP grc, const Result& r)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("i");
  grc->ylabeltext = QStringLiteral("Frequency");
  grc->negativey = false;
  const int nb = r.nbins, nc = r.imagecols;
  TarrayDD G = newmatrix(nb, nc);
  // pmax is positive: prepare refuses a series with nothing left after detrending.
  double lo = 0, hi = -8;
  for (int c = 0; c < nc; ++c)
    for (int b = 0; b < nb; ++b) {
      double ratio = r.blockmax[at(c) * at(nb) + at(b)] / r.pmax;
      // A zero power has no logarithm. The substitute ends at the floor of -8, which stands for
      // 1/256 of the maximum; a ratio of 0.25 gives -2.
      if (!(ratio > 0)) ratio = 1e-10;
      const double v = std::max(-8.0, std::log2(ratio));
      // Matrix rows and columns count from 1, and the rows are reversed: bin 0 goes to the last
      // row, the highest bin to row 1.
      G[at(nb - b)][at(c) + 1] = v;
      if (c == 0 && b == 0) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  graddmatrix(grc, G, 0, 0, r.npoints, 0.5, 0, grmatrixnoclip, true);
  grc->xscalestart = 0;
  grc->xscaleend = r.npoints;
  grc->yscalestart = 0;
  grc->yscaleend = 0.5;
  grsetscale(grc);
}

void fillgrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  const int nb = r.nbins, nc = r.ncols;
  grid.setSize(0, 0);
  grid.setSize(nb + 1, nc + 1);
  grid.setCell(0, 0, QStringLiteral("Frequency"));
  // The heading is the sample number the column was taken from: with stride 31 the columns read 1,
  // 32, 63.
  for (int c = 0; c < nc; ++c) grid.setCell(0, c + 1, QString::number(static_cast<long long>(c) * r.stride + 1));
  for (int b = 0; b < nb; ++b) grid.setCell(b + 1, 0, QString::fromStdString(formatresult(binfrequency(b, r.winsize), 5)));
  // The table reads the powers where they are: a bin's row steps by 1, a sample's column by nbins.
  grid.setNumbers(1, 1, nb, nc, r.power, 1, at(nb), 5);
}

QString thinnote(const Result& r)
{
  if (!r.thinned()) return {};
  return QStringLiteral("The table shows one sample in %1, the first of each block of %1: all %2 samples by %3 "
                        "frequencies would not fit in it")
      .arg(r.stride)
      .arg(r.npoints)
      .arg(r.nbins);
}

} // namespace stftwin
