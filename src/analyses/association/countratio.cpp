/*
 * Estimates the ratio (a + c) / (b + c) from three counts, with 95% intervals, and writes the
 * result as marked-up text. The report checks the typed counts before computing, because the
 * calculation divides by b + c. The parametric replicates come first and the bootstrap resamples
 * then reuse the same buffer, so the parametric limits must be read in between.
 */
#include "analyses/association/countratio.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/types.h"

namespace countratio {

Result compute(std::int64_t a, std::int64_t b, std::int64_t c, int B)
{
  Result res;
  const double N = static_cast<double>(a + b + c);
  res.N = a + b + c;
  res.r = static_cast<double>(a + c) / static_cast<double>(b + c);
  TarrayD rep = newvector(B);
  // Ranks in the sorted replicates, which are filled from index 1: B = 999 gives 25 and 975. B
  // must be at least 39, or klo becomes 0.
  const int klo = static_cast<int>((B + 1) * 0.025), khi = static_cast<int>((B + 1) * 0.975);

  // The arcsine square root of a proportion has a variance near 1 / (4N) whatever the proportion,
  // so one sigma serves both; N = 100 gives 0.05.
  const double tha = std::asin(std::sqrt(a / N)), thc = std::asin(std::sqrt(c / N)), sigma = std::sqrt(1 / (4 * N));
  for (int i = 1; i <= B; ++i) {
    const double z1 = randomnormal();
    const double z2 = randomnormal();
    const double sa = std::sin(tha + sigma * z1), sc = std::sin(thc + sigma * z2);
    const double qa = sa * sa, qc = sc * sc;
    // The shares of b and c add up to 1 - qa, so qa = 0.2 and qc = 0.3 give 0.5 / 0.8 = 0.625.
    rep[i] = (qa + qc) / (1 - qa);
  }
  sortvector(B, rep);
  res.paramlo = rep[klo];
  res.paramhi = rep[khi];

  // pb is the chance of b among cases that are not a, which lets two binomial draws make one
  // multinomial resample. Counts 20, 30 and 50 give 0.3 / 0.8 = 0.375.
  const double pa = a / N, pb = (b / N) / (1 - pa);
  // A resample without b and c has no ratio and is drawn anew. Unless a / N is close to 1 few
  // are (at most about 1 in 3 with whole counts); then the generator returns N for every first
  // draw and no resample could ever complete, so the redrawing is bounded.
  std::int64_t redraws = 0;
  const std::int64_t maxredraws = 4LL * B;
  for (int i = 1; i <= B; ++i) {
    for (;;) {
      const std::int64_t xa = randombinomial(res.N, pa);
      const std::int64_t xb = randombinomial(res.N - xa, pb);
      const std::int64_t xc = res.N - xa - xb;
      if (xb + xc > 0) {
        rep[i] = static_cast<double>(xa + xc) / static_cast<double>(xb + xc);
        break;
      }
      // Leaves before bootstrap is set, with the parametric limits already stored.
      if (++redraws > maxredraws) return res;
    }
  }
  sortvector(B, rep);
  res.bootstrap = true;
  // The percentiles are mirrored around r: with r = 2 and percentiles 1.5 and 2.8 the limits are
  // 1.2 and 2.5.
  res.simplelo = 2 * res.r - rep[khi];
  res.simplehi = 2 * res.r - rep[klo];
  res.percentlo = rep[klo];
  res.percenthi = rep[khi];
  return res;
}

std::string report(const std::string& aText, const std::string& bText, const std::string& cText)
{
  int a = 0, b = 0, c = 0;
  // Counts are whole and not negative.
  if (!parseinteger(aText, a) || a < 0) return "Invalid value for a<br>";
  if (!parseinteger(bText, b) || b < 0) return "Invalid value for b<br>";
  if (!parseinteger(cText, c) || c < 0) return "Invalid value for c<br>";
  // Widened before adding, as two large int counts could overflow.
  if (b + static_cast<std::int64_t>(c) == 0) return "b+c must be > 0<br>";
  const Result res = compute(a, b, c);
  auto g5 = [](double x) { return formatresult(x, 5); };
  auto interval = [&](bool ok, double lo, double hi) { return ok ? g5(lo) + "; " + g5(hi) : std::string(notcomputabletext); };
  std::string st = "<b><i>r</i> :</b><ind x=\"40\">" + g5(res.r) + "<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">" +
                   std::to_string(res.N) + "<br><br>";
  st += "<b>95% CI, parametric:</b><ind x=\"200\">" + interval(true, res.paramlo, res.paramhi) + "<br>";
  st += "<b>95% CI, bootstrap (simple):</b><ind x=\"200\">" + interval(res.bootstrap, res.simplelo, res.simplehi) + "<br>";
  st += "<b>95% CI, bootstrap (percentile):</b><ind x=\"200\">" + interval(res.bootstrap, res.percentlo, res.percenthi) + "<br>";
  return st;
}

} // namespace countratio
