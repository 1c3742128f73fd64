#pragma once
// Ascending sort of many doubles by their bit patterns (least significant digit first, eleven
// bits at a time): linear time, and for large arrays several times faster than comparison
// sorts. Equal values end up in the same places as with any other sort, except that -0 comes
// before +0; NaN goes last.

#include <cstddef>
#include <cstdint>

void radixsort(double* first, std::size_t count);

// The same order as a permutation: order[0..count-1] receives the indices of values, ascending by
// value (equal values in index order). values is left as it is.
void radixorder(const double* values, std::size_t count, std::uint32_t* order);
