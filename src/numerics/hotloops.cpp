#include "numerics/hotloops.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

int defaultthreads()
{
  // QARN_THREADS sets the count (benchmarks compare with one thread).
  const char* cap = std::getenv("QARN_THREADS");
  const int wanted = cap ? std::atoi(cap) : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(wanted, 1, 64);
}

std::atomic<int>& threadcount()
{
  static std::atomic<int> count = defaultthreads();
  return count;
}

} // namespace

int workerthreads() { return threadcount().load(std::memory_order_relaxed); }

void setworkerthreads(int count)
{
  threadcount().store(count <= 0 ? defaultthreads() : std::clamp(count, 1, 64), std::memory_order_relaxed);
}

void parallelfor(int count, const std::function<void(int)>& body)
{
  if (count <= 0) return;
  const int workers = std::min(workerthreads(), count);
  if (workers <= 1) {
    for (int t = 0; t < count; ++t) body(t);
    return;
  }
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto run = [&] {
    for (;;) {
      const int t = next.fetch_add(1);
      if (t >= count) return;
      try {
        body(t);
      } catch (...) {
        const std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        next.store(count);
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(workers) - 1);
  try {
    for (int w = 1; w < workers; ++w) pool.emplace_back(run);
  } catch (...) {
    // Fewer threads than asked for: the ones started and this one still finish the loop.
  }
  run();
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

void parallelranges(int begin, int end, int grain, const std::function<void(int, int)>& body)
{
  const int n = end - begin;
  if (n <= 0) return;
  const int parts = std::min(workerthreads(), std::max(1, n / std::max(grain, 1)));
  if (parts <= 1) {
    body(begin, end);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(parts - 1));
  const auto first = [&](int p) { return begin + static_cast<int>(static_cast<long long>(n) * p / parts); };
  for (int p = 1; p < parts; ++p) threads.emplace_back(body, first(p), first(p + 1));
  body(first(0), first(1));
  for (auto& t : threads) t.join();
}

void* largememory(std::size_t bytes)
{
  bytes = std::max<std::size_t>(bytes, 1);
  void* block = nullptr;
#if defined(__linux__)
  constexpr std::size_t hugepage = std::size_t{2} << 20;
  if (bytes >= 2 * hugepage) {
    if (posix_memalign(&block, hugepage, bytes) != 0) throw std::bad_alloc();
    madvise(block, (bytes + hugepage - 1) / hugepage * hugepage, MADV_HUGEPAGE);
    return block;
  }
#endif
  block = std::malloc(bytes);
  if (!block) throw std::bad_alloc();
  return block;
}

void freelargememory(void* p) { std::free(p); }
