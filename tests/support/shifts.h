#pragma once
// Shifts far from zero and scales to the ends of the range that a window's results must follow:
// values v become (v + offset) * scale. Data in whole numbers stay exact under the shifts.

#include <cmath>
#include <vector>

struct Shift {
  double offset, scale;
};
inline constexpr Shift kShifts[] = {{1e15, 1}, {1.7e15, 1}, {-1.7e15, 1}, {0, 1e150}, {0, 1e-150}};

inline double shifted(double v, const Shift& s) { return (v + s.offset) * s.scale; }

// v's values in whole units of 1 / per (whole tenths for per = 10), as whole numbers.
inline std::vector<double> whole(const std::vector<double>& v, double per)
{
  std::vector<double> w;
  for (double x : v) w.push_back(std::round(x * per));
  return w;
}

inline std::vector<double> shifted(const std::vector<double>& v, const Shift& s)
{
  std::vector<double> w;
  for (double x : v) w.push_back(shifted(x, s));
  return w;
}
