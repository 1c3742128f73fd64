#include "numerics/random.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

namespace {

double stirlingCorrection(double t)
{
  const double t2 = t * t;
  return (13860 - (462 - (132 - (99 - 140 / t2) / t2) / t2) / t2) / t / 166320;
}

// gen: anything with uniform() in (0, 1).
template <class Generator>
std::int64_t binomialdeviate(Generator& gen, std::int64_t n, double p, double qnknown)
{
  // The shortcuts for p within 1e-7 of 0 or 1 are kept for counts of 32 bits, so every draw
  // there stays as it was; beyond, n p runs into the hundreds and more, and a rare taxon of a
  // huge total would never be drawn, so those draws go through the algorithm.
  const bool classic = n < (std::int64_t{1} << 31);
  if (n == 0) return 0;
  if (p >= 0.9999999 && classic) return n;
  if (p <= 1e-7 && classic) return 0;
  const double pp = std::min(p, 1 - p);
  const double q = 1 - pp;
  const double np = static_cast<double>(n) * pp;
  std::int64_t ix = 0;
  if (np > 30) {
    // BTPE (Kachitvichyanukul and Schmeiser).
    const double ffm = np + pp;
    const auto m = static_cast<std::int64_t>(ffm);
    const double xnpq = np * q;
    const double p1 = std::trunc(2.195 * std::sqrt(xnpq) - 4.6 * q) + 0.5;
    const double xm = static_cast<double>(m) + 0.5;
    const double xl = xm - p1;
    const double xr = xm + p1;
    const double c = 0.134 + 20.5 / (15.3 + static_cast<double>(m));
    double al = (ffm - xl) / (ffm - xl * pp);
    const double xll = al * (1 + 0.5 * al);
    al = (xr - ffm) / (xr * q);
    const double xlr = al * (1 + 0.5 * al);
    const double p2 = p1 * (1 + 2 * c);
    const double p3 = p2 + c / xll;
    const double p4 = p3 + c / xlr;
    for (;;) {
      const double u = p4 * gen.uniform();
      double v = gen.uniform();
      if (u <= p1) {
        ix = static_cast<std::int64_t>(xm - p1 * v + u);
        break;
      }
      if (u <= p2) {
        const double x = xl + (u - p1) / c;
        v = v * c + 1 - std::fabs(xm - x) / p1;
        if (v > 1 || v <= 0) continue;
        ix = static_cast<std::int64_t>(x);
      } else if (u <= p3) {
        ix = static_cast<std::int64_t>(xl + std::log(v) / xll);
        if (ix < 0) continue;
        v = v * (u - p2) * xll;
      } else {
        ix = static_cast<std::int64_t>(xr - std::log(v) / xlr);
        if (ix > n) continue;
        v = v * (u - p3) * xlr;
      }
      const std::int64_t k = ix > m ? ix - m : m - ix;
      const double kd = static_cast<double>(k);
      if (k <= 20 || kd >= xnpq / 2 - 1) {
        double f = 1;
        const double r = pp / q;
        const double g = static_cast<double>(n + 1) * r;
        if (m < ix) {
          for (std::int64_t i = m + 1; i <= ix; ++i) f *= g / static_cast<double>(i) - r;
        } else if (m > ix) {
          for (std::int64_t i = ix + 1; i <= m; ++i) f /= g / static_cast<double>(i) - r;
        }
        if (v <= f) break;
        continue;
      }
      const double amaxp = (kd / xnpq) * ((kd * (kd / 3 + 0.625) + 0.1666666666666) / xnpq + 0.5);
      const double ynorm = -kd * kd / (2 * xnpq);
      const double alv = std::log(v);
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      const double x1 = static_cast<double>(ix + 1);
      const double f1 = static_cast<double>(m + 1);
      const double z = static_cast<double>(n + 1 - m);
      const double w = static_cast<double>(n - ix + 1);
      const double bound = xm * std::log(f1 / x1) + (static_cast<double>(n - m) + 0.5) * std::log(z / w) +
                           static_cast<double>(ix - m) * std::log(w * pp / (x1 * q)) + stirlingCorrection(f1) +
                           stirlingCorrection(z) + stirlingCorrection(x1) + stirlingCorrection(w);
      if (alv <= bound) break;
    }
  } else {
    // Inversion.
    const double qn = qnknown >= 0 ? qnknown : std::pow(q, static_cast<double>(n));
    const double r = pp / q;
    const double g = r * static_cast<double>(n + 1);
    for (bool done = false; !done;) {
      double u = gen.uniform();
      double f = qn;
      ix = 0;
      done = true;
      while (u >= f) {
        if (ix > 110) {
          done = false;
          break;
        }
        u -= f;
        ++ix;
        f *= g / static_cast<double>(ix) - r;
      }
    }
  }
  return p > 0.5 ? n - ix : ix;
}

struct LibraryStream : UniformGenerator {
  int normalFlag = 0;
  double spareNormal = 0;

