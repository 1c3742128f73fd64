#include "analyses/spatial/quadratcount.h"

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"

namespace quadratcount {

double morisita(int n, double T, double Q) { return n * (Q - T) / (T * T - T); }

double permutationp(int n, long long individuals, double Id, int permutations, const std::function<bool(double)>& keepgoing)
{
  const double target = std::fabs(Id - 1);
  const double T = static_cast<double>(individuals);
  std::vector<long long> counts(static_cast<std::size_t>(n));
  // Placing every individual costs the total; beyond a few per quadrat the counts are drawn as a
  // multinomial instead (each quadrat's count a binomial of the individuals left), whose cost
  // grows with the quadrats only. Both give the same distribution of counts.
  const bool multinomial = individuals > 4LL * n;
  // In placements: a binomial draw costs some tens of them.
  const double cost = multinomial ? 30.0 * n : T + 1;
  const int check = static_cast<int>(std::clamp(1e6 / cost, 1.0, 1000.0));
  long long count = 0;
  for (int rep = 0; rep < permutations; ++rep) {
    if (keepgoing && rep % check == 0 && !keepgoing(static_cast<double>(rep) / permutations)) return -1;
    double Q = 0;
    PlatformDraws draws;
    if (multinomial) {
      long long left = individuals;
      for (int k = 0; k < n && left > 0; ++k) {
        const long long c = k == n - 1 ? left : draws.binomial(left, 1.0 / (n - k));
        Q += static_cast<double>(c) * static_cast<double>(c);
        left -= c;
      }
    } else {
      std::fill(counts.begin(), counts.end(), 0);
      // Sum of squares kept as it grows: (c + 1)^2 - c^2 = 2c + 1. Exact in integers.
      long long q = 0;
      for (long long k = 0; k < individuals; ++k) {
        long long& c = counts[static_cast<std::size_t>(draws.index(n))];
        q += 2 * c + 1;
        ++c;
      }
      Q = static_cast<double>(q);
    }
    if (std::fabs(morisita(n, T, Q) - 1) > target) ++count;
  }
  return (count + 1.0) / (permutations + 1.0);
}

bool compute(const std::vector<double>& counts, Result& res, QString& message, int permutations,
             const std::function<bool(double)>& keepgoing)
{
  res = Result();
  res.n = static_cast<int>(counts.size());
  if (res.n < 3) {
    message = QStringLiteral("At least 3 values required");
    return false;
  }
  for (double v : counts) {
    res.T += v;
    res.Q += v * v;
  }
  // T^2 - T vanishes at 0 and 1, and below 1 the index and the indices' T - 1 change sign.
  if (!(res.T > 1)) {
    message = QStringLiteral("The total count must be larger than 1");
    return false;
  }
  // The permutations count individuals in whole numbers, exact up to 2^53.
  if (!(res.T < 9007199254740992.0)) {
    message = QStringLiteral("The total count is too large");
    return false;
  }
  const int n = res.n;
  const double T = res.T;
  res.Id = morisita(n, T, res.Q);
  res.F = (res.Id * (T - 1) + n - T) / (n - 1);
  const double d1 = n - 1, d2 = 99999;
  const double Pu = incompletebeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * res.F));
  const double Pl = incompletebeta(d1 / 2, d2 / 2, d1 / (d1 + d2 / res.F));
  res.prandom = Pu - Pl + 1;
  if (res.prandom > 1) res.prandom = 2 - res.prandom;
  res.ppermut = permutationp(n, static_cast<long long>(std::trunc(T)), res.Id, permutations, keepgoing);
  if (res.ppermut < 0) return false;
  int err = 0;
  res.Mu = (GETCHI2(n - 1, 0.975, err) - n + T) / (T - 1);
  res.Mc = (GETCHI2(n - 1, 0.025, err) - n + T) / (T - 1);
  const double Id = res.Id, Mu = res.Mu, Mc = res.Mc;
  if (Id > Mc && Mc > 1) res.Ip = 0.5 + 0.5 * (Id - Mc) / (n - Mc);
  else if (Mc > Id && Id >= 1) res.Ip = 0.5 * (Id - 1) / (Mc - 1);
  else if (1 > Id && Id > Mu) res.Ip = -0.5 * (Id - 1) / (Mu - 1);
  else if (1 > Mu && Mu > Id) res.Ip = -0.5 + 0.5 * (Id - Mu) / Mu;
  else res.Ip = 0;
  return true;
}

QString report(const Result& r)
{
  auto g = [](double x) { return QString::fromStdString(formatresult(x, 6)); };
  const QString ind = QStringLiteral("<ind x=\"150\">");
  QString s;
  s += QStringLiteral("<b>Morisita index:</b>") + ind + g(r.Id) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>F</i>:</b>") + ind + g(r.F) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i> (random):</b>") + ind + g(r.prandom) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i> (permut):</b>") + ind + g(r.ppermut) + QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Uniform index:</b>") + ind + g(r.Mu) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Clumped index:</b>") + ind + g(r.Mc) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Standardized Morisita:</b>") + ind + g(r.Ip) + QStringLiteral("<br>");
  return s;
}

} // namespace quadratcount
