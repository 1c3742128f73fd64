#pragma once
// The library's random stream (one for the whole program, repeatable from the seed -2 that the
// main window sets) with its deviates, the platform generator (seeded from the clock), and the
// one shuffle every permutation test uses. Every draw is serialised. A background task draws from
// streams of its own (TaskStreams below), taken from the shared ones when it starts, so the user
// interface never waits for a task's draws.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "numerics/types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void setrandomseed(int seed);
void resetnormaldeviate(int flag);
double randomuniform();                                   // in (0, 0.9999999]

// The uniform deviates of the library stream: Park-Miller's minimal standard generator with a
// Bays-Durham shuffle table.
struct UniformGenerator {
  std::int32_t state = 0;
  std::array<std::int32_t, 32> table{};
  std::int32_t previous = 0;

  // state = 16807 state mod (2^31 - 1), for 0 <= state <= 2^31 - 1 (Schrage's method gives the
  // same), folding the 64-bit product at the Mersenne modulus: the step is a chain of a few cycles,
  // and it sets the pace of every draw.
  void step()
  {
    const std::uint64_t p = static_cast<std::uint64_t>(static_cast<std::uint32_t>(state)) * 16807u;
    std::uint64_t r = (p & 0x7fffffffu) + (p >> 31);
    if (r >= 0x7fffffffu) r -= 0x7fffffffu;
    state = static_cast<std::int32_t>(r);
  }

  // The next entry of the shuffle table, 1 .. 2^31 - 2: uniform() is it scaled.
  std::int32_t next()
  {
    if (state < 0 || previous == 0) {
      state = -state < 1 ? 1 : -state;
      for (int j = 39; j >= 0; --j) {
        step();
        if (j < 32) table[static_cast<std::size_t>(j)] = state;
      }
      previous = table[0];
    }
    step();
    const auto j = static_cast<std::size_t>(static_cast<std::uint32_t>(previous) >> 26);   // previous >= 0
    const std::int32_t r = table[j];
    table[j] = state;
    previous = r;
    return r;
  }

  static double scaled(std::int32_t r)
  {
    const double result = r / 2147483647.0;
    return result > 0.9999999 ? 0.9999999 : result;
  }

  double uniform() { return scaled(next()); }
};

// The library stream held for a run of uniform draws: uniform() gives what randomuniform() would,
// in the same order, from a copy of the generator that goes back to the stream at the end, so a
// draw costs neither a lock nor a call. Any other draw from the library stream waits until the
// holder goes, so the holder draws from nowhere else meanwhile.
class LibraryDraws {
public:
  LibraryDraws();
  ~LibraryDraws();
  LibraryDraws(const LibraryDraws&) = delete;
  LibraryDraws& operator=(const LibraryDraws&) = delete;
  double uniform() { return generator.uniform(); }
  // What randombinomial(n, p) would give. `start`, when not negative, must be
  // binomialstart(n, p): a caller that draws the same (n, p) again and again keeps it.
  std::int64_t binomial(std::int64_t n, double p, double start = -1);
  // The number of good ones among `sample` drawn without replacement from good + bad: a few
  // draws one by one, more by Stadlober's ratio of uniforms (HRUA), in time that does not grow
  // with the counts.
  std::int64_t hypergeometric(std::int64_t good, std::int64_t bad, std::int64_t sample);

private:
  friend class RecurringBinomial;
  UniformGenerator generator;
  UniformGenerator* source;  // the stream held: the shared one, or the task's
  std::mutex* held;
};

// Binomial draws of one p at values of n that recur, as when a multinomial is drawn taxon by
// taxon as conditional binomials, replicate after replicate: what LibraryDraws::binomial(n, p)
// gives, from the same uniforms. The inversion's running sum against a uniform is a chain of
// divisions ending in a branch that guesses wrong; instead, the inversion's cumulative
// probabilities are turned once into the smallest raw uniforms (UniformGenerator::next) that
// reach each count, so a draw becomes a count of bounds below its raw uniform. The bounds are
// kept for a few neighbouring n together (those met so far), as a lowest bound per count and how
// far above it the bound of any of those n may lie: small enough to stay in the cache, and a raw
// uniform that falls in such a gap (rarely) takes the inversion itself.
class RecurringBinomial {
public:
  // spread: about how far the n met wander (a standard deviation).
  RecurringBinomial(double p, double spread);
  std::int64_t draw(LibraryDraws& draws, std::int64_t n)
  {
    // The general draw takes the inversion for these; everything else goes its way.
    if (n < 1 || n >= (std::int64_t{1} << 31) || !inverts || static_cast<double>(n) * pp > 30) return draws.binomial(n, p);
    const auto group = static_cast<std::int32_t>(n >> shift);
    Bounds& b = kept[static_cast<std::size_t>(group) & mask];
    const std::uint32_t member = 1u << (n & ((1 << shift) - 1));
    if (b.group != group || !(b.members & member)) setup(b, group, n);
    const std::int32_t raw = draws.generator.next();
    // The bounds above raw, and those above raw - gap: the same, raw lies in no gap, and the
    // count of bounds at or under raw is the same for every n of the group. The bounds rise, so
    // those above raw are the last ones.
    const unsigned above = boundsabove(b, raw), abovegap = boundsabove(b, raw - b.gap);
    const int below = std::countr_zero(above | 1u << (window + 1));
    if (above == abovegap && below >= 1 && below <= window) [[likely]] {
      const std::int64_t ix = b.base + below - 1;
      return flip ? n - ix : ix;
    }
    return inversion(draws, n, raw);
  }

