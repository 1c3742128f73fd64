/*
 * Runs a counted loop on threads started for each call and joined before it returns, with the
 * calling thread working alongside them; the worker limit is shared by the whole process.
 */
#include "numerics/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> workerLimit{0};

} // namespace

int parallelworkers()
{
  const int limit = workerLimit.load();
  if (limit > 0) return limit;
  const unsigned hw = std::thread::hardware_concurrency();
  // hardware_concurrency may report 0 when it cannot tell; the cap of 64 binds this default only,
  // not a limit that was set.
  return hw == 0 ? 1 : static_cast<int>(std::min(hw, 64u));
}

void setparallelworkers(int limit) { workerLimit.store(limit < 0 ? 0 : limit); }

void parallelfor(int count, const std::function<void(int)>& body)
{
  if (count <= 0) return;
  const int workers = std::min(parallelworkers(), count);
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
        // Ends the handing out: later fetches see at least count, while tasks already running
        // finish.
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
  // After the joins no worker can write failure, so it is read without the mutex.
  if (failure) std::rethrow_exception(failure);
}
