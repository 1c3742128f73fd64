#pragma once
// The shared array types of the numerical library. Vectors and matrices are used from index 1;
// element 0 is allocated and never read, so a vector of n values has n + 1 entries.

#include <cstdint>
#include <vector>

using TarrayD = std::vector<double>;
using TarrayDD = std::vector<TarrayD>;
using TarrayDDD = std::vector<TarrayDD>;
using TarrayI = std::vector<int>;
using TarrayII = std::vector<TarrayI>;
// The extended-precision arrays are plain doubles on every platform we build for.
using TarrayE = TarrayD;
using TarrayEE = TarrayDD;
// ARGB colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7 (the layout of QRgb).
using TAlphaColor = std::uint32_t;
using TarrayCol = std::vector<TAlphaColor>;

// A missing value in every numeric array, and a missing group number.
inline constexpr double MISSING_VALUE = 2147483647.0;
inline constexpr int MISSING_GROUP = 2147483647;

inline bool ismissing(double x) { return x == MISSING_VALUE; }

// Allocation with the unused element 0: n values, or rows x cols values.
inline TarrayD newvector(int n) { return TarrayD(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, 0.0); }
inline TarrayI newivector(int n) { return TarrayI(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, 0); }
inline TarrayDD newmatrix(int rows, int cols) { return TarrayDD(static_cast<std::size_t>(rows < 0 ? 0 : rows) + 1, newvector(cols)); }
inline TarrayII newimatrix(int rows, int cols) { return TarrayII(static_cast<std::size_t>(rows < 0 ? 0 : rows) + 1, newivector(cols)); }

// The highest index of a 1-based vector (its count of values).
template <class V>
inline int highindex(const V& v) { return v.empty() ? 0 : static_cast<int>(v.size()) - 1; }
