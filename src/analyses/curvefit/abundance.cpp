/*
 * Fits one of four species-abundance models to a column of values and draws data and model, with a
 * chi-square comparison. readabundances must come first: it supplies the ranked abundances and
 * their logarithms. columnsplot then prepares the axes, lets fitmodel choose the model and sets
 * the final scale. The rank models fill the expected abundances and pass them to rankmodel, while
 * the log-normal works on octaves and draws its own bars and curve. The TarrayD vectors count from
 * 1, so slot 0 is padding and the number of elements is size() - 1.
 */
#include "analyses/curvefit/abundance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace abundance {

namespace {

QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
const QString notcomputable = notcomputablestring();
constexpr TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu;

const double thetatable[811] = {
    0.0, // unused
#include "analyses/curvefit/abundancetheta.inc"
};

// Starting points for logseries: seriesR[k] is the ratio N / S that belongs to x = seriesX[k], as
// 1.443 does to 0.5. Both lists must stay in step and ascending.
const double seriesX[35] = {0,     0.5,   0.6,   0.7,    0.8,    0.85,   0.9,    0.91,   0.92,    0.93,    0.94,   0.95,
                            0.96,  0.97,  0.98,  0.985,  0.99,   0.991,  0.992,  0.993,  0.994,   0.995,   0.996,  0.997,
                            0.998, 0.999, 0.9992, 0.9994, 0.9996, 0.9998, 0.9999, 0.99995, 0.99999, 0.999995, 0.999999};
const double seriesR[35] = {0,     1.443, 1.637, 1.938, 2.483, 2.987, 3.909, 4.198, 4.551, 4.995, 5.567, 6.34,
                            7.458, 9.214, 12.53, 15.63, 21.47, 23.38, 25.68, 28.58, 32.38, 37.48, 45.11, 57.21,
                            80.33, 144.6, 175.1, 224.5, 319.4, 586.9, 1086,  2020,  8696,  16390, 71430};

// The chi-square lines of a test over the bins with an expected value of at least 2.
void chisquarelines(Result& r, const TarrayD& observed, const TarrayD& expected, int count, int knstrn)
{
  // Bins below the limit are left out of both lists, not pooled with a neighbour, so they also
  // lower the degrees of freedom.
  TarrayD bins = newvector(0), ebins = newvector(0);
  for (int i = 1; i <= count; ++i)
    if (expected[i] >= 2) {
      bins.push_back(observed[i]);
      ebins.push_back(expected[i]);
    }
  double df = 0, chsq = 0, prob = 0;
  if (chsone(bins, ebins, static_cast<int>(bins.size()) - 1, knstrn, df, chsq, prob)) {
    r.label7 = QStringLiteral("chi^2: ") + general(chsq, 4);
    r.label8 = QStringLiteral("p(same): ") + general(prob, 4);
  } else {
    r.label7 = QStringLiteral("chi^2: ") + notcomputable;
    r.label8 = QStringLiteral("p(same): ") + notcomputable;
  }
}

// Plot and table of a rank model from its expected abundances.
void rankmodel(Result& r, const Species& s, bool logscale, grcontextP grc, bool straight, int knstrn)
{
  const int n = s.n;
  const TarrayD& E = r.expected;
  auto shown = [&](double e) { return logscale ? std::log10(e) : e; };
  // On the log scale the geometric model is a line, so one segment from rank 1 to rank n is
  // enough.
  if (straight) {
    graddline(grc, 1, r.b0 + r.b1, n, r.b0 + r.b1 * n, 1, red, TStrokeDash::Solid, -1);
  } else {
    // The log series can leave the rarest ranks nothing (or less) to expect: no segment there.
    for (int i = 2; i <= n; ++i)
      if (std::isfinite(shown(E[i - 1])) && std::isfinite(shown(E[i])))
        graddline(grc, i - 1, shown(E[i - 1]), i, shown(E[i]), 1, red, TStrokeDash::Solid, -1);
  }
  grplotsymbols(grc, s.vec1, logscale ? s.vec2log : s.vec2, 1, s.rowsymbols, s.rowcolors, false);
  QList<QStringList> t;
  t.append({QStringLiteral("Rank"), logscale ? QStringLiteral("Log abund.") : QStringLiteral("Abundance"),
            QStringLiteral("Model")});
  for (int i = 1; i <= n; ++i) {
    const double model = straight ? r.b0 + r.b1 * i : shown(E[i]);
    t.append({QString::number(i), general(logscale ? s.vec2log[i] : s.vec2[i], 5), general(model, 5)});
  }
  r.table = t;
  // The test compares plain abundances, whichever scale the plot uses.
  chisquarelines(r, s.vec2, E, n, knstrn);
}

void ranktitles(grcontextP grc, bool logscale)
{
  grc->xlabeltext = QStringLiteral("Rank");
  grc->ylabeltext = logscale ? QStringLiteral("log Abundance") : QStringLiteral("Abundance");
}

Result geometric(const Species& s, bool logscale, grcontextP grc)
{
  Result r;
  ranktitles(grc, logscale);
  double top = 1;
  for (int i = 1; i <= s.n; ++i) top = std::max(top, std::abs(s.vec2log[i]));
  // Equal abundances leave no slope to fit. The limit grows with the largest logarithm, so
  // rounding noise is not taken for variance.
  if (stdevknown(s.vec2log) <= 1e-13 * top) {
    dialogs().error(QStringLiteral("Zero variance on Y"));
    return r;
  }
  TarrayD sig = newvector(s.n);
  double siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(s.vec1, s.vec2log, s.n, sig, false, r.b0, r.b1, siga, sigb, chi2, q, false, err);
  // The fit is log10 abundance = b0 + b1 * rank, so each rank keeps 10^b1 of the one before and k
  // is the part lost: b1 = -0.30103 gives k = 0.5.
  r.label5 = QStringLiteral("k: ") + general(1 - std::pow(10.0, r.b1), 4);
  r.label6 = r.label7 = r.label8 = QString();
  r.expected = newvector(s.n);
  for (int i = 1; i <= s.n; ++i) r.expected[i] = std::pow(10.0, r.b0 + r.b1 * i);
  rankmodel(r, s, logscale, grc, logscale, 2);
  return r;
}

Result logseries(const Species& s, bool logscale, grcontextP grc)
{
  Result r;
  ranktitles(grc, logscale);
  const int S = s.n;
  double N = 0;
  for (int i = 1; i <= S; ++i) N += s.vec2[i];
  int start = 0;
  // Finds the first entry above N / S and starts x one entry earlier. For a ratio of 5 that entry
  // is k = 10 (5.567), so x starts at seriesX[9] = 0.93.
  for (int k = 2; k <= 34 && start == 0; ++k)
    if (seriesR[k] > N / S) start = k;
  double x = start ? seriesX[start - 1] : seriesX[33];
  auto f = [](double t) { return (1 - t) / t * -std::log(1 - t); };
  if (S <= 4000) {
    // f falls as x grows, and x only moves up, so it must start below the root. With N / S = 5 the
    // first step, to 0.9301, already takes f below 0.2. Above 4000 species the table value is used
    // unrefined.
    while (!(S / N > f(x))) {
      const double step = x > 0.985 ? 0.000001 : x > 0.95 ? 0.00001 : 0.0001;
      // No root below 1: the series does not fit such a ratio of individuals to species.
      if (x + step >= 1) {
        r.label5 = QStringLiteral("alpha: ") + notcomputable;
        r.label6 = QStringLiteral("x:     ") + notcomputable;
        r.label7 = r.label8 = QString();
        return r;
      }
      x += step;
    }
  }
  const double alpha = N * (1 - x) / x;
  r.alpha = alpha;
  r.x = x;
  r.label5 = QStringLiteral("alpha: ") + general(alpha, 4);
  r.label6 = QStringLiteral("x:     ") + general(x, 4);
  r.label7 = QString();

  // alpha / N + 1 equals 1 / x, so L is -ln(x).
  const double L = std::log(alpha / N + 1);
  r.expected = newvector(S);
  double d = 10;
  for (int h = 1; h <= S; ++h) {
    double a = std::trunc(N / (h + 1));
    int up = 1, down = 0, attempts = 0;
    // Looks for the a at which alpha * expint(a * L), which falls as a grows, equals the rank h.
    // up and down become 99 once a step has gone that way, so the loop ends when the root has been
    // crossed.
    while (down != up) {
      if (a < 300) d = 0.1;
      else if (a < 500) d = 1;
      else if (a < 1000) d = 2;
      else if (a < 2000) d = 5;
      else if (a > 2000) d = 10;
      const double e = expint(a * L);
      // This is expint's failure value, already reported there; the result goes back without plot
      // or table.
      if (e == -2147483647.0) return r;
      const double res = alpha * e - h;
      if (++attempts > 3000) break;
      if (res > 0.001) {
        a += d;
        up = 99;
      } else if (res < -0.001 && a - d > 0) {
        down = 99;
        a -= d;
      } else {
        break;
      }
    }
    // The search stops when a step down would reach 0 or less, so this value can be 0 or negative.
    r.expected[h] = a - d;
  }
  double sum = 0;
  for (int h = 1; h <= S; ++h) sum += r.expected[h];
  // Rescales the ranks so that their sum is the observed total N.
  for (int h = 1; h <= S; ++h) r.expected[h] *= N / sum;
  rankmodel(r, s, logscale, grc, false, 2);
  return r;
}

Result brokenstick(const Species& s, bool logscale, grcontextP grc)
{
  Result r;
  ranktitles(grc, logscale);
  r.label5 = r.label6 = r.label7 = r.label8 = QString();
  const int S = s.n;
  double N = 0;
  for (int i = 1; i <= S; ++i) N += std::trunc(s.vec2[i]);
  r.expected = newvector(S);
  double tail = 0;
  // Going from the last rank up lets tail collect 1/i + ... + 1/S in one pass. With S = 3 and N =
  // 30 the ranks 3, 2, 1 get 3.33, 8.33 and 18.33, together 30.
  for (int i = S; i >= 1; --i) {
    tail += 1.0 / i;
    r.expected[i] = N / S * tail;
  }
  rankmodel(r, s, logscale, grc, false, 1);
  return r;
}

Result lognormal(const Species& s, grcontextP grc)
{
  Result r;
  grc->xlabeltext = QStringLiteral("Octave");
  grc->ylabeltext = QStringLiteral("Species per octave");
  r.counts = newvector(17);
  TarrayD logs = newvector(0);
  for (int i = 1; i <= s.n; ++i) {
    const int k = octave(s.vec2[i]);
    // Abundances below 1 belong to no octave and stay out of the fit too, so counted can be less
    // than s.n.
    if (k == 0) continue;
    r.counts[k] += 1;
    logs.push_back(s.vec2log[i]);
  }
  const int c = r.counted = static_cast<int>(logs.size()) - 1;
  if (c < 2) {
    dialogs().error(QStringLiteral("At least two species with an abundance of 1 or more are needed"));
    return r;
  }
  const double m = meanknown(logs);
  const double sd = stdevknown(logs);
  const double v = sd * sd;
  const double x0 = std::log10(0.5);
  // The logarithms kept are 0 or more and x0 is about -0.301, so the divisor cannot be 0.
  const double gamma = v / ((m - x0) * (m - x0));
  const double theta = THETA(gamma);
  TarrayCol colours(18, blue);
  grbarseries(grc, r.counts, 1, 1, 1, colours, false);
  QList<QStringList> t;
  t.append({QStringLiteral("Octave"), QStringLiteral("Species"), QStringLiteral("Model")});
  if (std::isnan(theta)) {
    // No truncated normal has this ratio of variance to distance from the truncation point.
    r.label5 = QStringLiteral("Mean:     ") + notcomputable;
    r.label6 = QStringLiteral("Variance: ") + notcomputable;
    r.label7 = QStringLiteral("chi^2: ") + notcomputable;
    r.label8 = QStringLiteral("p(same): ") + notcomputable;
    for (int k = 1; k <= 16; ++k) t.append({QString::number(k), general(r.counts[k], 5), QString()});
    r.table = t;
    return r;
  }
  // Moves the sample mean and variance, which see just the part of the normal curve above x0, to
  // those of the whole curve. Sstar then adds the species hidden below x0.
  const double mu = m - theta * (m - x0);
  const double sigma2 = v + theta * (m - x0) * (m - x0);
  const double sigma = std::sqrt(sigma2);
  const double Sstar = c / (1 - PROB((x0 - mu) / sigma));
  r.mu = mu;
  r.sigma2 = sigma2;
  r.Sstar = Sstar;
  r.label5 = QStringLiteral("Mean:     ") + general(mu, 4);
  r.label6 = QStringLiteral("Variance: ") + general(sigma2, 4);

  auto C = [&](double U) { return Sstar * PROB((std::log10(U) - mu) / sigma); };
  const double C0 = Sstar * PROB((-0.301031 - mu) / sigma);
  r.expected = newvector(16);
  double previous = C0;
  for (int k = 1; k <= 15; ++k) {
    // The limit lies midway between whole abundances: octave 3 runs from 3.5 to 7.5 and so covers
    // 4 to 7.
    const double Ck = C(std::pow(2.0, k) - 0.5);
    r.expected[k] = Ck - previous;
    previous = Ck;
  }
  // Octave 16 counts every abundance from 32768 on, so it expects the whole upper tail.
  r.expected[16] = Sstar - previous;

  TarrayD tx = newvector(31), ty = newvector(31);
  double before = C0;
  for (int i = 1; i <= 31; ++i) {
    tx[i] = (i + 1) / 2.0;
    const double Ci = C(std::pow(2.0, tx[i]) - 0.5);
    // From the second point on the steps are half an octave wide, so doubling brings them to
    // species per octave.
    ty[i] = i == 1 ? Ci - C0 : 2 * (Ci - before);
    before = Ci;
  }
  graddpolyline(grc, tx, ty, 1, red, TStrokeDash::Solid, false);
  // Point 2k - 1 lies at tx = k, as ty[5] does at octave 3. The table thus shows the curve, while
  // the chi-square uses r.expected.
  for (int k = 1; k <= 16; ++k)
    t.append({QString::number(k), general(r.counts[k], 5), general(ty[2 * k - 1], 5)});
  r.table = t;
  chisquarelines(r, r.counts, r.expected, 16, 2);
  return r;
}

} // namespace

