/*
 * Makes a chosen allocation of the sheet's cells fail and repeats an operation with each
 * allocation failing in turn. The counter and the flag are shared by the whole process, so only
 * one FailingAllocation can be in use at a time.
 */
#include "failingallocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "workbench/sheetgrid.h"

namespace {

// Allocations of the parallel formatting of a transform come from several threads.
std::atomic<int> remaining{0};
std::atomic<bool> failed{false};

void countdown()
{
  // fetch_sub returns the value before the subtraction: with n = 3 the calls see 3, 2, 1 and the
  // third throws. Later calls see 0 and below, so they pass.
  if (remaining.fetch_sub(1) == 1) {
    failed = true;
    throw std::bad_alloc();
  }
}

} // namespace

FailingAllocation::FailingAllocation(int n)
{
  remaining = n;
  failed = false;
  SheetGrid::allocationhook = countdown;
}

FailingAllocation::~FailingAllocation() { SheetGrid::allocationhook = nullptr; }

bool FailingAllocation::fired() const { return failed; }

int faileachallocation(const std::function<void()>& attempt, const std::function<void(int n)>& afterfailure)
{
  constexpr int limit = 10000;
  for (int n = 1; n <= limit; ++n) {
    bool fired = false;
    {
      // The scope ends before afterfailure runs, so the hook is gone and the checks can allocate
      // freely.
      FailingAllocation failing(n);
      try {
        attempt();
      } catch (const std::bad_alloc&) {
        EXPECT_TRUE(failing.fired()) << "a bad_alloc of its own at allocation " << n;
      }
      fired = failing.fired();
    }
    if (!fired) return n - 1;
    afterfailure(n);
    if (::testing::Test::HasFatalFailure()) return n;
  }
  ADD_FAILURE() << "still failing after " << limit << " allocations";
  return limit;
}
