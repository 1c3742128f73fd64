#pragma once
// Parametric multivariate tests on the selection: Box's M for equal covariance matrices (with its
// F approximation and a Monte Carlo of random relabellings), Hotelling's T² of paired differences
// (with the exact sign-flip test for up to 16 pairs), and Mardia's and Doornik-Hansen's tests of
// multivariate normality.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "numerics/types.h"

struct Tmyarray;

namespace multitests {

// ---- Box's M
struct BoxData {
  TarrayDD x;     // the rows with a group [1..n][1..p]
  TarrayI g;      // their groups [1..n], 1..G
  int n = 0, p = 0, G = 0;
};
struct BoxResult {
  double M = 0, F = 0, df1 = 0, df2 = 0, p = 0;
  double mcp = -1;        // Monte Carlo p, -1 when not made
  QString mcerror;        // why the Monte Carlo stopped
};
// The refusal text, empty when the test can be made; `out` holds the rows with a group.
QString boxrefusal(const Tmyarray& sel, BoxData& out);
// M of the labelling g; false with `error` when a covariance matrix is singular (judged relative
// to its scale) or a group has fewer than two rows.
bool boxm(const BoxData& d, const TarrayI& g, double& M, QString& error);
// M of several labellings at once, each one group number 1..G a row (labels[t][0..n), G at most
// 255), bit for bit as boxm gives it: every sum runs over its group's rows in their order, and
// each pass reads the rows once for all the labellings. made[t] false with errors[t] as boxm's.
void boxmlabelled(const BoxData& d, const std::vector<const std::uint8_t*>& labels, double* M, QString* errors,
                  char* made);
bool boxtest(const BoxData& d, BoxResult& r, QString& error);
// Monte Carlo p from nrep relabellings by the shared shuffle on the library stream, drawn in
// order and tested several at a time: the same p on any number of threads. `keepgoing` is asked
// with the replicates done before each batch; false stops with no p.
void boxmontecarlo(const BoxData& d, int nrep, BoxResult& r, const std::function<bool(int)>& keepgoing = {});
QString boxreport(const BoxResult& r);

// ---- Paired Hotelling
struct PairData {
  TarrayDD D;     // differences [1..n][1..p], group 1 row minus group 2 row
  int n = 0, p = 0;
};
struct PairResult {
  double T2 = 0, F = 0, p = 0;
  int df1 = 0, df2 = 0;
  double exactp = -1;     // -1 when not made (more than 16 pairs)
};
QString pairrefusal(const Tmyarray& sel, PairData& out);
// False with `error` when the covariance matrix of the differences is singular.
bool pairtest(const PairData& d, PairResult& r, QString& error);
QString pairreport(const PairResult& r);

// ---- Multivariate normality
struct NormResult {
  double b1p = 0, A = 0, Ac = 0, pA = 0, pAc = 0, b2p = 0, z = 0, pz = 0;
  int df = 0;
  bool omnibus = false;
  double Ep = 0, pDH = 0;
  QStringList warnings;   // "Omnibus test failed", ill-conditioning
};
QString normrefusal(const Tmyarray& sel);
// False with `error` for a zero-variance column, a rank-deficient or singular covariance matrix.
// In a background task `keepgoing` is asked among the pairs of rows of Mardia's sums with the
// share done; false stops the test (false with an empty `error`).
bool normtest(const Tmyarray& sel, bool withingroups, NormResult& r, QString& error,
              const std::function<bool(double)>& keepgoing = {});
// The same on the numbers ([1..n][1..p], those of sel), which the test takes: a task that owns a
// copy of the record saves a second copy.
bool normtest(const Tmyarray& sel, TarrayDD&& numbers, bool withingroups, NormResult& r, QString& error,
              const std::function<bool(double)>& keepgoing = {});
QString normreport(const NormResult& r);

} // namespace multitests
