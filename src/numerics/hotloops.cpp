#include "numerics/hotloops.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

int workerthreads()
{
  static const int count = [] {
    // QARN_THREADS caps the count (benchmarks compare with one thread).
    const char* cap = std::getenv("QARN_THREADS");
    const int wanted = cap ? std::atoi(cap) : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(wanted, 1, 8);
  }();
  return count;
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
