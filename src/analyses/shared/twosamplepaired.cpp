#include "analyses/shared/twosamplepaired.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace twosamplepaired {

namespace {

std::string g5(double x) { return formatresult(x, 5); }

// The differences that are not zero to within the rounding of the values subtracted.
TarrayD nonzero(const TarrayD& d, double tolerance)
{
  TarrayD v(1, 0.0);
  for (int i = 1; i <= highindex(d); ++i)
    if (std::fabs(d[i]) > tolerance) v.push_back(d[i]);
  return v;
}

// The rounding of a difference of the pairs' values.
double tieof(const Pairs& p)
{
  double big = 0;
  for (int i = 1; i <= p.N(); ++i) big = std::max({big, std::fabs(p.v1[i]), std::fabs(p.v2[i])});
  return differencetolerance(big);
}

} // namespace

Pairs pairbyrow(const Tcolumn& a, const Tcolumn& b)
{
  Trowpairs r = rowpairs(a, b);
  Pairs p;
  p.name1 = a.name.toStdString();
  p.name2 = b.name.toStdString();
  p.d.assign(1, 0.0);
  for (int k = 1; k <= r.n(); ++k) p.d.push_back(r.x[static_cast<std::size_t>(k)] - r.y[static_cast<std::size_t>(k)]);
  p.v1 = std::move(r.x);
  p.v2 = std::move(r.y);
  p.rows = std::move(r.rows);
  p.leftout = r.leftout;
  return p;
}

namespace {

// The sign patterns of d[i..n] added to partial, element by element in index order, so every
// pattern's sum is formed exactly as a plain loop over i = 1..n forms it.
std::int64_t signsums(const TarrayD& d, int i, int n, double partial, double n0, double limit)
{
  if (i == n) {
    // Sums equal in exact arithmetic may differ in their last bits: limit allows for that.
    return static_cast<std::int64_t>(std::fabs((partial + d[n]) / n0) >= limit) +
           static_cast<std::int64_t>(std::fabs((partial + -d[n]) / n0) >= limit);
  }
  return signsums(d, i + 1, n, partial + d[i], n0, limit) + signsums(d, i + 1, n, partial + -d[i], n0, limit);
}

} // namespace

double exactsignflip(const TarrayD& d)
{
  const int n = highindex(d);
  if (n < 1) return 1;
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += d[i];
  const double observed = std::fabs(sum / n);
  const double limit = observed - 1e-9 * observed;
  // The patterns of the first few signs are the tasks of the workers.
  const int L = std::min(n - 1, 8);
  const int tasks = 1 << L;
  std::vector<std::int64_t> counts(static_cast<std::size_t>(tasks), 0);
  parallelfor(tasks, [&](int t) {
    double partial = 0;
    for (int i = 1; i <= L; ++i) partial += (t >> (i - 1) & 1) ? -d[i] : d[i];
    counts[static_cast<std::size_t>(t)] = signsums(d, L + 1, n, partial, n, limit);
  }, 5 * std::ldexp(1.0, n - L)); // the patterns of the remaining signs
  std::int64_t count = 0;
  for (const std::int64_t c : counts) count += c;
  return static_cast<double>(count) / std::ldexp(1.0, n);
}

double signtestp(int r, int n0)
{
  const double x = incompletebeta(r, n0 - r + 1, 0.5);
  // With equal counts 2x exceeds 1: the two tails overlap and the p value is 1.
  return std::min(1.0, 2 * x);
}

double exactsignedrank(const TarrayD& ranks, double W)
{
  const int n = highindex(ranks);
  double total = 0;
  for (int i = 1; i <= n; ++i) total += ranks[i];
  const double patterns = std::ldexp(1.0, n);
  // Mid-ranks are multiples of 1/2: count the patterns by twice their negative sum. Such sums are
  // exact in a double, so s / 2 is the very sum a visit of every pattern would form.
  std::vector<int> r(static_cast<std::size_t>(n) + 1, 0);
  bool halves = true;
  for (int i = 1; i <= n && halves; ++i) {
    const double v = 2 * ranks[i];
    halves = v >= 0 && v <= 1e6 && v == std::floor(v);
    if (halves) r[i] = static_cast<int>(v);
  }
  std::int64_t count = 0;
  if (halves) {
    int top = 0;
    for (int i = 1; i <= n; ++i) top += r[i];
    std::vector<std::int64_t> sets(static_cast<std::size_t>(top) + 1, 0);
    sets[0] = 1;
    int reach = 0;
    for (int i = 1; i <= n; ++i) {
      reach += r[i];
      for (int s = reach; s >= r[i]; --s) sets[s] += sets[s - r[i]];
    }
    for (int s = 0; s <= top; ++s) {
      const double neg = s / 2.0;
      if (sets[s] != 0 && std::max(neg, total - neg) >= W) count += sets[s];
    }
  } else {
    const std::uint32_t all = 1u << n;
    for (std::uint32_t k = 0; k < all; ++k) {
      double neg = 0;
      for (int i = 1; i <= n; ++i)
        if (k >> (i - 1) & 1u) neg += ranks[i];
      if (std::max(neg, total - neg) >= W) ++count;
    }
  }
  return static_cast<double>(count) / patterns;
}

