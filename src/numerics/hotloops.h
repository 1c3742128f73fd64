#pragma once
// Helpers for the hot loops of the library: threads for independent pieces of a loop, and
// copies of a kernel for wider vector units chosen when the program starts.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>

// Threads worth starting on this machine: the hardware's threads (at most 64), or the count that
// the environment variable QARN_THREADS or setworkerthreads sets. With the hardware's count the
// loops below measure whether their threads help: on a machine so busy that they get no more
// processor time than one thread would, loops run on their callers alone for a while. A count
// that is set is used as it is.
int workerthreads();
// Sets the count for the rest of the run (tests compare threaded and single-threaded results);
// 0 restores the default.
void setworkerthreads(int count);

// The work of a loop's index, counted in steps of about a nanosecond on one core: a multiply-add,
// a comparison, a table look-up each count one.
//
// The least work a task of the pool gets. Handing a task to another thread costs microseconds on
// a quiet machine and, on a busy one, the loop waits for the slowest thread, which may sit out
// milliseconds without a core; a loop with less work than this runs on its caller alone, and a
// longer one goes out in tasks at least this large.
inline constexpr double parallelminimumwork = 250000;

// The most work between two looks of a long loop at whether to stop: some ten milliseconds on one
// core, so that Cancel and Exit are answered within a second even on a machine many times busier
// than it has cores. Loops look by the work done, not by a count of their indices, whose work
// grows with the data.
inline constexpr double checkwork = 1e7;
// How many indices of `work` each a loop may run between two such looks (at least one).
inline int checkstride(double work)
{
  const double n = work > 0 ? checkwork / work : 2e9;
  return n >= 2e9 ? 2000000000 : std::max(1, static_cast<int>(n));
}

// Runs body(t) for t = 0 .. count - 1 on the calling thread and up to workerthreads() - 1 threads
// of one pool started once for the whole run. The indices go out in tasks of consecutive indices
// worth at least parallelminimumwork (at `work` per index; the default makes every index a task
// of its own), handed out one at a time from a shared counter, so uneven tasks balance
// themselves; a loop with less than two tasks' work runs inline. Each index must write
// only its own part of the result, which then does not depend on the number of threads. Loops
// may be nested and may run from several threads at once. Every index runs in the caller's
// thread context (numerics/threadcontext.h): its number format, random streams and collector of
// library messages. The first exception an index throws
// is rethrown once every task has ended; the indices not yet started are then skipped.
void parallelfor(int count, const std::function<void(int)>& body, double work = parallelminimumwork);

// The same for cheap indices: splits [begin, end) into contiguous ranges of at least
// parallelminimumwork (at `work` per index), up to a few per thread, and runs body(from, to) on
// each; body(begin, end) runs directly when the range holds less than two tasks' work. Each
// index is handled by exactly one call, so a loop whose iterations write disjoint results gives
// the same bits threaded or not.
void parallelranges(int begin, int end, const std::function<void(int, int)>& body, double work);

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