  // The counts a group of n has bounds for: from `base` on, a window around the mean.
  static constexpr int window = 11;

private:
  struct alignas(64) Bounds {
    // The lowest raw uniforms giving a count of at least base, base + 1, ..., base + window.
    std::array<std::int32_t, window + 1> bound{};
    std::int32_t group = -1;  // n >> shift of the n kept; -1: none
    std::int32_t base = 0;
    std::int32_t gap = 0;
    std::uint32_t members = 0;  // bit i: the bounds hold those of n = (group << shift) + i
  };
  // Bit k set when bound k is above raw: three comparisons of four, not a chain of twelve.
  static unsigned boundsabove(const Bounds& b, std::int32_t raw)
  {
#if defined(__SSE2__)
    const __m128i r = _mm_set1_epi32(raw);
    const auto* at = reinterpret_cast<const __m128i*>(b.bound.data());
    auto mask = [&](int i) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_load_si128(at + i), r)))); };
    return mask(0) | mask(1) << 4 | mask(2) << 8;
#else
    unsigned m = 0;
    for (int k = 0; k <= window; ++k) m |= static_cast<unsigned>(b.bound[static_cast<std::size_t>(k)] > raw) << k;
    return m;
#endif
  }
  // Adds the bounds of n to those of its group (the group's first n, or one more of it).
  void setup(Bounds& b, std::int32_t group, std::int64_t n) const;
  // The inversion itself, from the raw uniform drawn (in a gap, outside the window or at the cap).
  std::int64_t inversion(LibraryDraws& draws, std::int64_t n, std::int32_t raw) const;

  double p, pp, q, r;
  bool inverts, flip;
  int shift = 0;  // n >> shift: a group of n
  std::vector<Bounds> kept;
  std::size_t mask = 0;
};

double randomnormal();                                    // standard normal, polar method
double randomgamma(int a);                                // gamma of integer order a, unit scale
std::int64_t randombinomial(std::int64_t n, double p);    // binomial (n, p)
// The probability of 0 that the inversion of a binomial (n, p) starts from (a pow per draw).
double binomialstart(std::int64_t n, double p);

// The platform generator: a separate stream, seeded from the clock at start.
double platformRandom();                 // uniform in [0, 1) with 32-bit resolution
int platformRandomInt(int n);            // uniform integer in 0 .. n-1 (0 when n < 1)
void seedPlatformRandom(std::uint32_t seed);

// The platform generator held for a run of draws: no lock per draw, and no other draw from it
// meanwhile (which waits until the holder goes).
class PlatformDraws {
public:
  PlatformDraws();
  ~PlatformDraws();
  PlatformDraws(const PlatformDraws&) = delete;
  PlatformDraws& operator=(const PlatformDraws&) = delete;
  int index(int n);                                 // as platformRandomInt(n)
  std::int64_t binomial(std::int64_t n, double p);  // binomial (n, p), the cost not growing with n

private:
  std::mt19937* engine;  // the shared generator, or the task's
  std::unique_lock<std::mutex> lock;
};

// The random streams of one background task: copies of the library stream and of the platform
// generator as they stand when the task starts. While they are a thread's (ThreadContext::streams,
// numerics/threadcontext.h) every draw above on that thread comes from them, its seeding and the
// library's deviates included; the threads of a parallel loop of the task share them. The shared
// streams go on meanwhile as streams of their own, derived from where they stood, so nothing that
// draws beside the task repeats its numbers. When the task ends and nothing has drawn from the
// shared streams in the meantime, they go on from where the task left its own: a sequence of
// commands draws the very numbers it would have drawn from the shared streams one after another,
// and the same from one start of the program to the next.
class TaskStreams {
public:
  // The streams of a task starting now (on the thread that starts it).
  static std::shared_ptr<TaskStreams> take();
  // The task has ended: the shared streams go on from its own where they were not drawn from.
  void giveback();

  TaskStreams(const TaskStreams&) = delete;
  TaskStreams& operator=(const TaskStreams&) = delete;
  ~TaskStreams();

private:
  TaskStreams();
  friend struct TaskStreamAccess;
  struct State;
  std::unique_ptr<State> state;
};

enum class RandomStream { Library, Platform };

// A full Fisher-Yates shuffle of a[1..n], drawing from the named stream.
void shuffle(TarrayD& a, int n, RandomStream stream);
void shuffle(TarrayI& a, int n, RandomStream stream);
void shuffle(double* a, int n, RandomStream stream);