  double normal()
  {
    if (normalFlag != 0) {
      normalFlag = 0;
      return spareNormal;
    }
    double w1, w2, r;
    do {
      w1 = 2 * uniform() - 1;
      w2 = 2 * uniform() - 1;
      r = w1 * w1 + w2 * w2;
    } while (r >= 1 || r == 0);
    const double f = std::sqrt(-2 * std::log(r) / r);
    spareNormal = w1 * f;
    normalFlag = 1;
    return w2 * f;
  }

  double gamma(int a)
  {
    if (a < 1) return 0;
    if (a < 6) {
      double x = 1;
      for (int j = 1; j <= a; ++j) x *= uniform();
      return -std::log(x);
    }
    for (;;) {
      const double g1 = 2 * uniform() - 1;
      const double g2 = 2 * uniform() - 1;
      if (g1 * g1 + g2 * g2 > 1) continue;
      const double y = g2 / g1;
      const double am = a - 1;
      const double s = std::sqrt(2 * am + 1);
      const double x = s * y + am;
      if (x <= 0) continue;
      const double e = (1 + y * y) * std::exp(am * std::log(x / am) - s * y);
      if (uniform() > e) continue;
      return x;
    }
  }

  std::int64_t binomial(std::int64_t n, double p) { return binomialdeviate(*this, n, p, -1); }
};

std::mutex libraryMutex;
LibraryStream library;

std::mutex platformMutex;
std::mt19937& platformEngine()
{
  static std::mt19937 engine(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                                        std::chrono::system_clock::now().time_since_epoch().count()));
  return engine;
}

int randomIndex(int i, RandomStream stream)
{
  // 1 .. i
  if (stream == RandomStream::Library) return 1 + static_cast<int>(randomuniform() * i);
  return 1 + platformRandomInt(i);
}

template <class V>
void fisherYates(V& a, int n, RandomStream stream)
{
  if (stream == RandomStream::Library) {
    // One lock for the whole pass: the same draws, without a lock per draw in the permutation
    // tests' inner loops.
    std::lock_guard lock(libraryMutex);
    for (int i = n; i >= 2; --i) {
      const int j = 1 + static_cast<int>(library.uniform() * i);
      std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
    }
    return;
  }
  for (int i = n; i >= 2; --i) {
    const int j = randomIndex(i, stream);
    std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
  }
}

} // namespace

void setrandomseed(int seed)
{
  std::lock_guard lock(libraryMutex);
  library.state = seed;
}

void resetnormaldeviate(int flag)
{
  std::lock_guard lock(libraryMutex);
  library.normalFlag = flag;
}

double randomuniform()
{
  std::lock_guard lock(libraryMutex);
  return library.uniform();
}

LibraryDraws::LibraryDraws()
{
  libraryMutex.lock();
  generator = library;
}

LibraryDraws::~LibraryDraws()
{
  static_cast<UniformGenerator&>(library) = generator;
  libraryMutex.unlock();
}

std::int64_t LibraryDraws::binomial(std::int64_t n, double p, double start)
{
  return binomialdeviate(generator, n, p, start);
}

namespace {

// A raw uniform already drawn, then the generator's.
struct DrawnThen {
  UniformGenerator& generator;
  std::int32_t first;
  bool used = false;
  double uniform()
  {
    if (used) return generator.uniform();
    used = true;
    return UniformGenerator::scaled(first);
  }
};

// Raw uniforms from here on are scaled to the cap 0.9999999, or close to it; they go the long way.
constexpr std::int32_t rawcap = 2147483000;

} // namespace

RecurringBinomial::RecurringBinomial(double p, double spread)
    : p(p), pp(std::min(p, 1 - p)), q(1 - pp), r(pp / q), inverts(!(p >= 0.9999999) && !(p <= 1e-7)), flip(p > 0.5)
{
  // A group spans n whose cumulative probabilities differ by at most about 4 % (they move by
  // about p per unit of n), so the gaps hold a few per cent of the draws; wider groups would
  // leave more draws to the inversion, narrower ones more groups than the cache holds.
  while (shift < 4 && (2 << shift) * pp <= 0.04) ++shift;
  // The groups of four standard deviations of n either side, each at n >> shift modulo a power
  // of two: few groups of the n met share a place (only the n met get their bounds worked out).
  const double groups = std::min((8 * spread + 1) / (1 << shift) + 1, 1024.0);
  std::size_t n = 1;
  while (static_cast<double>(n) < groups) n *= 2;
  kept.resize(n);
  mask = n - 1;
}

