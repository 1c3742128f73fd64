/*
 * Sorts through a permutation: the passes move only IPERM and read X through it. A descending
 * order comes from negating X before the passes and restoring it afterwards. X itself is
 * rearranged last, and only on request.
 */
#include "numerics/spsort.h"

#include <cstdlib>

namespace {

// SPSORT on X[1..N] and IPERM[1..N] wherever they are held.
void spsort(double* X, int N, int* IPERM, int KFLAG, int& IER)
{
  IER = 0;
  const int NN = N;
  if (NN < 1) {
    IER = 1;
    return;
  }
  const int KK = std::abs(KFLAG);
  if (KK != 1 && KK != 2) {
    IER = 2;
    return;
  }
  for (int I = 1; I <= NN; ++I) IPERM[I] = I;
  if (NN == 1) return;
  if (KFLAG <= -1)
    for (int I = 1; I <= NN; ++I) X[I] = -X[I];
  spsortpasses(IPERM, NN, [X](int i) { return X[i]; }, [] { return false; });
  if (KFLAG <= -1)
    for (int i = 1; i <= NN; ++i) X[i] = -X[i];
  if (KK == 2) {
    // IPERM doubles as the flag: a negative entry is in its place.
    for (int ISTRT = 1; ISTRT <= NN; ++ISTRT) {
      if (IPERM[ISTRT] >= 0) {
        int INDX = ISTRT, INDX0 = INDX;
        const double TEMP = X[ISTRT];
        // Follows one cycle, saving its first value. X = 30, 10, 20 has IPERM = 2, 3, 1: 10 and 20
        // move down, then TEMP puts 30 in X[3].
        while (IPERM[INDX] > 0) {
          X[INDX] = X[IPERM[INDX]];
          INDX0 = INDX;
          IPERM[INDX] = -IPERM[INDX];
          INDX = std::abs(IPERM[INDX]);
        }
        X[INDX0] = TEMP;
      }
    }
    for (int i = 1; i <= NN; ++i) IPERM[i] = -IPERM[i];
  }
}

} // namespace

void SPSORT(TarrayD& X, int N, TarrayI& IPERM, int KFLAG, int& IER) { spsort(X.data(), N, IPERM.data(), KFLAG, IER); }
