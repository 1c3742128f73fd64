#pragma once
// Helpers for the hot loops of the library: threads for independent pieces of a loop, and
// copies of a kernel for wider vector units chosen when the program starts.

#include <cstddef>
#include <functional>
#include <memory>

// Threads worth starting on this machine: the hardware's threads (at most 64), or the count that
// the environment variable QARN_THREADS or setworkerthreads sets.
int workerthreads();
// Sets the count for the rest of the run (tests compare threaded and single-threaded results);
// 0 restores the default.
void setworkerthreads(int count);

// Runs body(t) for t = 0 .. count - 1 on the calling thread and up to workerthreads() - 1 threads
// of one pool started once for the whole run, handing tasks out one at a time from a shared
// counter, so uneven tasks balance themselves; each task must write only its own part of the
// result, which then does not depend on the number of threads. Loops may be nested and may run
// from several threads at once. The first exception a task throws is rethrown after every thread
// has left the loop.
void parallelfor(int count, const std::function<void(int)>& body);

// Splits [begin, end) into up to workerthreads() contiguous ranges of at least `grain` indices
// and runs body on each on the pool above; returns when all are done. Runs
// body(begin, end) directly when the range is too small to split. Each index is handled by
// exactly one call, so a loop whose iterations write disjoint results gives the same bits
// threaded or not.
void parallelranges(int begin, int end, int grain, const std::function<void(int, int)>& body);

// Uninitialised memory of `bytes` bytes (at least one), aligned for any type; released with
// freelargememory. Large blocks come in huge pages where the system offers them: first touching
// thousands of small pages costs more than filling them.
void* largememory(std::size_t bytes);
void freelargememory(void* p);

// The same for count doubles, owned.
struct FreeBlock {
  void operator()(double* p) const { freelargememory(p); }
};
using LargeBlock = std::unique_ptr<double[], FreeBlock>;
inline LargeBlock largeblock(std::size_t count) { return LargeBlock(static_cast<double*>(largememory(count * sizeof(double)))); }

// An allocator for containers of millions of elements, from largememory.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(largememory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { freelargememory(p); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

// Marks a kernel to be compiled for AVX-512, AVX2 and the baseline, the best one picked at load
// time. Floating-point contraction is off for the files using it, so every copy rounds alike.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define QARN_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QARN_VECTOR_CLONES
#endif
