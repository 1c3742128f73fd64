// FIR design by the Remez exchange against scipy.signal.remez and freqz, the window's band
// corrections, and the centred convolution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/filter.h"
#include "numerics/types.h"

#include "timeseries/filter.inc"

namespace {

// Compares the designed taps and their frequency response with reference values. A true return
// from remez means that the design failed.
TEST(Remez, TapsAndGainAgreeWithScipy)
{
  for (const RemezPeerCase& c : remezPeerCases) {
    SCOPED_TRACE(testing::Message() << "N " << c.N);
    fir::Vec h;
    const bool failed = fir::remez(h, c.N, static_cast<int>(c.des.size()), c.bands, c.des, c.weight, 1);
    EXPECT_FALSE(failed);
    ASSERT_EQ(static_cast<int>(h.size()), c.N);
    for (int n = 0; n < c.N; ++n) {
      EXPECT_NEAR(h[static_cast<std::size_t>(n)], c.taps[static_cast<std::size_t>(n)], 1e-6) << n;
      // The taps mirror around the middle, tap n equalling tap N - 1 - n, which gives the filter
      // its linear phase.
      EXPECT_DOUBLE_EQ(h[static_cast<std::size_t>(n)], h[static_cast<std::size_t>(c.N - 1 - n)]);
    }
    int specN = 0;
    const TarrayD g = fir::response(h, specN);
    // The reference keeps every 16th point of the response, rounded up: 2048 points leave 128. The
    // response is 1-based, so reference k is compared with point 1 + 16 * k.
    ASSERT_EQ(static_cast<int>(c.gain.size()), (specN + 15) / 16);
    for (std::size_t k = 0; k < c.gain.size(); ++k) EXPECT_NEAR(g[1 + 16 * k], c.gain[k], 1e-5) << k;
  }
}

TEST(Remez, GridAndResponseSizes)
{
  // The default lowpass of 67 taps: 109 + 413 grid points.
  EXPECT_EQ(fir::bandpoints(67, 0.1), 109);
  // Both counts agree with 16 * 34 * 2 * width rounded to the nearest integer, 34 being the
  // distinct taps of a symmetric filter of 67: 108.8 gives 109 and 413.44 gives 413.
  EXPECT_EQ(fir::bandpoints(67, 0.38), 413);
  int specN = 0;
  fir::response(fir::Vec(67, 0.01), specN);
  // The response length depends on the number of taps: 2048 points for 67 taps, 128 for 5.
  EXPECT_EQ(specN, 2048);
  fir::response(fir::Vec(5, 0.2), specN);
  EXPECT_EQ(specN, 128);
}

TEST(Remez, BandCorrectionsAndRefusal)
{
  using fir::Type;
  // Edges are moved to leave room for the transition t = 0.02. A lowpass starts at 0 and ends at
  // most at 0.5 - 1.1 * t = 0.478; an end of 0 becomes t / 2 = 0.01. A bandpass from 0 starts at
  // 1.1 * t = 0.022. Reversed edges keep the start and put the end t / 2 above it for a bandpass,
  // t / 10 for a bandstop.
  const struct {
    Type type;
    int taps;
    double from, to, trans, wantfrom, wantto;
  } cases[] = {
      {Type::Lowpass, 67, 0.2, 0.49, 0.02, 0, 0.478},
      {Type::Lowpass, 67, 0, 0, 0.02, 0, 0.01},
      {Type::Highpass, 67, 0, 0.1, 0.02, 0.01, 0.5},
      {Type::Bandpass, 67, 0, 0.2, 0.02, 0.022, 0.2},
      {Type::Bandpass, 67, 0.3, 0.2, 0.02, 0.3, 0.31},
      {Type::Bandstop, 67, 0.3, 0.2, 0.02, 0.3, 0.302},
  };
  for (const auto& c : cases) {
    const fir::Design d = fir::computeFilter(c.type, c.taps, c.from, c.to, c.trans);
    EXPECT_TRUE(d.error.isEmpty());
    EXPECT_NEAR(d.startfreq, c.wantfrom, 1e-12);
    EXPECT_NEAR(d.endfreq, c.wantto, 1e-12);
    EXPECT_EQ(static_cast<int>(d.h.size()), c.taps);
  }
  // A bandpass of 5 taps at the smallest transition: its lowest stopband (0.002 wide) has no
  // grid point, so nothing is designed.
  const fir::Design d = fir::computeFilter(Type::Bandpass, 5, 0, 0.2, 0.004);
  // A refused design carries an error text and no taps, so callers can test either one.
  EXPECT_FALSE(d.error.isEmpty());
  EXPECT_TRUE(d.h.empty());
}

TEST(Remez, ZeroGainHasNoDecibels)
{
  // Slot 0 is unused. Decibels are 20 * log10 of the gain, so 1, 0.1 and 0.01 give 0, -20 and -40.
  // A gain of 0 has no logarithm: the table gets NaN, the plot the lowest finite value.
  const TarrayD g = {0, 1, 0.1, 0, 0.01};
  const TarrayD table = fir::decibels(g, false), plot = fir::decibels(g, true);
  EXPECT_DOUBLE_EQ(table[1], 0);
  EXPECT_DOUBLE_EQ(table[2], -20);
  EXPECT_TRUE(std::isnan(table[3]));
  EXPECT_DOUBLE_EQ(plot[3], -40); // the bottom of the curve
  EXPECT_DOUBLE_EQ(plot[4], -40);
}

TEST(Remez, FilterDataIsCentredWithZeroPadding)
{
  // The middle tap weighs the current sample and samples beyond either end count as 0, so out[1]
  // loses the two taps before the series: 0.4 + 0.4 + 0.3 = 1.1. The data are 1-based, the taps
  // 0-based.
  const fir::Vec h = {0.1, 0.2, 0.4, 0.2, 0.1};
  const TarrayD out = fir::filterData({0, 1, 2, 3}, h);
  EXPECT_NEAR(out[1], 0.4 * 1 + 0.2 * 2 + 0.1 * 3, 1e-15);
  EXPECT_NEAR(out[2], 0.2 * 1 + 0.4 * 2 + 0.2 * 3, 1e-15);
  EXPECT_NEAR(out[3], 0.1 * 1 + 0.2 * 2 + 0.4 * 3, 1e-15);
}

} // namespace
