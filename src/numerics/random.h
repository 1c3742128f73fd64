#pragma once
// The library's random stream (one for the whole program, repeatable from the seed -2 that the
// main window sets) with its deviates, the platform generator (seeded from the clock), and the
// one shuffle every permutation test uses. Every draw is serialised: the UI thread and background
// tasks share the streams.

#include <cstdint>

#include "numerics/types.h"

void setrandomseed(int seed);
void resetnormaldeviate(int flag);
double randomuniform();                                   // in (0, 0.9999999]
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
