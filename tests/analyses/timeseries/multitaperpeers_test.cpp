// The adaptive multitaper spectra of the Multitaper window and of the short-time Fourier
// window's multitaper items, their degrees of freedom and the harmonic F statistic, against
// nitime (tests/fixtures/timeseries/multitaper_peer.py). Thomson's adaptive weighting is the
// same; the conventions that differ are tested as such:
// - the spectrum is nitime's two-sided one divided by n (the transform is scaled by 1/n and the
//   tapers to a sum of squares of n);
// - the concentration values are the larger of two asymptotic formulas, not the exact
//   eigenvalues, and the broadband variance of the weights is the series' mean square, not
//   nitime's eigenvalue-weighted tapered power: the fixture gives nitime's weighting with these
//   too, which the program follows to its stopping rule (an iteration that changes the estimate
//   by less than 3e-4 of it); as nitime stands the two differ at frequencies of little power
//   (by up to 40 % in a short segment of 5 tapers), hardly where the power is high;
// - the degrees of freedom are nitime's 2 sum d_k^2 divided by the first taper's d_0^2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/spectral/multitaperwin.h"
#include "analyses/spectral/stft.h"

#include "timeseries/multitaper.inc"

namespace {

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD out(1, 0.0);
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

// ours against the peer's spectrum: within `tolerance` of each value, and within 3 % of nitime
// as it stands wherever its power exceeds a tenth of its peak.
void expectspectrum(const std::vector<double>& ours, const std::vector<double>& program, const std::vector<double>& nitime)
{
  ASSERT_EQ(ours.size(), program.size());
  const double top = *std::max_element(nitime.begin(), nitime.end());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_NEAR(ours[i], program[i], 1e-3 * program[i]) << i;
    if (nitime[i] > 0.1 * top) {
      EXPECT_NEAR(ours[i], nitime[i], 0.03 * nitime[i]) << i;
    }
  }
}

TEST(MultitaperPeers, WindowSpectrumDegreesOfFreedomAndFAgreeWithNitime)
{
  const int n = static_cast<int>(kMtSeries.size());
  for (const MultitaperCase& c : kMtCases) {
    SCOPED_TRACE(testing::Message() << c.K << " tapers");
    multitaperwin::Result r;
    QString error;
    ASSERT_TRUE(multitaperwin::compute(onebased(kMtSeries), c.K, r, error)) << error.toStdString();
    ASSERT_EQ(highindex(r.spec), static_cast<int>(c.program.size()));
    std::vector<double> spectrum;
    for (std::size_t i = 0; i < c.program.size(); ++i) {
      spectrum.push_back(r.spec[i + 1] * n);
      EXPECT_NEAR(r.dof[i + 1], c.nu[i] / (c.w0[i] * c.w0[i]), 1e-4 * c.nu[i]) << i;
      // nitime sets F to 1 at frequency 0.
      if (i > 0) {
        EXPECT_NEAR(r.Fvalues[i + 1], c.F[i], 1e-9 * std::max(c.F[i], 1.0)) << i;
      }
    }
    expectspectrum(spectrum, c.program, c.nitime);
  }
}

TEST(MultitaperPeers, ShortTimeMultitaperColumnsAgreeWithNitime)
{
  const int w = 32;
  for (int K = 3; K <= 5; ++K) {
    stftwin::Result r;
    QString error;
    ASSERT_TRUE(stftwin::compute(onebased(kStftSeries), K + 2, w, r, error)) << error.toStdString();
    ASSERT_EQ(r.nbins, 2 * w);
    int compared = 0;
    for (const StftCase& c : kStftCases) {
      if (c.K != K) continue;
      SCOPED_TRACE(testing::Message() << K << " tapers, sample " << c.sample);
      std::vector<double> column;
      for (int b = 0; b < 2 * w - 1; ++b) column.push_back(r.at(c.sample - 1, b) * w);
      expectspectrum(column, c.program, c.nitime);
      EXPECT_EQ(r.at(c.sample - 1, 2 * w - 1), 0); // the Nyquist bin is left empty
      ++compared;
    }
    EXPECT_EQ(compared, 4);
  }
}

} // namespace
