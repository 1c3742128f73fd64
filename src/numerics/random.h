#pragma once
// The library's random stream (one for the whole program, repeatable from the seed -2 that the
// main window sets) with its deviates, the platform generator (seeded from the clock), and the
// one shuffle every permutation test uses. Every draw is serialised: the UI thread and background
// tasks share the streams.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "numerics/types.h"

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

  double uniform()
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
    const double result = r / 2147483647.0;
    return result > 0.9999999 ? 0.9999999 : result;
  }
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

private:
  UniformGenerator generator;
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
  std::unique_lock<std::mutex> lock;
};

enum class RandomStream { Library, Platform };

// A full Fisher-Yates shuffle of a[1..n], drawing from the named stream.
void shuffle(TarrayD& a, int n, RandomStream stream);
void shuffle(TarrayI& a, int n, RandomStream stream);
