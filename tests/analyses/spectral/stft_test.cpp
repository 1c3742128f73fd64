// The short-time spectra against numpy.fft, the data windows, the multitaper items, the refusals
// and the blocks that keep a long spectrogram small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "analyses/spectral/stft.h"
#include "numerics/fft.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "numerics/types.h"

#include "spectral/stft.inc"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

TarrayD prepared(std::vector<double> v)
{
  TarrayD vec;
  QString error;
  EXPECT_TRUE(stftwin::prepare(v, vec, error)) << error.toStdString();
  return vec;
}

TEST(Stft, SpectraOfEachWindowAgainstNumpyAndScipy)
{
  using namespace stftfixture;
  const TarrayD vec = prepared(std::vector<double>(std::begin(series), std::end(series)));
  struct Case {
    int item;
    const double (*expected)[64];
  };
  for (const Case& c : {Case{0, rectangle}, Case{1, welch}, Case{2, hanning}, Case{3, hamming}, Case{4, blackman}}) {
    stftwin::Result r;
    QString error;
    ASSERT_TRUE(stftwin::compute(vec, c.item, 32, r, error));
    EXPECT_EQ(r.nbins, 64);
    EXPECT_EQ(r.stride, 1);
    EXPECT_EQ(r.ncols, 40);
    for (int k = 0; k < 3; ++k) {
      const double* e = c.expected[k];
      const double scale = *std::max_element(e, e + 64);
      for (int b = 0; b < 64; ++b) EXPECT_NEAR(r.at(times[k] - 1, b), e[b], 1e-12 * scale) << c.item << " " << k << " " << b;
    }
  }
}

TEST(Stft, WindowWeights)
{
  for (int j : {1, 9, 32}) EXPECT_EQ(stftwin::windowweight(0, j, 32), 1.0);
  EXPECT_EQ(stftwin::windowweight(1, 17, 32), 1.0); // Welch's top at h + 1
  EXPECT_EQ(stftwin::windowweight(1, 1, 32), 0.0);
  EXPECT_NEAR(stftwin::windowweight(2, 1, 32), 0.0, 1e-15);
  EXPECT_NEAR(stftwin::windowweight(2, 32, 32), 0.0, 1e-15);
  EXPECT_NEAR(stftwin::windowweight(3, 1, 32), 0.08, 1e-15);
  EXPECT_NEAR(stftwin::windowweight(4, 1, 32), 6e-5, 1e-15);
}

TEST(Stft, MultitaperItemsLeaveTheTopBinEmpty)
{
  const TarrayD vec = prepared(std::vector<double>(std::begin(stftfixture::series), std::end(stftfixture::series)));
  for (int item : {5, 6, 7}) {
    stftwin::Result r;
    QString error;
    ASSERT_TRUE(stftwin::compute(vec, item, 32, r, error)) << error.toStdString();
    double total = 0;
    for (int c = 0; c < r.ncols; ++c) {
      EXPECT_EQ(r.at(c, 63), 0.0);
      for (int b = 0; b < 63; ++b) {
        EXPECT_GE(r.at(c, b), 0.0);
        total += r.at(c, b);
      }
    }
    EXPECT_GT(total, 0.0);
  }
}

TEST(Stft, Refusals)
{
  QString error;
  TarrayD vec;
  std::vector<double> shortseries(31, 1.0);
  EXPECT_FALSE(stftwin::prepare(shortseries, vec, error));
  EXPECT_EQ(error, "At least 32 values must be given");
  // A straight line leaves only rounding noise: refused, not a spectrogram of 0/0.
  std::vector<double> line(50);
  for (int i = 0; i < 50; ++i) line[at(i)] = 1e6 + 0.1 * i;
  EXPECT_FALSE(stftwin::prepare(line, vec, error));
  EXPECT_EQ(error, "The series is a straight line (no variation after detrending)");
  std::vector<double> constant(50, 3.0);
  EXPECT_FALSE(stftwin::prepare(constant, vec, error));

  std::vector<double> gaps(std::begin(stftfixture::series), std::end(stftfixture::series));
  gaps[5] = MISSING_VALUE;
  vec = prepared(gaps);
  EXPECT_FALSE(ismissing(vec[6]));
  stftwin::Result r;
  ASSERT_TRUE(stftwin::compute(vec, 0, 32, r, error));
  const double kept = r.pmax;
  EXPECT_FALSE(stftwin::compute(vec, 0, 64, r, error));
  EXPECT_EQ(error, "Window size must be <= N");
  EXPECT_EQ(r.winsize, 32);
  EXPECT_EQ(r.pmax, kept);
}

