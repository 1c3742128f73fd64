#pragma once
// The ratio (a + c) / (b + c) of three counts with a parametric 95% interval simulated on the
// angular scale and simple and percentile bootstrap intervals from multinomial resamples. Every
// draw comes from the library stream, so a computation continues the program's one sequence.

#include <cstdint>
#include <string>

namespace countratio {

inline constexpr int replicates = 99999;

struct Result {
  double r = 0;
  std::int64_t N = 0;
  double paramlo = 0, paramhi = 0;
  // False when almost every resample lacks b and c (a / N near 1): the bootstrap gives nothing.
  bool bootstrap = false;
  double simplelo = 0, simplehi = 0, percentlo = 0, percenthi = 0;
};

// a, b, c >= 0 with b + c > 0.
Result compute(std::int64_t a, std::int64_t b, std::int64_t c, int B = replicates);

// The report from the three edits' texts, or the message of the first refused value.
std::string report(const std::string& a, const std::string& b, const std::string& c);

} // namespace countratio
