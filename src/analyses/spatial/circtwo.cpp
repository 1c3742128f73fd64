/*
 * Compares two samples of angles by their mean directions and by their whole distributions, and
 * writes the outcome as report markup. readsamples() extracts the present values into arrays
 * counted from 1, compute() turns them into a Result, and report() formats that Result without
 * further calculation. compute() first forms the sine and cosine sums of each sample, which feed
 * the test of equal means, and then ranks the pooled angles for the test of equal distributions.
 * The flags in Result tell report() when a statistic is undefined, out of range or approximate.
 */
#include "analyses/spatial/circtwo.h"

#include <cmath>
#include <numbers>

#include "analyses/spatial/circone.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/reportmarkup.h"
#include "workbench/resulttext.h"

namespace circtwo {

namespace {

constexpr double pi = std::numbers::pi;
// Upper end of the search for kappa, and the value stored and reported as "> 2000" when the data
// are more concentrated than that.
constexpr double kappamax = 2000;

QString num(double x) { return QString::fromStdString(formatresult(x, 5, decimalseparator(), 2)); }

// Element 0 is a filler that keeps the values at 1..n, so n is one less than the vector's size.
void valid(const Tcolumn& c, TarrayD& v, int& n)
{
  v = TarrayD(1, 0.0);
  for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
    if (!ismissing(c.vec[i])) v.push_back(c.vec[i]);
  n = static_cast<int>(v.size()) - 1;
}

} // namespace

bool readsamples(const Tcolumns& columns, TarrayD& vec1, int& n1, TarrayD& vec2, int& n2, QString& message)
{
  if (columns.columnlist.size() != 2) {
    message = QStringLiteral("Two columns must be selected");
    return false;
  }
  valid(*columns.columnlist[0], vec1, n1);
  valid(*columns.columnlist[1], vec2, n2);
  if (n1 < 2 || n2 < 2) {
    message = QStringLiteral("More than one value must be given");
    return false;
  }
  return true;
}

Result compute(const TarrayD& vec1, int n1, const TarrayD& vec2, int n2, bool axial)
{
  Result r;
  r.n1 = n1;
  r.n2 = n2;
  if (n1 < 1 || n2 < 1) return r;
  // Axial angles are doubled before the sums and the mean is halved afterwards, so that opposite
  // directions count as the same. For 20 and 170 the doubled angles are 40 and 340, their mean is
  // 10, and the result is 5, where a plain average would give 95.
  const double f = axial ? 2 * pi / 180 : pi / 180;
  const double g = axial ? 90 / pi : 180 / pi;
  auto sums = [&](const TarrayD& v, int n, double& S, double& C, double& mean, double& R) {
    S = C = 0;
    for (int i = 1; i <= n; ++i) {
      S += std::sin(f * v[i]);
      C += std::cos(f * v[i]);
    }
    double m = std::atan2(S, C);
    // atan2 returns -pi to pi; negative means move up by one turn.
    if (m < 0) m += 2 * pi;
    mean = m * g;
    R = std::sqrt(S * S + C * C);
  };
  double S1, C1, S2, C2;
  sums(vec1, n1, S1, C1, r.mean1, r.R1);
  sums(vec2, n2, S2, C2, r.mean2, r.R2);
  const double N = n1 + n2, q = 2;

  // The resultants are not divided by their counts, so this is the mean resultant length within
  // samples, weighted by sample size.
  const double rbar = (r.R1 + r.R2) / N;
  // Beyond A(kappamax) the root lies outside the interval that rtbis searches, so the bound is
  // stored instead of searching.
  r.kappaabove = rbar > circone::A(kappamax);
  r.kappa = r.kappaabove ? kappamax : circone::rtbis(0.0001, kappamax, 0.0001, rbar, N / 2);
  const double u = N / 2;
  // Small-sample correction, with u the average sample size. For u = 10 and kappa = 5 it gives 729
  // * 5 / 1010, about 3.61.
  if (!r.kappaabove && u <= 15 && r.kappa >= 2) r.kappa = (u - 1) * (u - 1) * (u - 1) * r.kappa / (u * u * u + u);
  r.R = std::sqrt((S1 + S2) * (S1 + S2) + (C1 + C2) * (C1 + C2));

  // Each resultant is at most its count, so N is the scale of the denominator.
  const double denom = (q - 1) * (N - r.R1 - r.R2);
  // The denominator is zero when neither sample has spread; the threshold grows with N so that
  // rounding residue isn't taken for spread. When it fails, Fcomputable stays false.
  if (denom > 1e-12 * N) {
    // With ten angles in each sample, R1 = R2 = 9 and R = 17, this is 18 * (18 - 17) / 2 = 9.
    r.Fraw = (N - q) * (r.R1 + r.R2 - r.R) / denom;
    if (r.Fraw < 0) r.Fraw = 0; // rounding when R equals R1 + R2
    const double pooled = r.R / N;
    r.Fcomputable = true;
    r.F = r.Fraw;
    // The pooled mean resultant length chooses the correction: below 0.45 Fraw is divided by d,
    // from 0.45 to 0.95 it is multiplied by 1 + 3/(8 kappa), and from 0.95 up it is used as it is.
    if (pooled < 0.45) {
      if (r.kappa <= 0 || r.kappaabove) {
        r.Fcomputable = false;
      } else {
        const double k2 = r.kappa * r.kappa;
        const double d = 1 - (k2 / 8 - q / (2 * N * k2));
        if (std::fabs(d) > 1e-12) r.F = r.Fraw / d;
        else r.Fcomputable = false;
      }
    } else if (pooled < 0.95) {
      // Beyond the range the factor 1 + 3/(8 kappa) is 1 to within 2e-4; the bound is used.
      if (r.kappa > 0) r.F = r.Fraw * (1 + 3 / (8 * r.kappa));
      else r.Fcomputable = false;
    }
    if (r.Fcomputable)
      r.pmean = r.F <= 0 ? 1 : incompletebeta((N - q) / 2, (q - 1) / 2, (N - q) / ((N - q) + (q - 1) * r.F));
  }

  // Uniform scores: every angle on one turn, negative ones included, before ranking; wrapped in
  // degrees, so that the same direction written as another turn (-340, 20, 380) ties exactly.
  const int n = n1 + n2;
  const double turn = axial ? 180 : 360;
  TarrayD a(static_cast<std::size_t>(n) + 1, 0.0), label(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const double x = i <= n1 ? vec1[i] : vec2[i - n1];
    double w = x - turn * std::floor(x / turn);
    // A tiny negative angle plus a full turn can round to the turn itself; it must become 0 to tie
    // with angles of 0.
    if (w >= turn) w = 0;
    a[i] = w;
    label[i] = i <= n1 ? 0 : 1;
  }
  sortvector2(n, a, label);
  // Equal angles share the mean of the uniform scores at their consecutive ranks: without an angle
  // in both samples that is R's circular; breaking a shared tie instead (one sample's angles
  // first) would find identical samples, or samples of one angle, far apart. W does not depend on
  // the order of the rows.
  double Cs1 = 0, Ss1 = 0, Cs2 = 0, Ss2 = 0;
  // Each pass takes one run of equal angles, i to j - 1, and splits its summed scores by the share
  // of each sample. With n = 4 and a tie at ranks 2 and 3, one angle from each sample, c and sn
  // are both -1 and each sample receives -0.5 of both.
  for (int i = 1; i <= n;) {
    int j = i, first = 0;
    double c = 0, sn = 0;
    for (; j <= n && a[j] == a[i]; ++j) {
      first += label[j] == 0;
      c += std::cos(2 * pi * j / n);
      sn += std::sin(2 * pi * j / n);
    }
    const int t = j - i;
    if (first > 0 && first < t) r.sharedties = true;
    Cs1 += c * first / t;
    Ss1 += sn * first / t;
    Cs2 += c * (t - first) / t;
    Ss2 += sn * (t - first) / t;
    i = j;
  }
  r.W = 2 * ((Cs1 * Cs1 + Ss1 * Ss1) / n1 + (Cs2 * Cs2 + Ss2 * Ss2) / n2);
  // With first argument 1 this is exp(-W/2), the chi-square tail for two degrees of freedom: W = 6
  // gives about 0.05.
  r.pW = GAMMQ(1, r.W / 2);
  return r;
}

QString report(const Result& r, const QString& name1, const QString& name2)
{
  const QString undefined = notcomputablestring();
  const QString kappa = r.kappaabove ? QStringLiteral("&gt; ") + num(kappamax) : num(r.kappa);
  QString s;
  s += QStringLiteral("<i><b>") + markuptext(name1) + QStringLiteral("</b></i><ind x=\"200\"><i><b>") +
       markuptext(name2) + QStringLiteral("</b></i><br><br>");
  s += QStringLiteral("<b><i>N</i>:</b><ind x=\"100\">") + QString::number(r.n1) +
       QStringLiteral("<ind x=\"200\"><b><i>N</i> :</b><ind x=\"310\">") + QString::number(r.n2) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Mean:</b><ind x=\"100\">") + num(r.mean1) +
       QStringLiteral("<ind x=\"200\"><b>Mean:</b><ind x=\"310\">") + num(r.mean2) + QStringLiteral("<br>");
  s += QString::fromUtf8("<b>Rayleigh\u00b4s <i>R</i>:</b><ind x=\"100\">") + num(r.R1) +
       QString::fromUtf8("<ind x=\"200\"><b>Rayleigh\u00b4s <i>R</i> :</b><ind x=\"310\">") + num(r.R2) +
       QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Watson-Williams test for equal means</b><br>");
  s += QStringLiteral("<b>Overall <i>kappa</i> :</b><ind x=\"100\">") + kappa + QStringLiteral("<br>");
  s += QStringLiteral("<b>Overall <i>R</i> :</b><ind x=\"100\">") + num(r.R) + QStringLiteral("<br>");
  // The value printed as U is the corrected F, not Fraw.
  s += QStringLiteral("<b><i>U</i> :</b><ind x=\"100\">") + (r.Fcomputable ? num(r.F) : undefined) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">") +
       (r.Fcomputable ? num(r.pmean) : undefined) + QStringLiteral("<br>");
  if (!r.Fcomputable)
    s += QStringLiteral("U is not computable: the samples have no spread, or a concentration beyond what its correction "
                        "covers<br>");
  s += QStringLiteral("<br>");
  s += QStringLiteral("<b>Mardia-Watson-Wheeler test for equal distributions</b><br>");
  s += QStringLiteral("<b><i>W</i> :</b><ind x=\"100\">") + num(r.W) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"310\">") + num(r.pW) + QStringLiteral("<br>");
  if (r.sharedties)
    s += QStringLiteral("Equal angles in both samples share the mean of their uniform scores: the test assumes no "
                        "ties, and its p is approximate<br>");
  return s;
}

} // namespace circtwo