TEST(Stft, LongSeriesTableThinsOnlyBeyondItsLimit)
{
  const int n = 3000, w = 1024;
  std::vector<double> v(at(n));
  for (int i = 0; i < n; ++i) v[at(i)] = std::sin(0.3 * i) + 0.5 * std::sin(0.0021 * i * i);
  const TarrayD vec = prepared(v);
  stftwin::Result r;
  QString error;
  int calls = 0;
  ASSERT_TRUE(stftwin::compute(vec, 0, w, r, error, [&](double) { ++calls; return true; }));
  EXPECT_EQ(calls, n); // asked at every sample
  // 6 million powers fit the table: every sample keeps its column; the image has blocks of its own.
  EXPECT_EQ(r.stride, 1);
  EXPECT_EQ(r.ncols, n);
  EXPECT_TRUE(stftwin::thinnote(r).isEmpty());
  EXPECT_EQ(r.imagestride, 2);
  EXPECT_EQ(r.imagecols, 1500);
  double top = 0;
  for (int c = 0; c < r.imagecols; ++c)
    for (int b = 0; b < r.nbins; ++b) {
      const double m = r.blockmax[at(c) * at(r.nbins) + at(b)];
      EXPECT_EQ(m, std::max(r.at(2 * c, b), r.at(2 * c + 1, b)));
      top = std::max(top, m);
    }
  EXPECT_EQ(top, r.pmax);

  // A table limit of half the spectrogram: blocks of two samples, each shown by its first, and a
  // note that says so.
  stftwin::Result thin;
  ASSERT_TRUE(stftwin::compute(vec, 0, w, thin, error, {}, static_cast<long long>(n) * 2 * w / 2));
  EXPECT_EQ(thin.stride, 2);
  EXPECT_EQ(thin.ncols, 1500);
  EXPECT_FALSE(stftwin::thinnote(thin).isEmpty());
  // Column 700 holds the spectrum of sample 1401, worked out here directly.
  const int t0 = 1401, h = w / 2;
  std::vector<double> work(8 * at(w), 0.0);
  for (int j = 1; j <= w; ++j) work[2 * at(j - 1)] = vec[at(t0 - h + j)];
  fftcomplex(work.data(), 4 * w, true);
  for (int b : {0, 100, 2047}) {
    const double p = work[2 * at(b)] * work[2 * at(b)] + work[2 * at(b) + 1] * work[2 * at(b) + 1];
    EXPECT_NEAR(thin.at(700, b), p, 1e-12 * thin.pmax);
    EXPECT_EQ(thin.at(700, b), r.at(1400, b));
  }
}

TEST(Stft, TableOfAHundredThousandSamplesIsWholeAndLabelledByFrequency)
{
  // The smallest window over 100,000 values: 6.4 million cells, all in the table.
  numberSettings().decimalSeparator = '.';
  const int n = 100000, w = 32;
  std::vector<double> v(at(n));
  for (int i = 0; i < n; ++i) v[at(i)] = std::sin(0.05 * i) + 0.3 * std::cos(1.7 * i);
  const TarrayD vec = prepared(v);
  stftwin::Result r;
  QString error;
  ASSERT_TRUE(stftwin::compute(vec, 2, w, r, error));
  EXPECT_EQ(r.stride, 1);
  EXPECT_EQ(r.ncols, n);
  CellGrid grid;
  stftwin::fillgrid(grid, r);
  ASSERT_EQ(grid.rows(), 65);
  ASSERT_EQ(grid.cols(), n + 1);
  EXPECT_EQ(grid.cell(0, n), QString::number(n));
  // Bin b lies at b / (4w) cycles per sample: the top bin at 63/128, not 0.5.
  EXPECT_EQ(grid.cell(1, 0), "0");
  EXPECT_EQ(grid.cell(2, 0), QString::fromStdString(formatgeneral(1.0 / 128, 5)));
  EXPECT_EQ(grid.cell(64, 0), "0.49219");
  for (int t : {1, 54321, n})
    for (int b : {0, 7, 63})
      EXPECT_EQ(grid.cell(b + 1, t), QString::fromStdString(formatgeneral(r.at(t - 1, b), 5))) << t << " " << b;
}

} // namespace
