#pragma once
// Ascending sort of many doubles by their bit patterns (least significant digit first, eleven
// bits at a time): linear time, and for large arrays several times faster than comparison
// sorts. Equal values end up in the same places as with any other sort, except that -0 comes
// before +0; NaN goes last.

#include <cstddef>

void radixsort(double* first, std::size_t count);
