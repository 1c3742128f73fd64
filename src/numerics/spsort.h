#pragma once
// SLATEC's SPSORT: Singleton's quicksort with a permutation vector, step for step, so that tied
// values end in the order this algorithm gives them (the order results are specified in).

#include <array>

#include "numerics/types.h"

// IPERM[1..N] receives the permutation into ascending order of X[1..N]; KFLAG 2 also rearranges X,
// KFLAG 1 leaves it (-1 and -2: descending). IER is 0, or 1 for N < 1 and 2 for a KFLAG other than
// +-1 or +-2 (nothing is sorted then). No other state is touched.
void SPSORT(TarrayD& X, int N, TarrayI& IPERM, int KFLAG, int& IER);

// SPSORT's passes over IPERM[1..NN], which holds the items to order (the indices 1..NN for
// SPSORT itself), by their values X(item). The value of the central element is taken once each
// time it changes. `stop` is asked every 65,536 steps; false when it said so.
template <class Item, class Value, class Stop>
bool spsortpasses(Item* IPERM, int NN, const Value& X, const Stop& stop)
{
  // The pending segments: the larger part is stacked, so the depth stays below log2(N) + 1.
  std::array<int, 64> IL{}, IU{};
  int M = 1, I = 1, J = NN, K = 0, L = 0, IJ = 0;
  Item LM{}, LMT{};
  double XLM = 0;
  double R = 0.375;
  unsigned ticks = 0;
  const auto tick = [&] { return (++ticks & 0xFFFFu) == 0 && stop(); };

L30:
  if (I == J) goto L80;
  if (R <= 0.5898437)
    R = R + 3.90625e-2;
  else
    R = R - 0.21875;

L40:
  if (tick()) return false;
  K = I;
  // A central element, saved in LM.
  IJ = I + static_cast<int>((J - I) * R);
  LM = IPERM[IJ];
  XLM = X(LM);
  if (const double XI = X(IPERM[I]); XI > XLM) {
    IPERM[IJ] = IPERM[I];
    IPERM[I] = LM;
    LM = IPERM[IJ];
    XLM = XI;
  }
  L = J;
  if (const double XJ = X(IPERM[J]); XJ < XLM) {
    IPERM[IJ] = IPERM[J];
    IPERM[J] = LM;
    LM = IPERM[IJ];
    XLM = XJ;
    if (const double XI = X(IPERM[I]); XI > XLM) {
      IPERM[IJ] = IPERM[I];
      IPERM[I] = LM;
      LM = IPERM[IJ];
      XLM = XI;
    }
  }
  goto L60;
L50:
  if (tick()) return false;
  LMT = IPERM[L];
  IPERM[L] = IPERM[K];
  IPERM[K] = LMT;
L60:
  if (tick()) return false;
  L = L - 1;
  if (X(IPERM[L]) > XLM) goto L60;
L70:
  if (tick()) return false;
  K = K + 1;
  if (X(IPERM[K]) < XLM) goto L70;
  if (K <= L) goto L50;
  if (L - I > J - K) {
    IL[M] = I;
    IU[M] = L;
    I = K;
    M = M + 1;
  } else {
    IL[M] = K;
    IU[M] = J;
    J = L;
    M = M + 1;
  }
  goto L90;

L80:
  M = M - 1;
  if (M == 0) return true;
  I = IL[M];
  J = IU[M];
L90:
  if (J - I >= 1) goto L40;
  if (I == 1) goto L30;
  I = I - 1;
L100:
  I = I + 1;
  if (I == J) goto L80;
  LM = IPERM[I + 1];
  XLM = X(LM);
  if (X(IPERM[I]) <= XLM) goto L100;
  K = I;
L110:
  IPERM[K + 1] = IPERM[K];
  K = K - 1;
  if (XLM < X(IPERM[K])) goto L110;
  IPERM[K + 1] = LM;
  goto L100;
}
