#pragma once
// Fisher's exact test of independence for an r x c table of counts, by the network algorithm of
// Mehta and Patel. The p value is the total probability of the tables with the observed margins
// that are at most as probable as the observed one (on the log scale, within `tol`). Plain C++: it
// runs on a window's background task and reports through FexactStatus instead of dialogs.

#include <atomic>
#include <string>

#include "numerics/types.h"

struct FexactStatus {
  bool exact_err = false;
  std::string errmsg; // the last failure
  // Whole seconds since the test started, counted by the caller's timer; the test gives up once
  // they exceed timelimit. Null: no limit.
  const std::atomic<int>* exact_seconds = nullptr;
  int timelimit = 60;
  // Set by the caller to abandon the test (no message; exact_err set).
  const std::atomic<bool>* cancelled = nullptr;
};

// table[1..nrow][1..ncol]. pre: the p value; prt: the probability of the observed table. On failure
// exact_err is set with its message in errmsg, and pre and prt are not to be used.
void fexact(int nrow, int ncol, const TarrayII& table, double& prt, double& pre, FexactStatus& status);

namespace fexactlimits {
inline constexpr int maxcells = 60;
inline constexpr int maxtotal_large = 120;  // for tables of more than 6 cells
inline constexpr int maxtotal_tworow = 500;  // for those of them with two rows or two columns
inline constexpr long long maxtotal = 10000000; // any table: the log factorials are held in memory
} // namespace fexactlimits
