#pragma once
// The library's random stream (one for the whole program, repeatable from the seed -2 that the
// main window sets) with its deviates, the platform generator (seeded from the clock), and the
// one shuffle every permutation test uses. Every draw is serialised: the UI thread and background
// tasks share the streams.

#include <array>
#include <cstddef>
#include <cstdint>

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

  void step()
  {
    const std::int32_t k = state / 127773;
    state = 16807 * (state - k * 127773) - 2836 * k;
    if (state < 0) state += 2147483647;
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
    const auto j = static_cast<std::size_t>(previous / 67108864);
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

private:
  UniformGenerator generator;
};
double randomnormal();                                    // standard normal, polar method
double randomgamma(int a);                                // gamma of integer order a, unit scale
std::int64_t randombinomial(std::int64_t n, double p);    // binomial (n, p)

// The platform generator: a separate stream, seeded from the clock at start.
double platformRandom();                 // uniform in [0, 1) with 32-bit resolution
int platformRandomInt(int n);            // uniform integer in 0 .. n-1 (0 when n < 1)
void seedPlatformRandom(std::uint32_t seed);

enum class RandomStream { Library, Platform };

// A full Fisher-Yates shuffle of a[1..n], drawing from the named stream.
void shuffle(TarrayD& a, int n, RandomStream stream);
void shuffle(TarrayI& a, int n, RandomStream stream);
