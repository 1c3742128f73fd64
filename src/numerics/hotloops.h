#pragma once
// Helpers for the hot loops of the library: threads for independent pieces of a loop, and
// copies of a kernel for wider vector units chosen when the program starts.

#include <cstddef>
#include <functional>
#include <memory>

// Threads worth starting on this machine (at least 1, at most 8; the environment variable
// QARN_THREADS lowers the count).
int workerthreads();
// Sets the count (1 to 8) for the rest of the run: tests compare threaded and single-threaded
// results.
void setworkerthreads(int count);

// Splits [begin, end) into up to workerthreads() contiguous ranges of at least `grain` indices
// and runs body on each, the calling thread taking the first; returns when all are done. Runs
// body(begin, end) directly when the range is too small to split. Each index is handled by
// exactly one call, so a loop whose iterations write disjoint results gives the same bits
// threaded or not.
void parallelranges(int begin, int end, int grain, const std::function<void(int, int)>& body);

// Uninitialised memory for count doubles (at least one). Large blocks come in huge pages where the
// system offers them: first touching thousands of small pages costs more than filling them.
struct FreeBlock {
  void operator()(double* p) const;
};
using LargeBlock = std::unique_ptr<double[], FreeBlock>;
LargeBlock largeblock(std::size_t count);

// Marks a kernel to be compiled for AVX-512, AVX2 and the baseline, the best one picked at load
// time. Floating-point contraction is off for the files using it, so every copy rounds alike.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define QARN_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QARN_VECTOR_CLONES
#endif