double PROB(double x)
{
  const double t = 1 / (1 + 0.2316419 * std::abs(x));
  // q is the upper tail of the standard normal at |x|; symmetry gives the cumulative value for
  // either sign.
  const double q =
      0.3989423 * std::exp(-x * x / 2) * t * (0.3193815 + t * (-0.3565638 + t * (1.781478 + t * (-1.821256 + t * 1.330274))));
  return x > 0 ? 1 - q : q;
}

double thetaexact(double gamma)
{
  // gamma and theta at the standardised truncation point xi; Q - xi by the continued fraction of
  // the Mills ratio for large xi, where the difference would cancel.
  auto at = [](double xi, double& g, double& th) {
    double Q, D;
    if (xi < 5) {
      Q = std::exp(-xi * xi / 2) / std::sqrt(2 * std::numbers::pi) / (0.5 * std::erfc(xi / std::sqrt(2.0)));
      D = Q - xi;
    } else {
      double k = xi;
      for (int j = 200; j >= 2; --j) k = xi + j / k;
      D = 1 / k;
      Q = xi + D;
    }
    // For a standard normal cut off below xi, Q is the mean and D its distance from the cut, so
    // the variance is 1 - Q * D. At xi = 0 both are 0.798, giving g = 0.571 and th = 1.
    g = (1 - Q * D) / (D * D);
    th = Q / D;
  };
  double lo = -8, hi = 1000, g = 0, th = 0;
  at(hi, g, th);
  // g grows with xi, so a gamma outside the values at -8 and 1000 has no root in the bracket. The
  // negated tests also send a NaN gamma out here.
  if (!(gamma > 0) || !(gamma < g)) return std::nan("");
  at(lo, g, th);
  if (gamma <= g) return std::nan("");
  for (int it = 0; it < 200 && hi - lo > 1e-13 * std::max(1.0, std::abs(lo)); ++it) {
    const double mid = 0.5 * (lo + hi);
    at(mid, g, th);
    (g < gamma ? lo : hi) = mid;
  }
  at(0.5 * (lo + hi), g, th);
  return th;
}

