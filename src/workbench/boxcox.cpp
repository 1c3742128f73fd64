#include "workbench/boxcox.h"

#include <algorithm>
#include <cmath>

#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"
#include "workbench/workbook.h"

namespace boxcox {

bool pool(const Tcolumns& columns, Pool& p)
{
  p = Pool{};
  double maxval = -2147483647.0;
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

double func(const TarrayD& vec, int N, double lambda)
{
  if (lambda <= -4 || lambda >= 4 || N < 2) return 1e100;
  double sum = 0, sumlog = 0;
  for (int i = 1; i <= N; ++i) {
    sum += transform(vec[i], lambda);
    sumlog += std::log(vec[i]);
  }
  const double m = sum / N;
  double ss = 0;
  for (int i = 1; i <= N; ++i) {
    const double d = transform(vec[i], lambda) - m;
    ss += d * d;
  }
  const double s2 = ss / (N - 1);
  const double r = (N / 2.0) * std::log(s2) - (lambda - 1) * sumlog;
  // A variance of 0 or an overflowing power: no usable likelihood at this exponent.
  return std::isfinite(r) ? r : 1e100;
}

void mnbrak(double& a, double& b, double& c, double& fa, double& fb, double& fc, const Function& f)
{
  constexpr double gold = 1.618034, glimit = 100, tiny = 1e-20;
  fa = f(a);
  fb = f(b);
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  c = b + gold * (b - a);
  fc = f(c);
  while (fb >= fc) {
    const double r = (b - a) * (fb - fc);
    const double q = (b - c) * (fb - fa);
    const double diff = q - r;
    const double d = std::copysign(std::max(std::fabs(diff), tiny), diff);
    double u = b - ((b - c) * q - (b - a) * r) / (2 * d);
    const double ulim = b + glimit * (c - b);
    double fu;
    if ((b - u) * (u - c) > 0) {
      fu = f(u);
      if (fu < fc) {
        a = b;
        b = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        c = u;
        fc = fu;
        return;
      }
      u = c + gold * (c - b);
      fu = f(u);
    } else if ((c - u) * (u - ulim) > 0) {
      fu = f(u);
      if (fu < fc) {
        b = c;
        c = u;
        u = c + gold * (c - b);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - c) >= 0) {
      u = ulim;
      fu = f(u);
    } else {
      u = c + gold * (c - b);
      fu = f(u);
    }
    a = b;
    b = c;
    c = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

double brent(double ax, double bx, double cx, const Function& f, double tol, double& xmin)
{
  constexpr int itmax = 100;
  constexpr double cgold = 0.381966, zeps = 1e-10;
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = bx, v = bx;
  double fx = f(x), fw = fx, fv = fx;
  double e = 0, d = 0;
  for (int iter = 1; iter <= itmax; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + zeps;
    const double tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
        golden = false;
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = cgold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
    const double fu = f(u);
    if (fu <= fx) {
      if (u >= x) a = x;
      else b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  logline("pause in routine BRENT - too many iterations");
  xmin = x;
  return fx;
}

double optimizelambda(const TarrayD& vec, int N, double& minimum)
{
  const Function f = [&](double lambda) { return func(vec, N, lambda); };
  double a = -4, b = 0, c = 0, fa = 0, fb = 0, fc = 0;
  mnbrak(a, b, c, fa, fb, fc, f);
  double xmin = 0;
  minimum = brent(a, b, c, f, 1e-6, xmin);
  return xmin;
}

void writeback(Workbook& book, const Tcolumns& columns, double shift, double lambda)
{
  SheetGrid g = book.sheet.grid();
  const char sep = numberSettings().decimalSeparator;
  char buf[formatgeneralsize];
  for (const Tcolumn* col : columns.columnlist) {
    if (col->vec.empty()) continue;
    for (int i = 1; i <= col->nall; ++i) {
      const double v = col->vec[static_cast<std::size_t>(i)];
      if (ismissing(v)) continue;
      const int len = formatgeneralto(buf, transform(v + shift, lambda), 15, sep);
      g.setcell(col->firstrow + i - 1, col->colnum, std::string_view(buf, static_cast<std::size_t>(len)));
    }
  }
  book.undostore.doundo = false;
  book.sheet.setgrid(g);
  book.undostore.doundo = true;
  book.sheet.dirtyflag = true;
  book.undostore.undosave(true);
}

} // namespace boxcox
