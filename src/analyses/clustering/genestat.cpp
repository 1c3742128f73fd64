#include "analyses/clustering/genestat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "numerics/cpudispatch.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/types.h"

namespace genestat {

namespace {

// Sites of a sequence as codes: 0 a gap, 1..4 the bases, 5.. one code per other value, so two
// sites differ exactly when their codes do. Bytes hold nucleotide data; many other values take
// wider codes. Rows are padded with gaps to whole vectors.
constexpr std::size_t lanes = 64;

struct PairCounts {
  int n, D, P;
};

// Sites present in both rows (n), those that differ (D) and the transitions among them (P): a
// transition joins A and G or T and C, the two pairs of codes that add up to 5, which no pair with
// an other value does.
QARN_VECTOR_CLONES
PairCounts count8(const std::uint8_t* x, const std::uint8_t* y, std::size_t length)
{
  int n = 0, D = 0, P = 0;
  for (std::size_t k = 0; k < length; ++k) {
    const int a = x[k], b = y[k];
    const int both = (a != 0) & (b != 0);
    n += both;
    D += both & (a != b);
    P += both & (a + b == 5);
  }
  return {n, D, P};
}

PairCounts count32(const std::uint32_t* x, const std::uint32_t* y, std::size_t length)
{
  int n = 0, D = 0, P = 0;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t a = x[k], b = y[k];
    const int both = (a != 0) & (b != 0);
    n += both;
    D += both & (a != b);
    P += both & (a + b == 5);
  }
  return {n, D, P};
}

PairCounts count(const std::uint8_t* x, const std::uint8_t* y, std::size_t length) { return count8(x, y, length); }
PairCounts count(const std::uint32_t* x, const std::uint32_t* y, std::size_t length) { return count32(x, y, length); }

// The sums of one row i over the earlier rows j < i, in order.
struct RowSums {
  double p = 0, d = 0, P = 0, Q = 0, dmax = 0;
  bool jcdefined = true, alldefined = true;
};

// Every pair of rows, each row i against the earlier rows j < i in order, a row on a thread of its
// own: the row sums do not depend on the threads.
template <class C>
void comparepairs(const TarrayDD& data, int M, int L, const std::map<double, std::uint32_t>& others,
                  std::vector<RowSums>& rows, std::atomic<bool>& stop, const std::function<bool(double)>& keepgoing)
{
  const std::size_t stride = (static_cast<std::size_t>(std::max(L, 1)) + lanes - 1) / lanes * lanes;
  std::vector<C> codes(static_cast<std::size_t>(M) * stride, 0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= L; ++j) {
      const double v = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      C c = 0;
      if (v == 1 || v == 2 || v == 3 || v == 4) c = static_cast<C>(v);
      else if (v != MISSING_VALUE) c = static_cast<C>(others.at(v));
      codes[static_cast<std::size_t>(i - 1) * stride + static_cast<std::size_t>(j - 1)] = c;
    }
  // Jukes-Cantor distances by the sites compared and differing, where the sequences are short.
  const bool table = L <= 1024;
  std::vector<double> jc;
  if (table) {
    jc.resize(static_cast<std::size_t>(L + 1) * static_cast<std::size_t>(L + 1));
    for (int n = 1; n <= L; ++n)
      for (int D = 0; D <= n; ++D) {
        const double p = static_cast<double>(D) / n;
        jc[static_cast<std::size_t>(n) * static_cast<std::size_t>(L + 1) + static_cast<std::size_t>(D)] =
            p < 0.75 ? -0.75 * std::log(1 - 4 * p / 3) : 0;
      }
  }
  const double totalpairs = 0.5 * M * (M - 1.0);
  std::atomic<long long> donepairs{0};
  std::mutex asking;
  parallelfor(M - 1, [&](int t) {
    if (stop.load(std::memory_order_relaxed)) return;
    const int i = M - t; // the long rows first
    RowSums& r = rows[static_cast<std::size_t>(i)];
    const C* x = &codes[static_cast<std::size_t>(i - 1) * stride];
    for (int j = 1; j < i; ++j) {
      const PairCounts c = count(x, &codes[static_cast<std::size_t>(j - 1) * stride], stride);
      if (c.n == 0) {
        r.alldefined = false;
        continue;
      }
      const double p = static_cast<double>(c.D) / c.n;
      r.p += p;
      r.P += static_cast<double>(c.P) / c.n;
      r.Q += static_cast<double>(c.D - c.P) / c.n;
      if (p < 0.75) {
        const double d = table ? jc[static_cast<std::size_t>(c.n) * static_cast<std::size_t>(L + 1) + static_cast<std::size_t>(c.D)]
                               : -0.75 * std::log(1 - 4 * p / 3);
        r.d += d;
        if (d > r.dmax) r.dmax = d;
      } else {
        r.jcdefined = false;
      }
    }
    if (keepgoing) {
      const long long d = donepairs.fetch_add(i - 1) + (i - 1);
      const std::lock_guard lock(asking);
      if (!stop.load() && !keepgoing(static_cast<double>(d) / totalpairs)) stop.store(true);
    }
  }, 0.5 * M * (static_cast<double>(stride) + 20)); // on average M / 2 pairs of a sweep over the codes
}

} // namespace

Stats compute(const TarrayDD& data, int M, int L, const std::function<bool(double)>& keepgoing)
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

  // Codes; a pair compares like the values it stands for.
  std::map<double, std::uint32_t> others;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= L; ++j) {
      const double v = at(i, j);
      if (v != MISSING_VALUE && v != 1 && v != 2 && v != 3 && v != 4)
        others.emplace(v, static_cast<std::uint32_t>(5 + others.size()));
    }
  std::vector<RowSums> rows(static_cast<std::size_t>(M) + 1);
  std::atomic<bool> stop{false};
  if (others.size() + 5 <= 255) comparepairs<std::uint8_t>(data, M, L, others, rows, stop, keepgoing);
  else comparepairs<std::uint32_t>(data, M, L, others, rows, stop, keepgoing);
  if (stop.load()) {
    s.stopped = true;
    return s;
  }
  const double totalpairs = 0.5 * M * (M - 1.0);
  double sp = 0, sd = 0, sP = 0, sQ = 0, dmax = 0;
  bool jcdefined = true, alldefined = true;
  for (int i = 2; i <= M; ++i) {
    const RowSums& r = rows[static_cast<std::size_t>(i)];
    sp += r.p;
    sd += r.d;
    sP += r.P;
    sQ += r.Q;
    dmax = std::max(dmax, r.dmax);
    jcdefined = jcdefined && r.jcdefined;
    alldefined = alldefined && r.alldefined;
  }
  if (M < 2 || !alldefined) return s;
  const double np = totalpairs;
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