double THETA(double gamma)
{
  // A theta of 0 means no correction: lognormal keeps the sample mean and variance.
  if (gamma < 0.05) return 0;
  // Entries are 0.001 apart in gamma, with 0.05 at entry 1: gamma = 0.0605 gives X of about 11.5,
  // halfway between entries 11 and 12. From i = 810 there is no entry i + 1 to interpolate with.
  const double X = (gamma - 0.04899999) * 1000;
  const int i = static_cast<int>(std::trunc(X));
  if (i >= 810) return thetaexact(gamma);
  if (i < 1) return 0;
  return thetatable[i] + (thetatable[i + 1] - thetatable[i]) * (X - i);
}

double expint(double x)
{
  if (x <= 0) return 0;
  if (x > 1) {
    // Above 1 the continued fraction converges quickly; c starts huge in place of infinity, which
    // makes the first c simply b.
    double b = x + 1, c = 1e30, d = 1 / b, h = d;
    for (int i = 1; i <= 100; ++i) {
      const double an = -static_cast<double>(i) * i;
      b += 2;
      d = 1 / (an * d + b);
      c = b + an / c;
      const double del = c * d;
      h *= del;
      if (std::abs(del - 1) < 1e-7) return h * std::exp(-x);
    }
    dialogs().error(QStringLiteral("Continued fraction failed in expint"));
    return -2147483647.0;
  }
  // Up to 1 the power series serves: at x = 1 the terms 1 - 0.25 + 0.0556 - ... added to -0.5772
  // approach 0.2194.
  double sum = -std::log(x) - 0.5772156649, fact = 1;
  for (int i = 1; i <= 100; ++i) {
    fact *= -x / i;
    const double term = -fact / i;
    sum += term;
    if (std::abs(term) < std::abs(sum) * 1e-7) return sum;
  }
  dialogs().error(QStringLiteral("Series failed in expint"));
  return -2147483647.0;
}

