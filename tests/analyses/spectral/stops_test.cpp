// The spectral routines that run as a window's background task ask whether to go on all through
// their long loops: asked "stop" at the first question, each leaves at once and says so; never
// asked to stop, each asks several times on the way and finishes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "analyses/spectral/pointspectrum.h"
#include "analyses/spectral/spectral.h"
#include "analyses/spectral/stft.h"
#include "analyses/spectral/wavelet.h"
#include "analyses/spectral/waveletunequal.h"
#include "numerics/types.h"

namespace {

// A routine on a series long enough for several questions: finished (true) or stopped, with
// the answer it is given to every question.
using Routine = std::function<bool(const std::function<bool()>& answer)>;

TarrayD series(int n)
{
  TarrayD v = newvector(n);
  for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i)] = std::sin(0.37 * i) + 0.3 * std::cos(0.051 * i * i);
  return v;
}

TarrayD times(int n)
{
  TarrayD t = newvector(n);
  for (int i = 1; i <= n; ++i) t[static_cast<std::size_t>(i)] = i + 0.4 * std::sin(1.7 * i);
  return t;
}

TEST(SpectralStops, EveryLongRoutineLeavesAtItsFirstStopAndAsksOnTheWay)
{
  struct Case {
    const char* name;
    Routine run;
  };
  const Case cases[] = {
      {"Lomb periodogram",
       [](const std::function<bool()>& answer) {
         spectral::Periodogram p;
         bool going = true;
         spectral::period(times(2000), series(2000), 2000, 8, 2, p, [&](int) { return going = answer(); });
         return going;
       }},
      {"short-time Fourier transform",
       [](const std::function<bool()>& answer) {
         stftwin::Result r;
         QString error;
         return stftwin::compute(series(2000), 2, 64, r, error, [&](double) { return answer(); });
       }},
      {"continuous wavelet transform",
       [](const std::function<bool()>& answer) {
         wavelet::Result r;
         return wavelet::compute(series(512), wavelet::Options{}, r, [&](double) { return answer(); });
       }},
      {"point events spectrum",
       [](const std::function<bool()>& answer) {
         pointspectrum::Result r;
         return pointspectrum::compute2(times(60), pointspectrum::Options{}, r, [&](int) { return answer(); });
       }},
      {"wavelets of unequal spacing",
       [](const std::function<bool()>& answer) {
         wwzwin::Result r;
         return wwzwin::wwt(times(200), series(200), r, [&](int) { return answer(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    EXPECT_FALSE(c.run([&] {
      ++asked;
      return false;
    }));
    EXPECT_EQ(asked, 1) << "left at the first stop";
    asked = 0;
    EXPECT_TRUE(c.run([&] {
      ++asked;
      return true;
    }));
    EXPECT_GE(asked, 3) << "asks all along";
  }
}

} // namespace
