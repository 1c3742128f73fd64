/*
 * Tests event times for a trend in their density (U) and their waiting times against those of a
 * Poisson process (M and Z). compute gets both statistics of the data from one helper, derives
 * normal p values, and then runs the same helper on random event times for the Monte Carlo p
 * values. It needs times that passed check and were sorted, since the gaps between neighbours are
 * divided by their mean. report turns the finished Result into markup.
 */
#include "analyses/timeseries/pointevents.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"

namespace pointevents {

// The size is tested first, as the extremes of an empty vector can not be read. Equal times would
// make the mean waiting time zero, and it is a divisor in compute.
QString check(const std::vector<double>& t)
{
  if (t.size() < 2) return QStringLiteral("At least two events are needed");
  if (*std::max_element(t.begin(), t.end()) == *std::min_element(t.begin(), t.end()))
    return QStringLiteral("All events are at the same time");
  return QString();
}

namespace {

// M of sorted times s with the mean waiting time w, and the mean of (s_i - s_1 + w/2).
void statistics(const std::vector<double>& s, double w, double& M, double& A)
{
  // Times 0, 1 and 4 with w = 2 have gaps 1 and 3. Only the gap below w adds to M, which is (1 -
  // 1/2) / 2 = 0.25, and A is (1 + 2 + 5) / 3 = 2.67.
  const std::size_t N = s.size();
  double m = 0, a = 0;
  for (std::size_t i = 0; i < N; ++i) {
    a += s[i] - s[0] + w / 2;
    if (i + 1 < N) {
      const double d = s[i + 1] - s[i];
      if (d < w) m += 1 - d / w;
    }
  }
  M = m / static_cast<double>(N - 1);
  A = a / static_cast<double>(N);
}

} // namespace

Result compute(const std::vector<double>& t, int sims, const std::function<bool(double)>& keepgoing)
{
  Result r;
  const std::size_t N = t.size();
  const double n = static_cast<double>(N);
  double sumd = 0;
  for (std::size_t i = 1; i < N; ++i) sumd += t[i] - t[i - 1];
  r.w = sumd / (n - 1);
  // The observed span and one mean waiting time, half of it before the first event and half after
  // the last. Times 0, 1 and 4 give T = 4 + 2 = 6. Their A of 2.67 lies below T / 2 = 3, so U is
  // negative: the events crowd towards the start.
  const double T = t.back() - t.front() + r.w;
  double A = 0;
  statistics(t, r.w, r.M, A);
  // For ten events this is 0.3679 - 0.189 / 9 = 0.3469.
  r.EM = 1 / std::exp(1.0) - 0.189 / (n - 1);
  const double s = 0.2427 / std::sqrt(n - 1), scaleU = T * std::sqrt(1 / (12 * n));
  r.Z = (r.M - r.EM) / s;
  // Two-sided p of the normal distribution, as the sign of Z is dropped.
  r.pZ = erfcomp(std::abs(r.Z) / std::sqrt(2.0));
  r.U = (A - T / 2) / scaleU;
  r.pU = erfcomp(std::abs(r.U) / std::sqrt(2.0));
  long long countZ = 0, countU = 0;
  std::vector<double> sim(N);
  {
    LibraryDraws draws;
    for (int k = 0; k < sims; ++k) {
      // Leaving here keeps mcZ and mcU at 0, which are not p values.
      if (keepgoing && k % 64 == 0 && !keepgoing(static_cast<double>(k) / sims)) return r;
      for (double& v : sim) v = draws.uniform() * T;
      // The helper takes gaps between neighbours, so the random times must be in order too.
      std::sort(sim.begin(), sim.end());
      double Ms = 0, As = 0;
      statistics(sim, r.w, Ms, As);
      if (std::abs((Ms - r.EM) / s) >= std::abs(r.Z)) ++countZ;
      if (std::abs((As - T / 2) / scaleU) >= std::abs(r.U)) ++countU;
    }
  }
  // The data count as one more replicate, so p is never 0: with 9999 simulations the smallest
  // value is 0.0001, and 499 hits give 0.05.
  r.mcZ = (countZ + 1.0) / (sims + 1.0);
  r.mcU = (countU + 1.0) / (sims + 1.0);
  return r;
}

QString report(const Result& r)
{
  auto g5 = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  QString s = QStringLiteral("<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">") + g5(r.U);
  s += QStringLiteral("<ind x=\"200\"><b><i>p</i> (no trend):</b><ind x=\"320\">") + g5(r.pU) + QStringLiteral("<br>");
  s += QStringLiteral("<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">") + g5(r.mcU) + QStringLiteral("<br>");
  s += QStringLiteral("<br><b>Exp test for Poisson process</b><br><br>");
  s += QStringLiteral("<b>Mean waiting time:</b><ind x=\"120\">") + g5(r.w) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>M</i> statistic:</b><ind x=\"120\">") + g5(r.M) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Expected <i>M</i>:</b><ind x=\"120\">") + g5(r.EM) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (Poisson):</b><ind x=\"320\">") + g5(r.pZ) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>Z</i>:</b><ind x=\"120\">") + g5(r.Z) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">") + g5(r.mcZ) + QStringLiteral("<br>");
  return s;
}

} // namespace pointevents
