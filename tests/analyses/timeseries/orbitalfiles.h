#pragma once
// Synthetic orbital-parameter files and built-in tables for the insolation tests: the elements
// are given as functions of the time in kyr, so that any expected value can be computed exactly.

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "analyses/timeseries/insolation.h"

namespace orbitaltest {

struct Elements {
  std::function<double(double)> ecc, obl, peri;
};

// Constant elements.
inline Elements constant(double e, double eps, double peri)
{
  return {[=](double) { return e; }, [=](double) { return eps; }, [=](double) { return peri; }};
}

// The records of times -1 .. -kyrs kyr after a first line that is never read.
inline QByteArray file(const Elements& el, int kyrs)
{
  QByteArray out("time ecc obl perh (La04 synthetic)\r\n");
  out.reserve(kyrs * 80);
  char line[160];
  for (int k = 1; k <= kyrs; ++k) {
    const double t = -k;
    const int n = std::snprintf(line, sizeof line, " %.1f  %.17g  %.17g  %.17g\r\n", t, el.ecc(t), el.obl(t), el.peri(t));
    out.append(line, n);
  }
  return out;
}

// A built-in table with every row given, from the same elements.
inline std::vector<insolation::OrbitalRow> table(const Elements& el)
{
  std::vector<insolation::OrbitalRow> rows(102);
  for (int r = 0; r < 102; ++r) rows[static_cast<std::size_t>(r)] = {double(r), el.ecc(r), el.obl(r), el.peri(r), true};
  return rows;
}

// Elements whose eccentricity and obliquity are polynomials of low degree, which the 8-point
// interpolation reproduces exactly, and a perihelion that turns through many full circles.
inline Elements polynomial()
{
  return {[](double t) { return 0.03 + 2e-3 * (t / 1000) + 1e-4 * (t / 1000) * (t / 1000); },
          [](double t) { return 0.41 + 4e-4 * std::pow(t / 1000, 3); },
          [](double t) {
            const double a = std::fmod(0.2 * t, 2 * M_PI);
            return a < 0 ? a + 2 * M_PI : a;
          }};
}

} // namespace orbitaltest
