// Geodesic distance on the WGS 84 ellipsoid by Vincenty's inverse formula.

#include <cmath>
#include <numbers>

#include "numerics/distanceinternal.h"
#include "numerics/distances.h"

using namespace distanceinternal;

namespace {

constexpr double kA = 6378137.0;
constexpr double kB = 6356752.3142;
constexpr double kF = 0.0033528106647474805;

// NaN when the iteration does not settle within 100 steps.
double vincenty(double lat1, double lon1, double lat2, double lon2)
{
  const double rad = std::numbers::pi / 180;
  const double L = (lon2 - lon1) * rad;
  const double U1 = std::atan((1 - kF) * std::tan(lat1 * rad));
  const double U2 = std::atan((1 - kF) * std::tan(lat2 * rad));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L;
  int count = 0;
  double sinSigma, cosSigma, sigma, cosSqAlpha, cos2SigmaM;
  for (;;) {
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double t1 = cosU2 * sinLambda;
    const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    if (sinSigma == 0) return 0;   // coincident points
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1 - sinAlpha * sinAlpha;
    cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
    const double C = kF / 16 * cosSqAlpha * (4 + kF * (4 - 3 * cosSqAlpha));
    const double next = L + (1 - C) * kF * sinAlpha *
                                (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    ++count;
    const bool settled = std::fabs(next - lambda) <= 1e-12;
    if (settled || count == 100) break;
    lambda = next;
  }
  if (count == 100) return std::nan("");
  const double uSq = cosSqAlpha * (kA * kA - kB * kB) / (kB * kB);
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  return kB * A * (sigma - deltaSigma);
}

} // namespace

// A row without both coordinates has no position: its distances are undefined (NaN) and the flag
// is set, like a pair that does not converge; the other pairs are still computed. Fewer than two
// columns fail the same way instead of reading past the row.
void dist_geographic(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  const bool hasColumns = m >= 2;
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    if (!hasColumns || ismissing(data[i][1]) || ismissing(data[i][2]) || ismissing(data[j][1]) ||
        ismissing(data[j][2])) {
      d = std::nan("");
    } else {
      d = vincenty(data[i][1], data[i][2], data[j][1], data[j][2]);
    }
    if (std::isnan(d)) err = 1;
    return true;
  }, poll);
}
