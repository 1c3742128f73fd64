#include "workbench/boxcox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/hooks.h"
#include "numerics/linemin.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

namespace boxcox {

bool pool(const Tcolumns& columns, Pool& p)
{
  p = Pool{};
  double maxval = -std::numeric_limits<double>::infinity();
  for (const Tcolumn* col : columns.columnlist) {
    if (col->vec.empty()) continue;
    for (int i = 1; i <= col->nall; ++i) {
      const double v = col->vec[static_cast<std::size_t>(i)];
      if (ismissing(v)) continue;
      ++p.N;
      p.minval = std::min(p.minval, v);
      maxval = std::max(maxval, v);
    }
  }
  if (p.N < 2) {
    dialogs().error(QStringLiteral("At least two values required"));
    return false;
  }
  // Equal values have no variance under any exponent: the likelihood is undefined.
  if (maxval - p.minval <= 1e-13 * std::max(std::fabs(maxval), std::fabs(p.minval))) {
    dialogs().error(QStringLiteral("All values are equal"));
    return false;
  }
  if (p.minval <= 0) {
    p.shift = 1 - p.minval;
    // Values close together far from 0 become one value once shifted, the least can round to 0
    // and the greatest overflow: no likelihood at any exponent.
    const double lo = p.minval + p.shift, hi = maxval + p.shift;
    const QString shift = QString::fromStdString(formatgeneral(p.shift, 15));
    if (!(lo > 0) || !std::isfinite(hi)) {
      dialogs().error(QStringLiteral("The values can not be made positive by adding ") + shift);
      return false;
    }
    if (hi - lo <= 1e-13 * hi) {
      dialogs().error(QStringLiteral("All values are equal after adding ") + shift);
      return false;
    }
    dialogs().warning(QStringLiteral("Adding ") + QString::fromStdString(formatgeneral(p.shift, 15)) +
                      QStringLiteral(" to avoid zero or negative input values"));
  }
  p.vec = newvector(p.N);
  int k = 0;
  for (const Tcolumn* col : columns.columnlist) {
    if (col->vec.empty()) continue;
    for (int i = 1; i <= col->nall; ++i) {
      const double v = col->vec[static_cast<std::size_t>(i)];
      if (!ismissing(v)) p.vec[static_cast<std::size_t>(++k)] = v + p.shift;
    }
  }
  return true;
}

double transform(double v, double lambda) { return lambda == 0 ? std::log(v) : (std::pow(v, lambda) - 1) / lambda; }

namespace {
// Millions of powers or logarithms take seconds: a stop is asked for every few thousand.
constexpr int block = 16384;
} // namespace

double sumoflogs(const TarrayD& vec, int N, const std::function<bool()>& goon)
{
  double sumlog = 0;
  for (int from = 1; from <= N; from += block) {
    if (goon && !goon()) return sumlog;
    const int to = std::min(N, from + block - 1);
    for (int i = from; i <= to; ++i) sumlog += std::log(vec[i]);
  }
  return sumlog;
}

double func(const TarrayD& vec, int N, double lambda, double sumlog, std::vector<double>& powers,
            const std::function<bool()>& goon)
{
  if (lambda <= -4 || lambda >= 4 || N < 2) return 1e100;
  // The variance of v^lambda / lambda, which is that of the transform: subtracting 1 / lambda
  // would leave only rounding of powers far below 1.
  powers.resize(static_cast<std::size_t>(N));
  double sum = 0;
  for (int from = 1; from <= N; from += block) {
    if (goon && !goon()) return 1e100;
    const int to = std::min(N, from + block - 1);
    for (int i = from; i <= to; ++i) {
      const double v = vec[i];
      const double p = lambda == 0 ? std::log(v) : std::pow(v, lambda) / lambda;
      powers[static_cast<std::size_t>(i - 1)] = p;
      sum += p;
    }
  }
  const double m = sum / N;
  double ss = 0;
  for (const double p : powers) {
    const double d = p - m;
    ss += d * d;
  }
  const double s2 = ss / (N - 1);
  const double r = (N / 2.0) * std::log(s2) - (lambda - 1) * sumlog;
  // A variance of 0 or an overflowing power: no usable likelihood at this exponent.
  return std::isfinite(r) ? r : 1e100;
}

double func(const TarrayD& vec, int N, double lambda)
{
  if (lambda <= -4 || lambda >= 4 || N < 2) return 1e100;
  std::vector<double> powers;
  return func(vec, N, lambda, sumoflogs(vec, N), powers);
}

bool mnbrak(double& a, double& b, double& c, double& fa, double& fb, double& fc, const Function& f)
{
  return linemin::mnbrak(a, b, c, fa, fb, fc, f);
}

double brent(double ax, double bx, double cx, const Function& f, double tol, double& xmin)
{
  return linemin::brent(ax, bx, cx, f, tol, xmin);
}

bool optimizelambda(const TarrayD& vec, int N, double& lambda, double& minimum, const std::function<bool(double)>& keepgoing)
{
  // The best exponent is the same for the values times any constant, and powers of values near 1
  // neither vanish nor overflow: the values times a power of two (exact) near the reciprocal of
  // the largest. Their likelihood is that of the values plus N log of the factor.
  double big = 0;
  for (int i = 1; i <= N; ++i) big = std::max(big, std::fabs(vec[i]));
  const double scale = binaryscale(big);
  TarrayD scaled = vec;
  for (int i = 1; i <= N; ++i) scaled[i] *= scale;
  // Asked as the logarithms and powers are taken; once stopped, every exponent is undefined,
  // which ends the search at once. The search takes a few dozen passes.
  int passes = 0;
  bool stopped = false;
  const std::function<bool()> goon = [&] {
    if (keepgoing && !stopped) stopped = !keepgoing(0.9 * passes / (passes + 10.0));
    return !stopped;
  };
  // The logarithms do not change with the exponent, nor the room for the powers.
  const double sumlog = sumoflogs(scaled, N, goon);
  std::vector<double> powers;
  const Function f = [&](double l) {
    ++passes;
    return stopped ? 1e100 : func(scaled, N, l, sumlog, powers, goon);
  };
  double a = -4, b = 0, c = 0, fa = 0, fb = 0, fc = 0;
  // A likelihood undefined at every exponent is flat at 1e100: nothing to bracket.
  if (!mnbrak(a, b, c, fa, fb, fc, f) || !(fb < 1e100)) return false;
  minimum = brent(a, b, c, f, 1e-6, lambda);
  if (stopped) return false;
  // The likelihood of the values themselves where their powers stay among the ordinary numbers;
  // else that of the scaled values taken back.
  if (big >= 0x1p-240 && big <= 0x1p240) minimum = func(vec, N, lambda, sumoflogs(vec, N, goon), powers, goon);
  else if (minimum < 1e100) minimum -= N * std::log(scale);
  return !stopped;
}

bool writeback(Workbook& book, const Tcolumns& columns, double shift, double lambda)
{
  SheetResults results(book);
  for (const Tcolumn* col : columns.columnlist) {
    if (col->vec.empty()) continue;
    for (int i = 1; i <= highindex(col->vec) && i <= col->nall; ++i) {
      const double v = col->vec[static_cast<std::size_t>(i)];
      if (!ismissing(v)) results.put(sheetrowof(columns, col->firstrow + i - 1), col->colnum, transform(v + shift, lambda));
    }
  }
  return results.commit();
}

} // namespace boxcox
