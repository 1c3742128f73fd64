/*
 * Measures how two columns of paired angles in degrees vary together and words the result.
 * readpairs checks the selection and hands back the complete pairs as vectors indexed from 1,
 * compute turns these into mean directions, the coefficient and its test, and report sets them out
 * as markup. Nothing is kept between calls, so the caller carries the vectors and the Result from
 * one step to the next.
 */
#include "analyses/spatial/circcorr.h"

#include "analyses/shared/pairspans.h"

#include <cmath>
#include <numbers>

#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/reportmarkup.h"
#include "workbench/resulttext.h"

namespace circcorr {

namespace {

constexpr double pi = std::numbers::pi;

QString num(double x) { return QString::fromStdString(formatresult(x, 5, decimalseparator(), 2)); }

} // namespace

bool readpairs(const Tcolumns& columns, TarrayD& vec1, TarrayD& vec2, int& n, QString& message, TarrayI* rows)
{
  if (columns.columnlist.size() != 2) {
    message = QStringLiteral("Two columns must be selected");
    return false;
  }
  const Tcolumn& a = *columns.columnlist[0];
  const Tcolumn& b = *columns.columnlist[1];
  if (a.nall != b.nall) {
    message = unequalspans(a, b);
    return false;
  }
  Trowpairs p = rowpairs(a, b);
  n = p.n();
  if (n <= 1) {
    message = QStringLiteral("More than one value pair must be given");
    return false;
  }
  // The vectors are filled only once the checks have passed: a refusal leaves vec1, vec2 and rows
  // as they were, though n may already be set.
  vec1 = std::move(p.x);
  vec2 = std::move(p.y);
  if (rows) *rows = std::move(p.rows);
  return true;
}

Result compute(const TarrayD& vec1, const TarrayD& vec2, int n, bool axial)
{
  Result r;
  r.n = n;
  if (n < 1) return r;
  // Axial angles are doubled so that both ends of an axis coincide, and g halves the mean again:
  // 80 and 100 become 160 and 200, whose mean of 180 comes back as 90.
  const double f = axial ? 2 * pi / 180 : pi / 180;
  const double g = axial ? 90 / pi : 180 / pi;
  double sa = 0, ca = 0, sb = 0, cb = 0;
  for (int i = 1; i <= n; ++i) {
    sa += std::sin(f * vec1[i]);
    ca += std::cos(f * vec1[i]);
    sb += std::sin(f * vec2[i]);
    cb += std::cos(f * vec2[i]);
  }
  double abar = std::atan2(sa, ca);
  if (abar < 0) abar += 2 * pi;
  double bbar = std::atan2(sb, cb);
  if (bbar < 0) bbar += 2 * pi;
  r.amean = abar * g;
  r.bmean = bbar * g;
  double Sst = 0, Ss = 0, St = 0, Sss = 0;
  for (int i = 1; i <= n; ++i) {
    const double s = std::sin(f * vec1[i] - abar);
    const double t = std::sin(f * vec2[i] - bbar);
    Sst += s * t;
    Ss += s * s;
    St += t * t;
    Sss += s * s * t * t;
  }
  // Each term is at most 1, so n is the scale: a variable whose sines about the mean are all at
  // rounding level has no spread, and the coefficient is 0/0.
  const double tiny = 1e-24 * n;
  // The means are already stored here, so a result without spread still reports them.
  if (Ss <= tiny || St <= tiny || Sss <= tiny * tiny) return r;
  r.computable = true;
  r.r = Sst / std::sqrt(Ss * St);
  const double l20 = Ss / n, l02 = St / n, l22 = Sss / n;
  // Written out in sums, this equals Sst / sqrt(Sss).
  r.T = std::sqrt(n * l20 * l02 / l22) * r.r;
  // Two-sided tail of the standard normal, so the sign of T does not matter: |T| = 1.96 gives
  // about 0.05.
  r.p = erfcomp(std::fabs(r.T) / std::sqrt(2.0));
  return r;
}

QString report(const Result& r, const QString& name1, const QString& name2)
{
  const QString undefined = notcomputablestring();
  QString s;
  s += QStringLiteral("<i><b>") + markuptext(name1) + QStringLiteral("</b></i><ind x=\"200\"><i><b>") +
       markuptext(name2) + QStringLiteral("</b></i><br><br>");
  s += QStringLiteral("<b><i>N</i>:</b><ind x=\"100\">") + QString::number(r.n) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Mean:</b><ind x=\"100\">") + num(r.amean) +
       QStringLiteral("<ind x=\"200\"><b>Mean:</b><ind x=\"310\">") + num(r.bmean) + QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Circular correlation coefficient <i>R</i> :</b><ind x=\"250\">") +
       (r.computable ? num(r.r) : undefined) + QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Jammalamadaka-Sengupta test for circular correlation</b><br>");
  s += QStringLiteral("<b><i>T</i> :</b><ind x=\"100\">") + (r.computable ? num(r.T) : undefined) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (uncorr):</b><ind x=\"310\">") +
       (r.computable ? num(r.p) : undefined) + QStringLiteral("<br>");
  return s;
}

} // namespace circcorr
