#pragma once
// Memory that runs out in the middle of a change of the sheet: the n-th time a grid of the sheet's
// cells takes memory (SheetGrid::allocationhook) throws std::bad_alloc, once.

#include <functional>

class FailingAllocation {
public:
  // Counts from now; the n-th allocation (1 = the next one) fails.
  explicit FailingAllocation(int n);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  // Whether the failure happened.
  bool fired() const;
};

// Runs `attempt` with the first, then the second, ... allocation failing, until an attempt runs
// through without reaching its failing allocation; `afterfailure(n)` checks what the failure of
// the n-th left behind. A bad_alloc that reaches this loop is caught (a core test); under the
// window edge it was shown instead. Returns the number of failures made (0 when the attempt
// takes no memory for cells); a test fails when the attempts never run through.
int faileachallocation(const std::function<void()>& attempt, const std::function<void(int n)>& afterfailure);
