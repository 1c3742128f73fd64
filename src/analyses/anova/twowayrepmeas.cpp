#include "analyses/anova/twowayrepmeas.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"

namespace twowayrepmeas {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }

void test(Effect& e, const Effect& error, double sstotal)
{
  e.computable = error.df > 0 && error.ss > 1e-20 * sstotal;
  if (!e.computable) return;
  e.F = e.ms / error.ms;
  e.p = anova::fprob(e.F, e.df, error.df);
}

void setms(Effect& e) { e.ms = e.df > 0 ? e.ss / e.df : 0; }

} // namespace

bool compute(const TarrayD& values, const TarrayI& ga, const TarrayI& gb, const TarrayI& gs, int a, int b, int n, Result& r,
             std::string& error)
{
  const int M = highindex(values);
  std::vector<int> seen(static_cast<std::size_t>(a * b * n), 0);
  bool complete = M == a * b * n;
  for (int i = 1; i <= M && complete; ++i) {
    const int A = ga[i], B = gb[i], S = gs[i];
    complete = A >= 1 && A <= a && B >= 1 && B <= b && S >= 1 && S <= n &&
               ++seen[static_cast<std::size_t>(((A - 1) * b + B - 1) * n + S - 1)] == 1;
  }
  if (!complete) {
    error = "Each subject must have exactly one entry for each combination of levels";
    return false;
  }
  // The sums of squares are taken on the values less their grand mean: on values far from zero,
  // running sums and the means they give round to the values' size.
  // Then times the power of two that brings the largest of those near 1: the squares of data
  // beyond about 1e154 or below 1e-154 would overflow or vanish. The sums of squares and means go
  // back to the data's units at the end.
  const double offset = meanof(values.data() + 1, M);
  TarrayD y = newvector(M);
  double big = 0;
  for (int i = 1; i <= M; ++i) {
    y[i] = values[i] - offset;
    if (std::isfinite(y[i])) big = std::max(big, std::fabs(y[i]));
  }
  const double unit = big > 0 ? binaryscale(big) : 1.0;
  for (int i = 1; i <= M; ++i) y[i] *= unit;
  r = Result();
  r.a = a;
  r.b = b;
  r.n = n;
  r.M = M;
  // Sums of squares from deviations of means (the same as the textbook's raw totals) so that an
  // additive design leaves round-off of the order of eps^2, not eps, in the error terms.
  TarrayD mA = newvector(a), mB = newvector(b), mS = newvector(n);
  TarrayDD mAB = newmatrix(a, b), mAS = newmatrix(a, n), mBS = newmatrix(b, n);
  double m = 0;
  for (int i = 1; i <= M; ++i) {
    const int A = ga[i], B = gb[i], S = gs[i];
    const double x = y[i];
    m += x / M;
    mA[A] += x / (b * n);
    mB[B] += x / (a * n);
    mS[S] += x / (a * b);
    mAB[A][B] += x / n;
    mAS[A][S] += x / b;
    mBS[B][S] += x / a;
  }
  auto sq = [](double v) { return v * v; };
  for (int i = 1; i <= a; ++i) r.A.ss += b * n * sq(mA[i] - m);
  for (int j = 1; j <= b; ++j) r.B.ss += a * n * sq(mB[j] - m);
  for (int i = 1; i <= a; ++i)
    for (int j = 1; j <= b; ++j) r.AB.ss += n * sq(mAB[i][j] - mA[i] - mB[j] + m);
  for (int i = 1; i <= a; ++i)
    for (int s = 1; s <= n; ++s) r.AS.ss += b * sq(mAS[i][s] - mA[i] - mS[s] + m);
  for (int j = 1; j <= b; ++j)
    for (int s = 1; s <= n; ++s) r.BS.ss += a * sq(mBS[j][s] - mB[j] - mS[s] + m);
  for (int i = 1; i <= M; ++i) {
    const int A = ga[i], B = gb[i], S = gs[i];
    r.ABS.ss += sq(y[i] - mAB[A][B] - mAS[A][S] - mBS[B][S] + mA[A] + mB[B] + mS[S] - m);
    r.sstotal += sq(y[i] - m);
  }
  r.A.df = a - 1;
  r.B.df = b - 1;
  r.AB.df = (a - 1.0) * (b - 1);
  r.AS.df = (a - 1.0) * (n - 1);
  r.BS.df = (b - 1.0) * (n - 1);
  r.ABS.df = (a - 1.0) * (b - 1) * (n - 1);
  for (Effect* e : {&r.A, &r.B, &r.AB, &r.AS, &r.BS, &r.ABS}) setms(*e);
  test(r.A, r.AS, r.sstotal);
  test(r.B, r.BS, r.sstotal);
  test(r.AB, r.ABS, r.sstotal);
  r.meang = mAB;
  for (int i = 1; i <= a; ++i)
    for (int j = 1; j <= b; ++j) r.meang[i][j] = unscaled(r.meang[i][j], unit) + offset;
  for (Effect* e : {&r.A, &r.B, &r.AB, &r.AS, &r.BS, &r.ABS}) {
    e->ss = unscaled(e->ss, unit, 2);
    e->ms = unscaled(e->ms, unit, 2);
  }
  r.sstotal = unscaled(r.sstotal, unit, 2);
  return true;
}

std::string report(const Result& r)
{
  auto row = [](const char* name, const Effect& e) {
    return std::string("<b>") + name + ":</b><ind x=\"100\">" + g(e.ss, 6) + "<ind x=\"200\">" + integer(e.df) +
           "<ind x=\"250\">" + g(e.ms, 6);
  };
  auto tested = [&](const char* name, const Effect& e) {
    const std::string F = e.computable ? g(e.F, 4) : notcomputabletext, p = e.computable ? g(e.p, 4) : notcomputabletext;
    return row(name, e) + "<ind x=\"350\">" + F + "<ind x=\"450\">" + p + "<br>";
  };
  std::string s = "<b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i>"
                  "<ind x=\"450\"><i>p</i> (same)</b><br>";
  s += tested("Factor A", r.A);
  s += tested("Factor B", r.B);
  s += tested("A x B", r.AB);
  s += row("A x subj", r.AS) + "<br>";
  s += row("B x subj", r.BS) + "<br>";
  s += row("A x B x sub", r.ABS) + "<br>";
  s += "<b>Total:</b><ind x=\"100\">" + g(r.sstotal, 6) + "<ind x=\"200\">" + std::to_string(r.M - 1);
  if (!r.A.computable || !r.B.computable || !r.AB.computable)
    s += "<br><br>No error variance (zero error sum of squares or degrees of freedom): F is not computable where so marked";
  return s;
}

} // namespace twowayrepmeas