namespace {

// The lowest raw uniforms from which the inversion of (n, p) reaches a count of at least
// base, ..., base + size - 1 (r = min(p, 1 - p) / (1 - min(p, 1 - p)), n min(p, 1 - p) at most
// 30), capped at rawcap.
template <std::size_t size>
void inversionbounds(std::int32_t n, double p, double r, int base, std::array<std::int32_t, size>& out)
{
  constexpr int last = static_cast<int>(size) - 1;
  std::array<double, 30 + size> f{};
  f[0] = binomialstart(n, p);
  // The terms exactly as the inversion forms them.
  const double g = r * static_cast<double>(n + 1);
  for (int k = 1; k < base + last; ++k) f[k] = f[k - 1] * (g / static_cast<double>(k) - r);
  // Whether the inversion of the raw uniform `raw` gets past its first k terms: the same
  // subtractions in the same order.
  auto reaches = [&](std::int32_t raw, int k) {
    double u = UniformGenerator::scaled(raw);
    for (int i = 0; i < k; ++i) {
      if (!(u >= f[i])) return false;
      u -= f[i];
    }
    return true;
  };
  double sum = 0;  // f[0] + ... + f[k - 1]
  for (int k = 0; k <= base + last; ++k) {
    if (k >= base) {
      std::int32_t& at = out[static_cast<std::size_t>(k - base)];
      if (k == 0) {
        at = std::numeric_limits<std::int32_t>::min();
      } else {
        // The inversion reaches count k from the uniforms at least sum; its k rounded
        // subtractions move that bound by far less than `margin` raw steps, so only a sum within
        // the margin of a raw step needs the subtractions themselves to place the bound.
        constexpr double margin = 1e-3;
        const double y = sum * 2147483647.0;
        if (y >= rawcap) {
          at = rawcap;
        } else if (const double c = std::ceil(y); c - y > margin && y - (c - 1) > margin) {
          at = static_cast<std::int32_t>(c);
        } else {
          auto raw = static_cast<std::int32_t>(std::max(1.0, std::ceil(y - margin)));
          const auto end = static_cast<std::int32_t>(std::min<double>(rawcap, std::floor(y + margin) + 1));
          while (raw < end && !reaches(raw, k)) ++raw;
          at = raw;
        }
      }
    }
    if (k < base + last) sum += f[k];
  }
}

} // namespace

void RecurringBinomial::setup(Bounds& b, std::int32_t group, std::int64_t n) const
{
  std::array<std::int32_t, window + 1> at;
  if (b.group != group) {
    // The window stays far below the inversion's limit of 110, as n p is at most 30 here.
    const std::int64_t first = std::int64_t{group} << shift, count = std::int64_t{1} << shift;
    const double mean = static_cast<double>(first + count / 2) * pp;
    b.group = group;
    b.base = std::max(0, static_cast<int>(mean) - window / 2);
    inversionbounds(static_cast<std::int32_t>(n), p, r, b.base, at);
    b.bound = at;
    b.gap = 0;
    b.members = 0;
  } else {
    // Every bound of the n held lies at most a gap above its count's lowest; so it does after
    // a lower one joins, with the gap widened by as much.
    inversionbounds(static_cast<std::int32_t>(n), p, r, b.base, at);
    std::int64_t gap = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
      const std::int64_t lowest = std::min(b.bound[k], at[k]);
      gap = std::max({gap, std::int64_t{b.bound[k]} + b.gap - lowest, at[k] - lowest});
      b.bound[k] = static_cast<std::int32_t>(lowest);
    }
    b.gap = static_cast<std::int32_t>(std::min<std::int64_t>(gap, std::numeric_limits<std::int32_t>::max()));
  }
  b.members |= 1u << (n & ((1 << shift) - 1));
}

std::int64_t RecurringBinomial::inversion(LibraryDraws& draws, std::int64_t n, std::int32_t raw) const
{
  DrawnThen gen{draws.generator, raw};
  return binomialdeviate(gen, n, p, -1);
}

double binomialstart(std::int64_t n, double p)
{
  const double pp = std::min(p, 1 - p);
  const double q = 1 - pp;
  return std::pow(q, static_cast<double>(n));
}

double randomnormal()
{
  std::lock_guard lock(libraryMutex);
  return library.normal();
}

double randomgamma(int a)
{
  std::lock_guard lock(libraryMutex);
  return library.gamma(a);
}

std::int64_t randombinomial(std::int64_t n, double p)
{
  std::lock_guard lock(libraryMutex);
  return library.binomial(n, p);
}

double platformRandom()
{
  std::lock_guard lock(platformMutex);
  return platformEngine()() / 4294967296.0;
}

PlatformDraws::PlatformDraws() : lock(platformMutex) {}
PlatformDraws::~PlatformDraws() = default;

int PlatformDraws::index(int n)
{
  if (n < 1) return 0;
  return static_cast<int>(platformEngine()() / 4294967296.0 * n);
}

std::int64_t PlatformDraws::binomial(std::int64_t n, double p)
{
  // Uniform deviates in (0, 1): the rejection steps take their logarithm.
  struct Open {
    double uniform() { return (platformEngine()() + 0.5) / 4294967296.0; }
  } open;
  return binomialdeviate(open, n, p, -1);
}

int platformRandomInt(int n)
{
  if (n < 1) return 0;
  std::lock_guard lock(platformMutex);
  return static_cast<int>(platformEngine()() / 4294967296.0 * n);
}

void seedPlatformRandom(std::uint32_t seed)
{
  std::lock_guard lock(platformMutex);
  platformEngine().seed(seed);
}

void shuffle(TarrayD& a, int n, RandomStream stream) { fisherYates(a, n, stream); }
void shuffle(TarrayI& a, int n, RandomStream stream) { fisherYates(a, n, stream); }
