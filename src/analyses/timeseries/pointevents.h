#pragma once
// Tests of a series of event times: the Laplace test for a trend in the density of events and the
// M test of the waiting times against a Poisson process, each with a normal and a Monte Carlo p.

#include <QString>
#include <functional>
#include <vector>

namespace pointevents {

struct Result {
  double U = 0, pU = 0, mcU = 0;          // Laplace test
  double w = 0, M = 0, EM = 0, Z = 0, pZ = 0, mcZ = 0;
};

inline constexpr int simulations = 9999;

// An empty string when the times (any order, missing ones left out) can be tested: at least two
// events at more than one time; otherwise the refusal.
QString check(const std::vector<double>& t);
// t sorted ascending; simulations draw from the library stream. keepgoing(fraction done) is asked
// every 64 simulations; false leaves at once with an incomplete result.
Result compute(const std::vector<double>& t, int sims = simulations, const std::function<bool(double)>& keepgoing = {});
QString report(const Result& r);

} // namespace pointevents
