// The helpers of the hot loops: ranges split over threads, matrices in one block, and the radix
// sort against the library's sort.
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/radixsort.h"
#include "numerics/random.h"
#include "numerics/rowmatrix.h"
#include "numerics/sorting.h"

namespace {

TEST(ParallelRanges, EveryIndexOnceWhateverTheThreadsAndWork)
{
  const int before = workerthreads();
  const double task = parallelminimumwork;
  for (int threads : {1, 3, 8})
    for (auto [begin, end, work] : std::vector<std::tuple<int, int, double>>{
             {0, 0, task}, {5, 6, 10 * task}, {1, 1001, task / 7}, {-3, 40, task / 100}, {0, 17, task}, {0, 5000, 1}, {0, 100, 0}}) {
      setworkerthreads(threads);
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(end - begin + 1));
      std::atomic<int> calls = 0;
      parallelranges(
          begin, end,
          [&](int a, int b) {
            ++calls;
            EXPECT_LT(a, b);
            // Every range but a whole loop run directly holds at least a task's work.
            if (calls > 1 || b - a < end - begin) {
              EXPECT_GE((b - a) * work, task) << a << ".." << b;
            }
            for (int i = a; i < b; ++i) ++seen[static_cast<std::size_t>(i - begin)];
          },
          work);
      for (int i = begin; i < end; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i - begin)], 1) << i;
      EXPECT_LE(calls, std::max(1, std::min(4 * threads, static_cast<int>((end - begin) * work / task))));
    }
  setworkerthreads(before);
}

// A loop with less than two tasks' work stays on its caller; a longer one gives each task
// consecutive indices worth at least a task, each index once.
TEST(ParallelFor, LittleWorkStaysOnTheCallerAndTasksAreLargeEnough)
{
  const int before = workerthreads();
  setworkerthreads(8);
  const auto caller = std::this_thread::get_id();
  for (auto [count, work] : std::vector<std::pair<int, double>>{{1, 1e12}, {100, parallelminimumwork / 51}, {1000, 1}, {5, 0}}) {
    std::atomic<int> elsewhere = 0, runs = 0;
    parallelfor(count, [&](int) {
      ++runs;
      if (std::this_thread::get_id() != caller) ++elsewhere;
    }, work);
    EXPECT_EQ(runs, count);
    EXPECT_EQ(elsewhere, 0) << count << " x " << work;
  }
  // Tasks of at least four indices: the indices a thread runs come in runs of four or more.
  constexpr int count = 4000;
  std::vector<std::thread::id> by(count);
  std::vector<std::atomic<int>> seen(count);
  parallelfor(count, [&](int t) {
    by[static_cast<std::size_t>(t)] = std::this_thread::get_id();
    ++seen[static_cast<std::size_t>(t)];
    // Enough work in each task that the pool's threads take some.
    volatile double x = 0;
    for (int k = 0; k < 20000; ++k) x = x + 1;
  }, parallelminimumwork / 4);
  for (int t = 0; t < count; ++t) ASSERT_EQ(seen[static_cast<std::size_t>(t)], 1) << t;
  int start = 0;
  for (int t = 1; t <= count; ++t)
    if (t == count || by[static_cast<std::size_t>(t)] != by[static_cast<std::size_t>(start)]) {
      EXPECT_GE(t - start, 4) << "indices " << start << ".." << t - 1;
      start = t;
    }
  setworkerthreads(before);
}

// With the hardware's thread count a loop whose threads got no processor time sends the loops
// after it to their callers for a while, but not a loop of far more work: a short loop whose
// helpers had not woken must not send a long one to a single core. The long loop's first index
// waits for another thread to run an index (alone, it waits out its five seconds).
TEST(ParallelFor, ALongLoopAfterAShortOneWhoseThreadsDidNotHelpStillSpreads)
{
  setworkerthreads(0);
  if (workerthreads() < 2) GTEST_SKIP() << "one processor";
  // Tasks that sleep count no processor time: the threads look of no help.
  parallelfor(2, [](int) { std::this_thread::sleep_for(std::chrono::microseconds(300)); }, parallelminimumwork);
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> elsewhere{false};
  parallelfor(64, [&](int t) {
    if (std::this_thread::get_id() != caller) elsewhere = true;
    if (t != 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!elsewhere && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }, 1e9);
  EXPECT_TRUE(elsewhere);
  setworkerthreads(0);
}

// The pool is shared: loops inside tasks of other loops, loops opened from several threads at
// once and a failing task must all end with every task run exactly once (or the failure
// rethrown to its own caller) and never hang.
TEST(ParallelFor, NestedConcurrentAndFailingLoopsOnTheSharedPool)
{
  const int before = workerthreads();
  for (int threads : {2, 3, 8, 20}) {
    setworkerthreads(threads);
    for (int round = 0; round < 20; ++round) {
      constexpr int outer = 13, inner = 37, callers = 4;
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(callers * outer * inner));
      std::vector<std::thread> users;
      std::atomic<int> failures = 0;
      for (int u = 0; u < callers; ++u)
        users.emplace_back([&, u] {
          parallelfor(outer, [&](int o) {
            parallelfor(inner, [&](int i) { ++seen[static_cast<std::size_t>((u * outer + o) * inner + i)]; });
          });
          try {
            parallelfor(50, [&](int t) {
              if (t == 7 + u) throw std::runtime_error("task failed");
            });
          } catch (const std::runtime_error&) {
            ++failures;
          }
        });
      for (auto& t : users) t.join();
      for (std::size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k], 1) << k << " on " << threads << " threads";
      EXPECT_EQ(failures, callers);
    }
  }
  setworkerthreads(before);
}

