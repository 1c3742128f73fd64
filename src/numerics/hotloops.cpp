#include "numerics/hotloops.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

namespace {

// One loop handed to the pool: its tasks are taken from `next` by the calling thread and by up to
// `room` pool threads that join it while it is open.
struct Job {
  const std::function<void(int)>* body = nullptr;
  int count = 0;
  int room = 0;
  std::atomic<int> next{0};
  int helpers = 0; // pool threads inside the job, guarded by the pool's mutex
  std::exception_ptr failure;
  std::mutex failureMutex;

  void runtasks()
  {
    for (;;) {
      const int t = next.fetch_add(1, std::memory_order_relaxed);
      if (t >= count) return;
      try {
        (*body)(t);
      } catch (...) {
        const std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        next.store(count, std::memory_order_relaxed);
      }
    }
  }
};

// Threads started once and kept for the whole run: starting threads for every loop cost more
// than many of the loops themselves. Several loops may be open at once (two windows computing,
// or a loop inside a task of another); a thread that opened a loop works on it itself, so every
// loop finishes even when no pool thread is free.
class Pool {
public:
  // Never destroyed: its threads sleep until the process ends.
  static Pool& instance()
  {
    static Pool* pool = new Pool;
    return *pool;
  }

  void run(int count, int threads, const std::function<void(int)>& body)
  {
    Job job;
    job.body = &body;
    job.count = count;
    job.room = threads - 1;
    {
      const std::lock_guard lock(mutex_);
      grow(job.room);
      open_.push_back(&job);
    }
    wake_.notify_all();
    job.runtasks();
    {
      std::unique_lock lock(mutex_);
      open_.erase(std::find(open_.begin(), open_.end(), &job));
      left_.wait(lock, [&] { return job.helpers == 0; });
    }
    if (job.failure) std::rethrow_exception(job.failure);
  }

private:
  Pool() = default;

  // More threads when a loop asks for more than have been started (up to the 63 helpers that the
  // largest count allows); a thread that cannot be started leaves the work to the others.
  void grow(int wanted)
  {
    while (static_cast<int>(threads_.size()) < wanted) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (...) {
        return;
      }
    }
  }

  Job* joinable()
  {
    for (Job* job : open_)
      if (job->helpers < job->room && job->next.load(std::memory_order_relaxed) < job->count) return job;
    return nullptr;
  }

  void serve()
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      Job* job = nullptr;
      wake_.wait(lock, [&] { return (job = joinable()) != nullptr; });
      ++job->helpers;
      lock.unlock();
      job->runtasks();
      lock.lock();
      if (--job->helpers == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, left_;
  std::vector<Job*> open_;
  std::vector<std::thread> threads_;
};

} // namespace

void parallelfor(int count, const std::function<void(int)>& body)
{
  if (count <= 0) return;
  const int workers = std::min(workerthreads(), count);
  if (workers <= 1) {
    for (int t = 0; t < count; ++t) body(t);
    return;
  }
  Pool::instance().run(count, workers, body);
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
  const auto first = [&](int p) { return begin + static_cast<int>(static_cast<long long>(n) * p / parts); };
  Pool::instance().run(parts, parts, [&](int p) { body(first(p), first(p + 1)); });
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
