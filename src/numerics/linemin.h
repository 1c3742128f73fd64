#pragma once
// One-dimensional minimisation: bracketing a minimum by golden expansion with parabolic steps,
// and Brent's method on the bracket.

#include <functional>

namespace linemin {

using Function = std::function<double(double)>;
// Brackets a minimum of f from a and b: on return fa >= fb <= fc. False when no bracket was found
// within a bounded number of steps (f flat or falling without end, or a point not finite).
bool mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const Function& f);
// Brent's minimisation over the bracket (tolerance tol |x| + 1e-10); returns f at the minimum
// and the point in xmin. Writes a line to the log when 100 iterations do not converge.
double brent(double ax, double bx, double cx, const Function& f, double tol, double& xmin);

} // namespace linemin