// Every index of a loop, on whichever thread, writes numbers with the caller's separator and
// reports the library's messages to the caller's collector; the loop leaves no context behind.
TEST(ParallelFor, IndicesRunInTheCallersContext)
{
  const int before = workerthreads();
  setworkerthreads(4);
  std::vector<std::string> collected;
  std::atomic<int> otherseparator = 0;
  std::thread([&] {
    const NumberFormatScope comma(',');
    MessageCollector collector;
    parallelfor(64, [&](int t) {
      if (formatgeneral(t + 0.5, 5) != std::to_string(t) + ",5") ++otherseparator;
      librarymessage("index " + std::to_string(t));
    });
    collected = collector.messages();
  }).join();
  EXPECT_EQ(otherseparator, 0);
  EXPECT_EQ(collected.size(), 64u);
  // The pool's threads are back in their own context: a loop without a scope writes "."
  parallelfor(64, [&](int t) {
    if (formatgeneral(t + 0.5, 5) != std::to_string(t) + ".5") ++otherseparator;
  });
  EXPECT_EQ(otherseparator, 0);
  setworkerthreads(before);
}

TEST(RowMatrix, RowsInOneBlockCopiesAndReshaping)
{
  RowMatrix m(3, 2);
  EXPECT_EQ(m[3][2], 0.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) m[i][j] = 10 * i + j;
  EXPECT_EQ(&m[2][1], &m[1][2] + 1) << "row after row";
  const TarrayDD a = m.toarray();
  EXPECT_EQ(a[3][1], 31);
  const RowMatrix back = RowMatrix::fromarray(a, 3, 2);
  RowMatrix copy = back;
  copy[1][1] = -1;
  EXPECT_EQ(back[1][1], 11) << "copies own their block";
  const double* block = &copy[1][1];
  RowMatrix smaller = std::move(copy).reshaped(2, 3);
  EXPECT_EQ(&smaller[1][1], block) << "the block is reused";
  EXPECT_EQ(smaller.rows(), 2);
  EXPECT_EQ(smaller.cols(), 3);
  EXPECT_EQ(smaller[2][3], 0.0);
  RowMatrix larger = std::move(smaller).reshaped(5, 5);
  EXPECT_EQ(larger[5][5], 0.0);
}

// A table shows a matrix's block through a handle: the block outlives the matrix and is never
// reused under it.
TEST(RowMatrix, ASharedBlockOutlivesItsMatrixAndIsNotReused)
{
  std::shared_ptr<const double> shown;
  {
    RowMatrix m(3, 2);
    m[3][2] = 32;
    shown = m.shared();
    RowMatrix moved = std::move(m);
    EXPECT_EQ(moved.shared(), shown) << "a move keeps the block";
    RowMatrix other = std::move(moved).reshaped(2, 2);
    EXPECT_NE(other.shared(), shown) << "a shared block is not reused";
    EXPECT_EQ(other[2][2], 0.0);
  }
  EXPECT_EQ(shown.get()[2 * 2 + 2], 32) << "element (3, 2) after its matrix went";
}

TEST(RadixSort, SortsLikeSortvector)
{
  setrandomseed(-5);
  std::vector<std::vector<double>> cases = {{}, {2}, {3, -1}, {0.5, -0.0, 0.0, -7, 1e308, -1e308, 5e-324, -5e-324, 3, 3}};
  for (int n : {511, 512, 3000, 70000}) {
    std::vector<double> v(static_cast<std::size_t>(n));
    // Duplicates, both signs, magnitudes from tiny to huge.
    for (double& x : v) x = std::ldexp(std::floor(randomuniform() * 200) - 100, static_cast<int>(randomuniform() * 80) - 40);
    cases.push_back(v);
  }
  std::vector<double> same(5000, 4.25);
  cases.push_back(same);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size());
    std::vector<double> got = c;
    radixsort(got.data(), got.size());
    TarrayD want = newvector(0);
    want.insert(want.end(), c.begin(), c.end());
    sortvector(highindex(want), want);
    for (std::size_t i = 0; i < c.size(); ++i) ASSERT_EQ(got[i], want[i + 1]) << i;
    for (std::size_t i = 1; i < got.size(); ++i) {
      if (got[i] == 0 && got[i - 1] == 0) {
        EXPECT_FALSE(!std::signbit(got[i - 1]) && std::signbit(got[i])) << "-0 before +0";
      }
    }
    // The permutation: the same sorted values, every index once, equal values in index order.
    std::vector<std::uint32_t> order(c.size());
    radixorder(c.data(), c.size(), order.data());
    std::vector<char> seen(c.size(), 0);
    for (std::size_t i = 0; i < c.size(); ++i) {
      ASSERT_LT(order[i], c.size());
      ASSERT_FALSE(seen[order[i]]);
      seen[order[i]] = 1;
      ASSERT_EQ(std::memcmp(&c[order[i]], &got[i], sizeof(double)), 0) << i;
      if (i > 0 && std::memcmp(&c[order[i]], &c[order[i - 1]], sizeof(double)) == 0) {
        ASSERT_LT(order[i - 1], order[i]);
      }
    }
  }
}

} // namespace
