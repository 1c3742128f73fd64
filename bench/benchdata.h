#pragma once
// Data shared by the benchmarks.

#include "numerics/random.h"
#include "numerics/types.h"

// n normal values (mean 10, sd 3), the same on every call: the library stream restarted at -2.
inline TarrayD benchsample(int n)
{
  setrandomseed(-2);
  TarrayD x = newvector(n);
  for (int i = 1; i <= n; ++i) x[i] = 10 + 3 * randomnormal();
  return x;
}
