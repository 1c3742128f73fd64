#pragma once
// The kernels of non-metric scaling over the pairs of a configuration of points x[d][i]
// (dimension d = 0..D-1, point i = 0..M-1, D at most 3): row j of the pair triangle holds the pairs
// (j, j + 1 .. M - 1), and a pair named by an item is j << 16 | k. Each kernel has a copy for AVX2,
// taken where the caller says so (vectorunit()); square roots and quotients are correctly rounded
// in the vector unit too and nothing is fused, so every copy gives the bits of the plain loop.
// The kernels write only the output they are given.

#include <cstdint>

namespace pairkernels {

// Whether this processor runs the AVX2 copies (asked once).
bool vectorunit();

// The distances of row j (with `root`; else their squares) into out[0..M-j-2].
void distances(const double* const* x, int D, int M, int j, bool root, bool avx2, double* out);

// The pulls of `count` pairs of a row, whose distances row holds, into row: c = rf step / d with
// rf the pair's rank rank[q] moved into [lo[q], hi[q]], 0 for a pair inside its interval or at
// distance 0.
void pulls(int count, const std::uint32_t* rank, const int* lo, const int* hi, double step, bool avx2, double* row);

// The pulls towards the rank images, c = (image - d) / (M d), where the image is the distance of
// the pair below[q] or above[q] at the ends of the pair's target interval when its own distance
// row[q] lies outside it (0 at distance 0), into row. `points` holds x point by point (x, y) when
// D is 2 (else it is not read).
void images(int count, int M, const std::uint32_t* below, const std::uint32_t* above, const double* const* x, int D,
            const double* points, bool avx2, double* row);

// The moves of the points by the pulls of row j's pairs (in row[0..M-j-2]) added to
// disp[d][0..M-1]: the move of point p is the sum over the other points i, in ascending order, of
// -c_pi (x_i - x_p). Rows taken in ascending order sum in the order of a plain loop over a full
// matrix of pulls.
void moves(const double* row, const double* const* x, int D, int M, int j, double* const* disp);

} // namespace pairkernels