bool chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob)
{
  // With knstrn = 2, three bins leave one degree of freedom and two bins are refused.
  if (nbins - knstrn <= 0) {
    dialogs().error(QStringLiteral("Error in chi-square - too few bins"));
    return false;
  }
  df = nbins - knstrn;
  chsq = 0;
  for (int i = 1; i <= nbins; ++i) chsq += (bins[i] - ebins[i]) * (bins[i] - ebins[i]) / ebins[i];
  prob = GAMMQ(df / 2, chsq / 2);
  return true;
}

// Octave k holds 2^(k-1) up to but not including 2^k, so 5 falls in octave 3. The negated test
// gives 0 for NaN as well as for values below 1.
int octave(double a)
{
  if (!(a >= 1)) return 0;
  int k = 1;
  while (k < 16 && a >= std::ldexp(1.0, k)) ++k;
  return k;
}

bool readabundances(const Tcolumns& columns, Species& s)
{
  if (columns.numcolumns != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
    return false;
  }
  const Tcolumn& col = *columns.columnlist[0];
  Species r;
  r.vec2 = newvector(0);
  for (int i = 1; i <= col.nall && i < static_cast<int>(col.vec.size()); ++i)
    if (!ismissing(col.vec[i]) && col.vec[i] > 0) r.vec2.push_back(-col.vec[i]);
  r.n = static_cast<int>(r.vec2.size()) - 1;
  if (r.n < 2) {
    dialogs().error(QStringLiteral("More than one positive value must be given"));
    return false;
  }
  sortvector(r.n, r.vec2);
  r.vec1 = newvector(r.n);
  r.vec2log = newvector(r.n);
  for (int k = 1; k <= r.n; ++k) {
    r.vec2[k] = -r.vec2[k];
    r.vec1[k] = k;
    r.vec2log[k] = std::log10(r.vec2[k]);
  }
  const int off = std::max(0, col.firstrow - columns.firstrow);
  r.rowsymbols = columns.rowsymbols.mid(off);
  r.rowcolors = TarrayCol(1, 0);
  for (std::size_t i = static_cast<std::size_t>(off) + 1; i < columns.rowcolors.size(); ++i)
    r.rowcolors.push_back(columns.rowcolors[i]);
  // s is assigned only here, so a refused selection leaves the caller's data unchanged.
  s = std::move(r);
  return true;
}

Result fitmodel(Model model, const Species& s, bool logscale, grcontextP grc)
{
  switch (model) {
  case Model::Geometric: return geometric(s, logscale, grc);
  case Model::LogSeries: return logseries(s, logscale, grc);
  case Model::BrokenStick: return brokenstick(s, logscale, grc);
  case Model::LogNormal: return lognormal(s, grc);
  }
  return {};
}

Result columnsplot(Model model, const Species& s, bool logscale, grcontextP grc)
{
  grclear(grc);
  grc->axes = true;
  const bool octaves = model == Model::LogNormal;
  // The count is halved until it is at most 16: 30 species give 32 and then 16.
  grc->mintick = octaves ? 18 : s.n + 2;
  while (grc->mintick > 16) grc->mintick /= 2;
  grsetscale(grc);
  Result r = fitmodel(model, s, logscale, grc);
  grautoscale(grc, true, true);
  // Replaces the automatic x limits by one free unit on either side of the ranks or octaves; the
  // second grsetscale has to follow.
  grc->xscalestart = 0;
  grc->xscaleend = octaves ? 17 : s.n + 1;
  if (octaves) grc->mintick = 18;
  grsetscale(grc);
  return r;
}

} // namespace abundance
