#include "numerics/hotloops.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

std::atomic<int>& threadcount()
{
  static std::atomic<int> count = [] {
    // QARN_THREADS caps the count (benchmarks compare with one thread).
    const char* cap = std::getenv("QARN_THREADS");
    const int wanted = cap ? std::atoi(cap) : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(wanted, 1, 8);
  }();
  return count;
}

} // namespace

int workerthreads() { return threadcount().load(std::memory_order_relaxed); }

void setworkerthreads(int count) { threadcount().store(std::clamp(count, 1, 8), std::memory_order_relaxed); }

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
