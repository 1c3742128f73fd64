#include "analyses/clustering/genestat.h"

#include <cmath>
#include <cstddef>

#include "numerics/numbers.h"
#include "numerics/types.h"

namespace genestat {

Stats compute(const TarrayDD& data, int M, int L)
{
  Stats s;
  s.length = L;
  if (M < 1) return s;
  auto at = [&](int i, int j) { return data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= L; ++j) {
      const double v = at(i, j);
      if (v == MISSING_VALUE) s.gaps += 1;
      else if (v == 1) s.a += 1;
      else if (v == 2) s.t += 1;
      else if (v == 3) s.c += 1;
      else if (v == 4) s.g += 1;
    }
  s.gaps /= M;
  s.a /= M;
  s.t /= M;
  s.c /= M;
  s.g /= M;
  for (int j = 1; j <= L; ++j)
    for (int i = 2; i <= M; ++i)
      if (at(i, j) != at(1, j)) {
        ++s.polymorphic;
        break;
      }
  // Pairs without a common site define none of the averages.
  double sp = 0, sd = 0, sP = 0, sQ = 0, dmax = 0;
  bool jcdefined = true, alldefined = true;
  int pairs = 0;
  for (int i = 2; i <= M; ++i)
    for (int j = 1; j < i; ++j) {
      ++pairs;
      int n = 0, D = 0, P = 0, Q = 0;
      for (int k = 1; k <= L; ++k) {
        const double x = at(i, k), y = at(j, k);
        if (x == MISSING_VALUE || y == MISSING_VALUE) continue;
        ++n;
        if (x == y) continue;
        ++D;
        const bool transition = (x == 1 && y == 4) || (x == 4 && y == 1) || (x == 2 && y == 3) || (x == 3 && y == 2);
        if (transition) ++P;
        else ++Q;
      }
      if (n == 0) {
        alldefined = false;
        continue;
      }
      const double p = static_cast<double>(D) / n;
      sp += p;
      sP += static_cast<double>(P) / n;
      sQ += static_cast<double>(Q) / n;
      if (p < 0.75) {
        const double d = -0.75 * std::log(1 - 4 * p / 3);
        sd += d;
        if (d > dmax) dmax = d;
      } else {
        jcdefined = false;
      }
    }
  if (pairs == 0 || !alldefined) return s;
  const double np = pairs;
  s.p = sp / np;
  s.transitions = sP / np;
  s.transversions = sQ / np;
  if (jcdefined) {
    s.jcmean = sd / np;
    s.jcmax = dmax;
  }
  if (sQ > 0) s.ratio = sP / sQ;
  return s;
}

QStringList captions()
{
  return {QStringLiteral("Total length"),         QStringLiteral("Polymorphic sites"),
          QStringLiteral("Average gap"),          QStringLiteral("Average A"),
          QStringLiteral("Average T or U"),       QStringLiteral("Average C"),
          QStringLiteral("Average G"),            QStringLiteral("Average p dist"),
          QStringLiteral("Av. Jukes-Cantor d"),   QStringLiteral("Max Jukes-Cantor d"),
          QStringLiteral("Av. transitions (P)"),  QStringLiteral("Av. transversions (Q)"),
          QStringLiteral("R=P/Q")};
}

QStringList values(const Stats& s)
{
  auto num = [](double x) { return QString::fromStdString(formatresult(x, 4)); };
  auto opt = [&](const std::optional<double>& x) { return x ? num(*x) : QStringLiteral("Undefined"); };
  return {QString::number(s.length), QString::number(s.polymorphic), num(s.gaps), num(s.a), num(s.t), num(s.c),
          num(s.g), opt(s.p), opt(s.jcmean), opt(s.jcmax), opt(s.transitions), opt(s.transversions), opt(s.ratio)};
}

} // namespace genestat
