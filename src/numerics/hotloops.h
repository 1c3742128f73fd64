#pragma once
// Helpers for the hot loops of the library: threads for independent pieces of a loop, memory for
// large blocks, and small kernels that several loops share (copies of a kernel for wider vector
// units: numerics/cpudispatch.h).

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

// The arrays of one computation in one block of `bytes` bytes (at least one), handed out by take.
// From a quarter of a megabyte on it is a mapping of its own: its memory goes back to the system
// when the block is freed, whichever thread held it, and is not kept in the allocator's pool of
// that thread for a computation that never runs there again. Smaller blocks come from the
// allocator, whose pool spares them first touching their pages at every run. Throws
// std::bad_alloc when the system refuses.
class BlockStore {
public:
  explicit BlockStore(std::size_t bytes);
  ~BlockStore();
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;
  // The next count elements of type T, at a multiple of 64 bytes from the start (not checked
  // against the size: the caller asks for what it counted in `bytes`).
  template <class T>
  T* take(std::size_t count)
  {
    used = (used + 63) / 64 * 64;
    T* p = reinterpret_cast<T*>(base + used);
    used += count * sizeof(T);
    return p;
  }
private:
  static constexpr std::size_t mapped = std::size_t(1) << 18;
  std::size_t size, used = 0;
  char* base = nullptr;
};

// t[j] += c0 r0[j], then c1 r1[j], c2 r2[j] and c3 r3[j], for j in [from, to): the terms one
// after the other, as four passes would add them, with one load and store of t.
inline void addfour(double* t, double c0, const double* r0, double c1, const double* r1, double c2, const double* r2,
                    double c3, const double* r3, int from, int to)
{
  for (int j = from; j < to; ++j) {
    double x = t[j];
    x += c0 * r0[j];
    x += c1 * r1[j];
    x += c2 * r2[j];
    x += c3 * r3[j];
    t[j] = x;
  }
}
