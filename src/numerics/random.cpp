#include "numerics/random.h"

#include "numerics/specialfunctions.h"
#include "numerics/threadcontext.h"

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

// The streams a thread draws from: its task's, else the shared ones; each with its lock.
struct LibraryRef {
  std::mutex& mutex;
  LibraryStream& stream;
};
struct PlatformRef {
  std::mutex& mutex;
  std::mt19937& engine;
};
LibraryRef librarystream();
PlatformRef platformstream();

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
    const LibraryRef ref = librarystream();
    std::lock_guard lock(ref.mutex);
    for (int i = n; i >= 2; --i) {
      const int j = 1 + static_cast<int>(ref.stream.uniform() * i);
      std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
    }
    return;
  }
  for (int i = n; i >= 2; --i) {
    const int j = randomIndex(i, stream);
    std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
  }
}

// The same stream, the deviate kept for the next normal draw included.
bool samestream(const LibraryStream& a, const LibraryStream& b)
{
  return a.state == b.state && a.previous == b.previous && a.table == b.table && a.normalFlag == b.normalFlag &&
         (a.normalFlag == 0 || a.spareNormal == b.spareNormal);
}

std::uint64_t mixbits(std::uint64_t z)
{
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// The library stream goes on as one of its own, seeded anew (as setrandomseed does) from where it
// stands: a task that took it from here draws other numbers than whatever draws from it next.
void splitlibrary(LibraryStream& s)
{
  std::uint64_t h = mixbits(static_cast<std::uint32_t>(s.state) ^ (std::uint64_t{static_cast<std::uint32_t>(s.previous)} << 32));
  for (const std::int32_t t : s.table) h = mixbits(h ^ static_cast<std::uint32_t>(t));
  s.state = -static_cast<std::int32_t>(1 + h % 2147483646u);
  s.normalFlag = 0;
}

// The same for the platform generator: seeded anew from its next outputs.
void splitplatform(std::mt19937& e)
{
  std::mt19937 ahead = e;
  std::array<std::uint32_t, 8> words{};
  for (auto& w : words) w = ahead();
  std::seed_seq seed(words.begin(), words.end());
  e.seed(seed);
}

} // namespace

struct TaskStreams::State {
  // Shared by the threads of the task's parallel loops.
  std::mutex libraryMutex, platformMutex;
  LibraryStream library;
  std::mt19937 platform;
  // The shared streams as they went on when the task started.
  LibraryStream libraryleft;
  std::mt19937 platformleft;
};

struct TaskStreamAccess {
  static TaskStreams::State& of(TaskStreams& t) { return *t.state; }
};

namespace {

LibraryRef librarystream()
{
  if (TaskStreams* t = threadcontext().streams) {
    auto& s = TaskStreamAccess::of(*t);
    return {s.libraryMutex, s.library};
  }
  return {libraryMutex, library};
}

PlatformRef platformstream()
{
  if (TaskStreams* t = threadcontext().streams) {
    auto& s = TaskStreamAccess::of(*t);
    return {s.platformMutex, s.platform};
  }
  return {platformMutex, platformEngine()};
}

} // namespace

TaskStreams::TaskStreams() : state(std::make_unique<State>()) {}
TaskStreams::~TaskStreams() = default;

std::shared_ptr<TaskStreams> TaskStreams::take()
{
  std::shared_ptr<TaskStreams> t(new TaskStreams);
  State& s = *t->state;
  {
    std::lock_guard lock(libraryMutex);
    s.library = library;
    splitlibrary(library);
    s.libraryleft = library;
  }
  {
    std::lock_guard lock(platformMutex);
    s.platform = platformEngine();
    splitplatform(platformEngine());
    s.platformleft = platformEngine();
  }
  return t;
}

void TaskStreams::giveback()
{
  State& s = *state;
  {
    std::scoped_lock lock(libraryMutex, s.libraryMutex);
    if (samestream(library, s.libraryleft)) library = s.library;
  }
  {
    std::scoped_lock lock(platformMutex, s.platformMutex);
    if (platformEngine() == s.platformleft) platformEngine() = s.platform;
  }
}

void setrandomseed(int seed)
{
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  ref.stream.state = seed;
}

void resetnormaldeviate(int flag)
{
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  ref.stream.normalFlag = flag;
}

double randomuniform()
{
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  return ref.stream.uniform();
}

LibraryDraws::LibraryDraws()
{
  const LibraryRef ref = librarystream();
  held = &ref.mutex;
  source = &ref.stream;
  held->lock();
  generator = *source;
}

LibraryDraws::~LibraryDraws()
{
  *source = generator;
  held->unlock();
}

