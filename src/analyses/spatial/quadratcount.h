#pragma once
// Morisita's index of dispersion of quadrat counts with its F test, a permutation test and the
// uniform, clumped and standardized indices.

#include <QString>
#include <functional>
#include <vector>

namespace quadratcount {

struct Result {
  int n = 0;          // quadrats
  double T = 0, Q = 0; // sum and sum of squares of the counts
  double Id = 0, F = 0, prandom = 1, ppermut = 1, Mu = 0, Mc = 0, Ip = 0;
};

// Morisita's index n (Q - T) / (T^2 - T).
double morisita(int n, double T, double Q);

// counts: the present values. False with the message for the user when fewer than three
// quadrats are given ("At least 3 values required") or the total is 1 or less, where the index
// has no value. The permutation test places trunc(T) individuals `permutations` times, drawing
// from the platform's generator. `keepgoing` is asked now and then with the share done; when it
// answers false the computation stops and returns false with an empty message.
bool compute(const std::vector<double>& counts, Result& res, QString& message, int permutations = 9999,
             const std::function<bool(double)>& keepgoing = {});

// The permutation p: (count + 1) / (permutations + 1), a replicate counting when its index lies
// farther from 1 than Id; -1 when `keepgoing` stopped it. The counts of a replicate are drawn as
// a multinomial when there are many individuals per quadrat, so the cost is bounded by the
// quadrats and not the total.
double permutationp(int n, long long individuals, double Id, int permutations,
                    const std::function<bool(double)>& keepgoing = {});

// The report lines (general format, 6 digits).
QString report(const Result& res);

} // namespace quadratcount
