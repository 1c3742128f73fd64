/*
 * Runs test: splits a series into values above zero and the rest, after an optional step that
 * takes differences or subtracts the mean, and compares the number of unbroken runs with the
 * number expected at random. compute gives a normal p from the mean and variance of the run count,
 * and a Monte Carlo p from random series of the same length. report writes both.
 */
#include "analyses/timeseries/runs.h"

#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"

namespace runs {

Result compute(const std::vector<double>& x, Preprocess pre, int reps, const std::function<bool(double)>& keepgoing)
{
  std::vector<double> w;
  if (pre == Preprocess::Differences) {
    // One value fewer than in x, and none when x has fewer than two.
    for (std::size_t i = 1; i < x.size(); ++i) w.push_back(x[i] - x[i - 1]);
  } else {
    // As meanof takes it: a running sum of values far from zero rounds away their spread, and
    // values near the mean would change sides.
    const double mean = pre == Preprocess::Mean ? meanof(x.data(), static_cast<int>(x.size())) : 0;
    for (double v : x) w.push_back(v - mean);
  }
  Result r;
  const int M = static_cast<int>(w.size());
  // M is a divisor below.
  if (M == 0) return r;
  // A zero counts as low. The values 2, 3, -1, 0, 4 give N2 = 3, N1 = 2 and three runs, with E =
  // (5 + 12) / 5 = 3.4 and V = 12 * 7 / 100 = 0.84.
  for (double v : w) (v > 0 ? r.N2 : r.N1) += 1;
  r.R = 1;
  for (int i = 1; i < M; ++i) r.R += (w[static_cast<std::size_t>(i)] > 0) != (w[static_cast<std::size_t>(i - 1)] > 0);
  const double Md = M, d = 2.0 * r.N1 * r.N2;
  r.E = (Md + d) / Md;
  r.V = d * (d - Md) / (Md * Md * (Md - 1));
  // False when all values lie on one side, where V is 0, and for a single value, where V is 0 / 0
  // and the comparison fails.
  r.defined = r.V > 0;
  if (r.defined) {
    r.Z = (r.R - r.E) / std::sqrt(r.V);
    r.p = erfcomp(std::abs(r.Z) / std::sqrt(2.0));
  }
  // Each value of a replicate is low with the observed share q, so the number of low values varies
  // between replicates. Deviations of the run count in either direction are compared with the
  // observed one.
  const double q = r.N1 / Md, observed = std::abs(r.R - r.E);
  long long count = 0;
  {
    LibraryDraws draws;
    // A replicate draws one uniform a value.
    const int every = checkstride(4.0 * M);
    for (int k = 0; k < reps; ++k) {
      if (keepgoing && k % every == 0 && !keepgoing(static_cast<double>(k) / reps)) return r;
      bool previous = draws.uniform() <= q;
      int runsk = 1;
      for (int i = 1; i < M; ++i) {
        const bool low = draws.uniform() <= q;
        runsk += low != previous;
        previous = low;
      }
      if (std::abs(runsk - r.E) >= observed) ++count;
    }
  }
  // Counting the data as a replicate keeps p above 0.
  r.mcp = (count + 1.0) / (reps + 1.0);
  return r;
}

// Z and p read "Undefined" where the variance allows no test. The Monte Carlo p does not depend on
// it and is written in either case.
QString report(const Result& r)
{
  auto g5 = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  QString s = QStringLiteral("<b><i>N</i><sub>1</sub>:</b><ind x=\"100\">") + QString::number(r.N1) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>N</i><sub>2</sub>:</b><ind x=\"100\">") + QString::number(r.N2) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Runs:</b><ind x=\"100\">") + QString::number(r.R) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Expected runs:</b><ind x=\"100\">") + g5(r.E) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>Z</i></b><ind x=\"100\">") + (r.defined ? g5(r.Z) : QStringLiteral("Undefined")) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i>(random):</b><ind x=\"100\">") + (r.defined ? g5(r.p) : QStringLiteral("Undefined")) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b>Monte Carlo <i>p</i>:</b><ind x=\"100\">") + g5(r.mcp) + QStringLiteral("<br>");
  return s;
}

} // namespace runs
