#include "numerics/hotloops.h"

#include "numerics/threadcontext.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The count QARN_THREADS sets (benchmarks compare with one thread), or 0.
int envthreads()
{
  const char* cap = std::getenv("QARN_THREADS");
  return cap && std::atoi(cap) > 0 ? std::clamp(std::atoi(cap), 1, 64) : 0;
}

int hardwarethreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64); }

std::atomic<int>& threadcount()
{
  static std::atomic<int> count = envthreads() > 0 ? envthreads() : hardwarethreads();
  return count;
}

// True while the count is the hardware's, which the pool may use less of when the threads do not
// help (below); a count set by QARN_THREADS or setworkerthreads is kept to the letter.
std::atomic<bool>& adaptive()
{
  static std::atomic<bool> on = envthreads() == 0;
  return on;
}

} // namespace

int workerthreads() { return threadcount().load(std::memory_order_relaxed); }

void setworkerthreads(int count)
{
  const int set = count > 0 ? std::clamp(count, 1, 64) : envthreads();
  threadcount().store(set > 0 ? set : hardwarethreads(), std::memory_order_relaxed);
  adaptive().store(set == 0, std::memory_order_relaxed);
}

namespace {

// A pause in a loop waiting on another thread.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Nanoseconds of processor time this thread has had (0 where it cannot be told).
long long threadcputime()
{
#if defined(__linux__)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
  return 0;
}

long long nanosecondsnow()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether the threads help. On a busy machine they may get little processor time (the scheduler
// shares the processors between programs, or between login sessions, before their threads), and
// a loop spread over them then lasts longer than on its caller alone, waiting for the slowest.
// Each loop spread over the threads measures the processor time its tasks had against its own
// wall time; when that was hardly more than one processor's, the loops that follow run on their
// callers alone, until they have taken `factor` times as long as the failed loop (or `factor`
// seconds have passed); then one tries the threads again. The factor doubles after each try
// that finds them still not helping, so the tries cost a shrinking share of the time. A loop of
// far more work than that time owed tries the threads at once: a short loop that ended before
// its helpers woke would otherwise send a long one after it to a single core.
class Helpfulness {
public:
  static Helpfulness& instance()
  {
    static Helpfulness h;
    return h;
  }
  // For a loop of about `work` nanoseconds on one core.
  bool threadsnow(double work) const
  {
    const std::lock_guard lock(mutex_);
    return owed_ <= 0 || nanosecondsnow() >= retry_ || work > outgrown * static_cast<double>(owed_);
  }
  // A loop that ran on its caller alone instead of on the threads.
  void ranalone(long long wall)
  {
    const std::lock_guard lock(mutex_);
    owed_ -= wall;
  }
  // A loop on the threads: its wall time and its tasks' processor time.
  void ranspread(long long wall, long long cpu)
  {
    if (wall <= 0 || cpu <= 0) return;
    const std::lock_guard lock(mutex_);
    if (static_cast<double>(cpu) >= helpful * static_cast<double>(wall)) {
      owed_ = 0;
      factor_ = firstfactor;
      return;
    }
    owed_ = factor_ * wall;
    retry_ = nanosecondsnow() + factor_ * 1'000'000'000;
    factor_ = std::min(2 * factor_, lastfactor);
  }

private:
  static constexpr double helpful = 1.3; // processors' time per wall time
  static constexpr double outgrown = 4;  // a loop's work per time owed that tries the threads
  static constexpr long long firstfactor = 4, lastfactor = 64;
  mutable std::mutex mutex_;
  long long owed_ = 0, retry_ = 0, factor_ = firstfactor;
};

// One loop handed to the pool: its tasks are taken from `next` by the calling thread and by up to
// `room` pool threads that join it while tasks are left. The caller waits for the tasks to end,
// not for the threads: a thread that joined late, or lost its core after its last task, holds
// nothing up. Shared, as such a thread may still look at the job after the caller has gone.
struct Job {
  const std::function<void(int)>* body = nullptr;
  // The caller's: the pool's threads run its tasks with the number format, random streams and
  // message collector of the task or pass that started the loop.
  ThreadContext context;
  int count = 0;
  int room = 0;
  bool measured = false;
  std::atomic<int> next{0};
  std::atomic<int> ended{0};
  std::atomic<bool> failed{false};
  std::atomic<long long> cpu{0}; // processor time of the tasks when measured, ns
  int helpers = 0; // pool threads inside the job, guarded by the pool's mutex
  std::exception_ptr failure;
  std::mutex failureMutex;

  bool open() const { return next.load(std::memory_order_relaxed) < count; }

  // True when this thread ended the job's last task.
  bool runtasks()
  {
    bool last = false;
    for (;;) {
      const int t = next.fetch_add(1, std::memory_order_relaxed);
      if (t >= count) return last;
      if (!failed.load(std::memory_order_relaxed)) {
        const long long start = measured ? threadcputime() : 0;
        try {
          (*body)(t);
        } catch (...) {
          const std::lock_guard lock(failureMutex);
          if (!failure) failure = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
        }
        if (measured) cpu.fetch_add(threadcputime() - start, std::memory_order_relaxed);
      }
      // Release: the task's writes are seen by the caller that reads the count.
      last = ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count;
    }
  }
  bool finished() const { return ended.load(std::memory_order_acquire) == count; }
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

  // Runs the loop on `threads` threads; with `measure`, tells Helpfulness how it went.
  void run(int count, int threads, const std::function<void(int)>& body, bool measure)
  {
    const long long start = measure ? nanosecondsnow() : 0;
    const auto job = std::make_shared<Job>();
    job->body = &body;
    job->context = threadcontext();
    job->count = count;
    job->room = threads - 1;
    job->measured = measure;
    {
      const std::lock_guard lock(mutex_);
      grow(job->room);
      open_.push_back(job);
    }
    // As many threads as the job has room for; waking them all would make the idle ones queue
    // on the mutex for nothing.
    for (int k = 0; k < job->room; ++k) wake_.notify_one();
    const bool last = job->runtasks();
    // The other threads' last tasks mostly end within a task's time. Waiting for them awake
    // keeps this thread's core, which on a busy machine it may wait milliseconds to get back
    // once asleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (!last && !job->finished() && std::chrono::steady_clock::now() < until) relax();
    {
      std::unique_lock lock(mutex_);
      open_.erase(std::find(open_.begin(), open_.end(), job));
      if (!last) ended_.wait(lock, [&] { return job->finished(); });
    }
    if (job->failure) std::rethrow_exception(job->failure);
    if (measure) Helpfulness::instance().ranspread(nanosecondsnow() - start, job->cpu.load(std::memory_order_relaxed));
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

  std::shared_ptr<Job> joinable()
  {
    for (const auto& job : open_)
      if (job->helpers < job->room && job->open()) return job;
    return nullptr;
  }

  void serve()
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      std::shared_ptr<Job> job;
      wake_.wait(lock, [&] { return (job = joinable()) != nullptr; });
      ++job->helpers;
      lock.unlock();
      bool last = false;
      {
        const ThreadContextScope context(job->context);
        last = job->runtasks();
      }
      lock.lock();
      --job->helpers;
      if (last) ended_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, ended_;
  std::vector<std::shared_ptr<Job>> open_;
  std::vector<std::thread> threads_;
};

// Tasks worth handing out for `count` indices of `work` each: every task at least
// parallelminimumwork, at most one per index.
int taskcount(int count, double work)
{
  if (!(work > 0)) return 1;
  const double tasks = std::floor(static_cast<double>(count) * work / parallelminimumwork);
  return static_cast<int>(std::clamp(tasks, 1.0, static_cast<double>(count)));
}

// The first index of part p of [begin, begin + n) cut into `parts` near-equal parts.
int partstart(int begin, int n, int parts, int p) { return begin + static_cast<int>(static_cast<long long>(n) * p / parts); }

// The threads a loop of `tasks` tasks and `work` in all goes to; with 1, the loop runs inline.
// `alone` is set when the loop would have gone to the threads but for Helpfulness.
int threadsfor(int tasks, double work, bool& alone)
{
  const int threads = std::min(workerthreads(), tasks);
  alone = threads > 1 && adaptive().load(std::memory_order_relaxed) && !Helpfulness::instance().threadsnow(work);
  return alone ? 1 : threads;
}

// Runs `run`, timed for Helpfulness when `alone`.
template <class Inline>
void runalone(bool alone, Inline run)
{
  const long long start = alone ? nanosecondsnow() : 0;
  run();
  if (alone) Helpfulness::instance().ranalone(nanosecondsnow() - start);
}

} // namespace

void parallelfor(int count, const std::function<void(int)>& body, double work)
{
  if (count <= 0) return;
  const int tasks = taskcount(count, work);
  bool alone = false;
  const int workers = threadsfor(tasks, static_cast<double>(count) * (work > 0 ? work : parallelminimumwork), alone);
  if (workers <= 1) {
    runalone(alone, [&] {
      for (int t = 0; t < count; ++t) body(t);
    });
    return;
  }
  const bool measure = adaptive().load(std::memory_order_relaxed);
  if (tasks == count) {
    Pool::instance().run(count, workers, body, measure);
    return;
  }
  Pool::instance().run(
      tasks, workers,
      [&](int p) {
        const int last = partstart(0, count, tasks, p + 1);
        for (int t = partstart(0, count, tasks, p); t < last; ++t) body(t);
      },
      measure);
}

void parallelranges(int begin, int end, const std::function<void(int, int)>& body, double work)
{
  const int n = end - begin;
  if (n <= 0) return;
  // A few ranges per thread, so that a thread without a core for a while leaves its share to
  // the others.
  const int parts = std::min(taskcount(n, work), 4 * workerthreads());
  bool alone = false;
  const int workers = threadsfor(parts, static_cast<double>(n) * work, alone);
  if (workers <= 1) {
    runalone(alone, [&] { body(begin, end); });
    return;
  }
  Pool::instance().run(
      parts, workers, [&](int p) { body(partstart(begin, n, parts, p), partstart(begin, n, parts, p + 1)); },
      adaptive().load(std::memory_order_relaxed));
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

BlockStore::BlockStore(std::size_t bytes) : size(std::max<std::size_t>(bytes, 1))
{
#if defined(__linux__)
  if (size < mapped) {
    base = static_cast<char*>(std::malloc(size));
    if (!base) throw std::bad_alloc();
    return;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (size >= (std::size_t(4) << 20)) madvise(p, size, MADV_HUGEPAGE);
  base = static_cast<char*>(p);
#else
  base = static_cast<char*>(largememory(size));
#endif
}

BlockStore::~BlockStore()
{
#if defined(__linux__)
  if (size < mapped) std::free(base);
  else munmap(base, size);
#else
  freelargememory(base);
#endif
}
