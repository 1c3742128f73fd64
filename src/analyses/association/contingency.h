#pragma once
// The contingency table's computations: the chi-square test of independence of an r x c table of
// counts with its Monte Carlo p value, the chi-square goodness of fit of observed against
// expected counts with its own Monte Carlo p value, the residual grid and the report text.

#include <QString>

#include <functional>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace contingency {

// Chi-square statistics of the table nn[1..ni][1..nj]; empty rows and columns count as absent.
void cntab1(const TarrayII& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv, double& ccc);

// A Monte Carlo p value, or the reason there is none: fault is randomtable's fault of the first
// draw (3 a zero row total, 4 a zero column total, 5 a total above 30000; 1 and 2 fewer than two
// rows or columns) for a table; 1 for a goodness of fit whose expected values sum to 0, 5 for one
// of more than 30000 counts.
struct MonteCarlo {
  double p = 1;
  int fault = 0;
  bool stopped = false; // keepgoing answered false: p is not set
};

// B random tables with the margins of nn (platform generator), counted when their chi-square is
// at least chisqorg. `keepgoing`, when given, is asked before every table with the share done.
MonteCarlo montecarl(const TarrayII& nn, int ni, int nj, double chisqorg, int B,
                     const std::function<bool(double)>& keepgoing = {});
// The error message of a table's Monte Carlo fault; empty for the faults shown without one.
QString montecarlmessage(int fault);
// A failure of Fisher's exact test that only says the table is too large for it (the size limits
// and the exhausted workspaces).
bool toolargeforexact(const QString& message);
// A failure of Fisher's exact test that says it ran past its time limit.
bool timedoutexact(const QString& message);
// Why the exact test's result is not available, for the report ("the table is too large for the
// exact test", "the test ran past its time limit", else the failure's own message).
QString exactfailurereason(const QString& message);

// Goodness of fit of observed[1..n] against expected[1..n] (expected >= 0). A row with expected 0
// and an observed count makes the statistic infinite (p = 0): that count cannot occur.
struct Fit {
  double chisq = 0, df = 0, p = 1;
};
Fit fittest(const TarrayD& observed, const TarrayD& expected, int n);
// B samples of sum(truncated observed) counts drawn into the rows with probability proportional
// to the expected values, counted when their statistic is at least chisqorg. `keepgoing` as above.
MonteCarlo montecarl_exp(const TarrayD& observed, const TarrayD& expected, int n, double chisqorg, int B,
                         const std::function<bool(double)>& keepgoing = {});

// The counts of the selection checked for a mode: in table mode every value, in goodness-of-fit
// mode the first column, must be a whole number of 0 or more; the expected values (second column)
// must not be negative. The message of the first failure, empty when the values are usable.
QString checkcounts(const Tmyarray& arr, bool fitmode);
inline const char* const twocolumnsmessage = "Two columns required (sample and expected values)";

// The table of counts: each value truncated toward zero.
TarrayII counttable(const Tmyarray& arr);

// The chi-square test of the table of counts (cntab1).
struct TableTest {
  double chisq = 0, df = 0, p = 1, cramrv = 0, ccc = 0;
};
TableTest tabletest(const TarrayII& nn, int ni, int nj);

// The exact test's result as the report shows it (Failed without a reason: not run).
struct ExactShown {
  enum State { Done, Failed } state = Failed;
  double p = 0;
  QString reason; // of a failure, written after "Not available"
};

// The reports of table mode and of goodness-of-fit mode (the selection's size in the first line).
QString tablereport(int numrows, int numcolumns, const TableTest& t, const MonteCarlo& mc, const ExactShown& exact);
QString fitreport(int numrows, int numcolumns, const Fit& fit, const MonteCarlo& mc);

// The residual grid: kind 0 raw, 1 standardized, 2 adjusted residuals, 3 expected values.
void filltable(CellGrid& grid, const Tmyarray& arr, const TarrayII& nn, bool fitmode, int kind);

} // namespace contingency