std::string pairedttest(const Pairs& p)
{
  const int N = p.N();
  std::string st = "<i><b>" + markuptext(p.name1) + "</b></i><ind x=\"200\"><i><b>" + markuptext(p.name2) + "</b></i><br>";
  st += "<b>N:</b><ind x=\"100\">" + std::to_string(N) + "<br>";
  // Each column's mean and median shown to its standard error: far from zero 5 digits are no
  // digits of the values.
  const double se1 = N > 1 ? stdevknown(p.v1) / std::sqrt(N) : 0.0, se2 = N > 1 ? stdevknown(p.v2) / std::sqrt(N) : 0.0;
  const auto inunits = [](double v, double se) { return formatresult(v, spreaddigits(v, se, 5)); };
  st += "<b>Mean:</b><ind x=\"100\">" + inunits(meanknown(p.v1), se1) + "<ind x=\"200\"><b>Mean:</b><ind x=\"310\">" + inunits(meanknown(p.v2), se2) + "<br>";
  st += "<b>Median:</b><ind x=\"100\">" + inunits(median(p.v1), se1) + "<ind x=\"200\"><b>Median:</b><ind x=\"310\">" + inunits(median(p.v2), se2) + "<br>";
  if (p.leftout > 0) st += "<b>Rows left out (one value missing):</b><ind x=\"310\">" + std::to_string(p.leftout) + "<br>";
  st += "<br>";
  const Spread spread = spreadknown(p.d);
  const double dbar = spread.mean, s = spread.sd;
  if (spread.scaledsd == 0) return st + "Zero variance in difference - t test aborted<br><br>";
  // From the differences as they were summed, scaled: t does not depend on their scale.
  const double t = spread.scaledmean / (spread.scaledsd / std::sqrt(N));
  const int df = N - 1;
  const double pt = incompletebeta(df / 2.0, 0.5, df / (df + t * t));
  double tq = 0;
  tquantile(0.975, df, tq);
  const double h = tq * s / std::sqrt(N), ad = std::fabs(dbar);
  st += "<b><font color=\"claBrown\">t test</font></b><br>";
  const double shown[] = {ad, ad - h, ad + h};
  const int dd = unitdigits(shown, 3, s / std::sqrt(N), 5);
  st += "<b>Mean difference:</b><ind x=\"100\">" + formatresult(ad, dd) + "<ind x=\"200\"><b>95% conf.:</b><ind x=\"310\">(" +
        formatresult(ad - h, dd) + " " + formatresult(ad + h, dd) + ")<br>";
  st += "<i><b>t :</b></i><ind x=\"100\">" + g5(t) + "<ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">" + g5(pt) + "<br>";
  if (N > exactlimit) return st + "Exact test not executed (N>22)<br><br>";
  st += "<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">" + g5(exactsignflip(p.d)) + "<br><br>";
  return st;
}

std::string signtest(const Pairs& p)
{
  const TarrayD v = nonzero(p.d, tieof(p));
  const int n0 = highindex(v);
  int pos = 0;
  for (int i = 1; i <= n0; ++i)
    if (v[i] > 0) ++pos;
  const int r = std::max(pos, n0 - pos);
  return "<b><font color=\"claBrown\">Sign test</font></b><br><i><b>r :</b></i><ind x=\"100\">" + std::to_string(r) +
         "<ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">" + g5(signtestp(r, n0)) + "<br><br>";
}

std::string wilcoxontest(const Pairs& p, int trials, const std::function<bool(double)>& keepgoing)
{
  const double tie = tieof(p);
  TarrayD v = nonzero(p.d, tie);
  const int n0 = highindex(v);
  TarrayD w = newvector(n0);
  for (int i = 1; i <= n0; ++i) w[i] = std::fabs(v[i]);
  sortvector2(n0, w, v);
  double T = 0;
  rankties(n0, w, T, tie);
  double wp = 0, wm = 0;
  for (int i = 1; i <= n0; ++i) (v[i] > 0 ? wp : wm) += w[i];
  const double W = std::max(wp, wm);
  const double n = n0;
  const double z = (W - n * (n + 1) / 4) / std::sqrt(n * (n + 1) * (2 * n + 1) / 24 - T / 48);
  const double pz = erfcomp(std::fabs(z) / std::sqrt(2.0));
  std::string st = "<b><font color=\"claBrown\">Wilcoxon test</font>";
  if (n0 < 6) st += " (normal approximation inaccurate)";
  st += " :</b><br><b><i>W :</i></b><ind x=\"100\">" + g5(W) + "<br>";
  st += "<b>Normal appr. <i>z :</i></b><ind x=\"100\">" + g5(z) + "<ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">" + g5(pz) + "<br>";

  double total = 0;
  for (int i = 1; i <= n0; ++i) total += w[i];
  int count = 0;
  for (int k = 0; k < trials; ++k) {
    if (keepgoing && !keepgoing(static_cast<double>(k) / trials)) return {};
    double plus = 0;
    for (int i = 1; i <= n0; ++i) {
      const bool keep = platformRandom() > 0.5;
      if ((v[i] > 0) == keep) plus += w[i];
    }
    if (std::max(plus, total - plus) >= W) ++count;
  }
  st += "<b>Monte Carlo (n=99999):</b><ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">" + g5((count + 1.0) / (trials + 1.0)) + "<br>";
  if (n0 > exactlimit) return st + "Exact test not executed (N>22)<br>";
  st += "<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">" + g5(exactsignedrank(w, W)) + "<br>";
  return st;
}

std::string report(const Pairs& p, const std::function<bool(double)>& keepgoing)
{
  const std::string wilcoxon = wilcoxontest(p, 99999, keepgoing);
  if (wilcoxon.empty()) return {};
  return pairedttest(p) + signtest(p) + wilcoxon;
}

} // namespace twosamplepaired
