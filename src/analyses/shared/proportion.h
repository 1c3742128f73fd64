#pragma once
// A single observed proportion: its exact (Clopper-Pearson) and normal 95% intervals and the z
// test against a hypothetical proportion. The exact interval serves every proportion window.

#include <string>

namespace proportion {

// The exact 95% limits of the proportion of x successes among n (0 at x = 0, 1 at x = n).
void exactinterval(int x, int n, double& lower, double& upper);
// The number of successes behind an observed proportion p of n, halves to the even neighbour.
int successes(double p, int n);

// The report of the window from the three edits' texts, or the message of the first bad one.
std::string report(const std::string& obs, const std::string& n, const std::string& hyp);

} // namespace proportion
