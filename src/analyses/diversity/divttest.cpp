/*
 * Computes the Shannon and Simpson indices of two samples with their variances, tests each pair of
 * indices and writes one report. check comes first, because indices divides by the total; report
 * then takes two finished samples and runs both t tests itself.
 */
#include "analyses/diversity/divttest.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/reportmarkup.h"

namespace divttest {

// Counts 5, 5, 0 give N = 10, H = log(2) = 0.693 and D = 50 / 100 = 0.5.
Sample indices(const std::vector<double>& x)
{
  Sample s;
  for (double v : x) s.N += v;
  const double N = s.N;
  double A = 0, B = 0, S = 0, Q2 = 0, Q3 = 0, sumsq = 0;
  for (double v : x) {
    const double p = v / N;
    // Zero counts are left out because log(0) is not finite; S therefore counts the taxa present.
    if (p > 0) {
      s.H -= p * std::log(p);
      S += 1;
      A += v * std::log(v) * std::log(v);
      B += v * std::log(v);
    }
    sumsq += v * v;
    Q2 += p * p;
    Q3 += p * p * p;
  }
  // For 5, 5, 0 the first term vanishes, as equal counts have no spread in their logarithms, and
  // the second gives 1 / 200 = 0.005.
  s.varH = (A - B * B / N) / (N * N) + (S - 1) / (2 * N * N);
  s.D = sumsq / (N * N);
  const double nn = N * (N - 1);
  // For 5, 5, 0 nn is 90 and the variance (720 + 90 - 765) / 8100 = 0.0056.
  s.varD = (4 * N * (N - 1) * (N - 2) * Q3 + 2 * nn * Q2 - 2 * nn * (2 * N - 3) * Q2 * Q2) / (nn * nn);
  return s;
}

Test ttest(double I1, double V1, double N1, double I2, double V2, double N2)
{
  Test r;
  // A total variance that is rounding noise beside the indices' own size is no variance.
  const double scale = std::max({std::abs(I1), std::abs(I2), 1e-300});
  // The negation also catches a variance that is not a number, as varD is for N = 1. With both
  // indices 0 the bound underflows to 0, so a zero variance is still turned down.
  if (!(V1 + V2 > 1e-14 * scale * scale)) return r;
  r.made = true;
  r.t = (I1 - I2) / std::sqrt(V1 + V2);
  // Divides by N, not N - 1: equal variances with 10 individuals each give 20 degrees of freedom.
  r.df = (V1 + V2) * (V1 + V2) / (V1 * V1 / N1 + V2 * V2 / N2);
  // Two-sided, since t enters squared.
  r.p = incompletebeta(r.df / 2, 0.5, r.df / (r.df + r.t * r.t));
  return r;
}

QString check(const std::vector<double>& a, const std::vector<double>& b)
{
  for (const std::vector<double>* x : {&a, &b}) {
    if (x->size() < 3) return QStringLiteral("At least three values must be given");
    double N = 0;
    for (double v : *x) {
      if (v < 0) return QStringLiteral("Negative values are not allowed");
      N += v;
    }
    if (!(N > 0)) return QStringLiteral("A column sums to zero");
  }
  return QString();
}

namespace {

QString g5(double v) { return QString::fromStdString(formatresult(v, 5)); }

// Both outcomes end with two line breaks; report relies on that when it cuts off the last one.
QString testlines(const Test& t)
{
  if (!t.made) return QStringLiteral("t test failed due to zero variance<br><br>");
  return QStringLiteral("<b><i>t</i>:</b><ind x=\"100\">") + g5(t.t) + QStringLiteral("<br><b>df:</b><ind x=\"100\">") +
         g5(t.df) + QStringLiteral("<br><b><i>p</i>(same):</b><ind x=\"100\">") + g5(t.p) + QStringLiteral("<br><br>");
}

} // namespace

QString report(const QString& name1, const QString& name2, const Sample& a, const Sample& b)
{
  QString s = QStringLiteral("<b>Shannon index</b><br><br><b>") + markuptext(name1) + QStringLiteral("<ind x=\"200\"><b>") +
              markuptext(name2) +
              QStringLiteral("</b><br>");
  s += QStringLiteral("<b><i>H</i>:</b><ind x=\"100\">") + g5(a.H) + QStringLiteral("<ind x=\"200\"><b><i>H</i>:</b><ind x=\"300\">") +
       g5(b.H) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + g5(a.varH) +
       QStringLiteral("<ind x=\"200\"><b>Variance:</b><ind x=\"300\">") + g5(b.varH) + QStringLiteral("<br><br>");
  s += testlines(ttest(a.H, a.varH, a.N, b.H, b.varH, b.N));
  s += QStringLiteral("<b>Simpson index</b><br><br><b><i>D</i>:</b><ind x=\"100\">") + g5(a.D) +
       QStringLiteral("<ind x=\"200\"><b><i>D</i>:</b><ind x=\"300\">") + g5(b.D) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Variance:</b><ind x=\"100\">") + g5(a.varD) +
       QStringLiteral("<ind x=\"200\"><b>Variance:</b><ind x=\"300\">") + g5(b.varD) + QStringLiteral("<br><br>");
  QString d = testlines(ttest(a.D, a.varD, a.N, b.D, b.varD, b.N));
  // The four characters are those of one break tag.
  d.chop(4); // the report ends with a single line break
  return s + d;
}

} // namespace divttest