std::int64_t LibraryDraws::binomial(std::int64_t n, double p, double start)
{
  return binomialdeviate(generator, n, p, start);
}

std::int64_t LibraryDraws::hypergeometric(std::int64_t good, std::int64_t bad, std::int64_t sample)
{
  good = std::max<std::int64_t>(good, 0);
  bad = std::max<std::int64_t>(bad, 0);
  const std::int64_t total = good + bad;
  if (sample <= 0 || good == 0) return 0;
  if (sample >= total) return good;
  // The smaller of the sample and what stays, and the rarer of good and bad: the draw is taken
  // for those and turned back.
  const std::int64_t m = std::min(sample, total - sample), rare = std::min(good, bad), common = total - rare;
  std::int64_t z = 0;
  if (m <= 10) {
    std::int64_t left = rare, pool = total;
    for (std::int64_t k = 0; k < m && left > 0; ++k, --pool)
      if (generator.uniform() * static_cast<double>(pool) < static_cast<double>(left)) {
        ++z;
        --left;
      }
  } else {
    constexpr double d1 = 1.7155277699214135, d2 = 0.8989161620588988;
    const double N = static_cast<double>(total), M = static_cast<double>(m), R = static_cast<double>(rare),
                 C = static_cast<double>(common);
    const double d4 = R / N, d5 = 1 - d4, d6 = M * d4 + 0.5;
    const double d7 = std::sqrt((N - M) * static_cast<double>(sample) * d4 * d5 / (N - 1) + 0.5);
    const double d8 = d1 * d7 + d2;
    const double d9 = std::floor((M + 1) * (R + 1) / (N + 2));
    // lgamma would set the program-wide signgam.
    const auto lg = [](double x) { return lngamma9(x); };
    const double d10 = lg(d9 + 1) + lg(R - d9 + 1) + lg(M - d9 + 1) + lg(C - M + d9 + 1);
    const double d11 = std::min(std::min(M, R) + 1, std::floor(d6 + 16 * d7));
    for (;;) {
      const double x = generator.uniform(), y = generator.uniform();
      const double w = d6 + d8 * (y - 0.5) / x;
      if (w < 0 || w >= d11) continue;
      const double k = std::floor(w);
      const double t = d10 - (lg(k + 1) + lg(R - k + 1) + lg(M - k + 1) + lg(C - M + k + 1));
      if (x * (4 - x) - 3 <= t || (x * (x - t) < 1 && 2 * std::log(x) <= t)) {
        z = static_cast<std::int64_t>(k);
        break;
      }
    }
  }
  if (good > bad) z = m - z;
  if (m < sample) z = good - z;
  return z;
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
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  return ref.stream.normal();
}

double randomgamma(int a)
{
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  return ref.stream.gamma(a);
}

std::int64_t randombinomial(std::int64_t n, double p)
{
  const LibraryRef ref = librarystream();
  std::lock_guard lock(ref.mutex);
  return ref.stream.binomial(n, p);
}

double platformRandom()
{
  const PlatformRef ref = platformstream();
  std::lock_guard lock(ref.mutex);
  return ref.engine() / 4294967296.0;
}

PlatformDraws::PlatformDraws()
{
  const PlatformRef ref = platformstream();
  engine = &ref.engine;
  lock = std::unique_lock(ref.mutex);
}
PlatformDraws::~PlatformDraws() = default;

int PlatformDraws::index(int n)
{
  if (n < 1) return 0;
  return static_cast<int>((*engine)() / 4294967296.0 * n);
}

std::int64_t PlatformDraws::binomial(std::int64_t n, double p)
{
  // Uniform deviates in (0, 1): the rejection steps take their logarithm.
  struct Open {
    std::mt19937& e;
    double uniform() { return (e() + 0.5) / 4294967296.0; }
  } open{*engine};
  return binomialdeviate(open, n, p, -1);
}

int platformRandomInt(int n)
{
  if (n < 1) return 0;
  const PlatformRef ref = platformstream();
  std::lock_guard lock(ref.mutex);
  return static_cast<int>(ref.engine() / 4294967296.0 * n);
}

void seedPlatformRandom(std::uint32_t seed)
{
  const PlatformRef ref = platformstream();
  std::lock_guard lock(ref.mutex);
  ref.engine.seed(seed);
}

void shuffle(TarrayD& a, int n, RandomStream stream) { fisherYates(a, n, stream); }
void shuffle(TarrayI& a, int n, RandomStream stream) { fisherYates(a, n, stream); }
void shuffle(double* a, int n, RandomStream stream) { fisherYates(a, n, stream); }
