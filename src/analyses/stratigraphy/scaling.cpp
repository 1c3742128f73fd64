/*
 * Places ranked events on a distance scale by comparing their z values, re-sorts them until the
 * order settles, then lists and draws the result. `scale` drives it: compute_s_again supplies
 * frequencies, compute_z converts them in place, and dist, wdist and ORDER form one pass, after
 * which REORD rebuilds frequencies in the new order for the next compute_z. After compute_z the
 * matrix holds z values above the diagonal and opposite-order frequencies below it, and weight and
 * REORD need both. Vectors and matrices are used from index 1. dist must run before wdist, which
 * reads its pair counts.
 */
#include "analyses/stratigraphy/scaling.h"

#include <cmath>
#include <limits>
#include <utility>

#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace rasc {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Rows of the N x N z matrix between two stop checks.
constexpr int rowsperask = 32;

constexpr double twopi = 6.283185308;

// Lets the capped +-1.645 through but rejects nopair (9), so a pair without common wells stays out
// of the sums over third events.
bool informative(double v) { return v >= -3 && v <= 3; }

// The inverse variance of the quantile estimate zeta of a share, whose opposite-order frequency
// is c. A capped value, when corrected, becomes the quantile of (n - 0.5)/n.
double weight(double& zeta, double c, bool correct, double v)
{
  double p = ZTOF(zeta);
  // c is n(1 - p), so the division gives back the number of wells: share 0.75 with opposite
  // frequency 1 gives 1 / 0.25 = 4.
  double n = c / (1 - p);
  if (correct) {
    // At the cap compute_z stored c as v times the number of wells. For 4 wells p becomes 3.5 / 4
    // = 0.875 and zeta about 1.15 instead of 1.645. zeta is a reference, so the caller continues
    // with the corrected value.
    n = c / v;
    p = (n - 0.5) / n;
    zeta = normalquantile(p, NormalQuantileMethod::AbramowitzStegun);
  }
  // The variance of a quantile is p(1 - p) / n over the squared normal density at zeta; this is
  // its inverse.
  return n * std::exp(-zeta * zeta) / (twopi * p * (1 - p));
}

// One scan of z pairs for the unweighted distance: runs of pairs both at the cap count only once
// a pair below the cap follows; five in a row end the scan.
struct RunScan {
  double aaa;
  double sum = 0;
  int count = 0, run = 0;
  bool stopped = false;
  // False once the scan has stopped.
  bool add(double inner, double outer)
  {
    if (!informative(inner) || !informative(outer)) return true;
    ++count;
    if (inner == aaa && outer == aaa) ++run;
    else run = 0;
    // The fifth pair has already been counted, so five are taken back. sum needs no change,
    // because pairs both at the cap differ by 0.
    if (run == 5) {
      count -= 5;
      stopped = true;
      return false;
    }
    sum += outer - inner;
    return true;
  }
  void finish()
  {
    // A run still open at the end had no pair below the cap after it: one ordinary pair followed
    // by two capped ones counts 1, not 3.
    if (!stopped && run >= 1 && run <= 4) count -= run;
  }
};

// The weighted sums of one interval.
struct WeightedSums {
  double aaa, v;
  double w = 0, sum = 0, total = 0;
  int run = 0;
  // One pair of z values (first, second) with their frequencies; r = second - first after
  // correction. A pair without difference adds no weight when its z with the interval's lower
  // event (first downwards, second upwards) sits at the cap. False once the scan has stopped.
  bool add(double first, double cfirst, double second, double csecond, bool upward)
  {
    if (!informative(first) || !informative(second)) return true;
    const bool differ = second - first != 0;
    const double firstraw = first, secondraw = second;
    // Equal capped values are not corrected. With 4 and 10 wells they would move to shares 0.875
    // and 0.95 and create a distance where the raw values show none.
    const double W1 = weight(first, cfirst, differ && first == aaa, v);
    const double W2 = weight(second, csecond, differ && second == aaa, v);
    if (firstraw == aaa && !differ) ++run;
    else run = 0;
    if (run == 5) return false;
    // The variances of the two z values add up in their difference, so 1/X = 1/W1 + 1/W2: weights
    // 4 and 4 give 2.
    const double X = W1 * W2 / (W1 + W2), R = second - first;
    w += R * X;
    sum += R * R * X;
    // R can be 0 although the raw values differ: 4 unanimous wells are corrected to share 0.875,
    // the same as 7 of 8 wells. The raw values then decide whether the weight counts.
    if (!(R * X == 0 && (upward ? secondraw : firstraw) == aaa)) total += X;
    return true;
  }
};

} // namespace

// compute_z, wdist and REORD all take their cap shares from here, so the factor stored at the cap
// cancels when the wells are recovered.
double ZTOF(double z) { return normalcdfas(z); }

bool compute_s_again(const Ranking& r, int M, int mc2, TarrayDD& s, const KeepGoing& keepgoing)
{
  s = superpositions(r.events, M, r.N, r.rank, mc2, keepgoing);
  return !s.empty();
}

// Expects frequencies in both triangles. For 3 of 4 wells, up becomes about 0.674 and down stays
// 1.
bool compute_z(TarrayDD& z, int N, double aaa, const KeepGoing& keepgoing)
{
  const double lo = ZTOF(-aaa), hi = ZTOF(aaa);
  for (int i = 1; i <= N - 1; ++i) {
    if (keepgoing && i % rowsperask == 0 && !keepgoing(double(i) / N)) return false;
    for (int j = i + 1; j <= N; ++j) {
      double& up = z[ix(i)][ix(j)];
      double& down = z[ix(j)][ix(i)];
      const double g = up + down;
      if (g == 0) {
        up = nopair;
        continue;
      }
      const double f = up / g;
      if (f > 0 && f < 1) {
        up = normalquantile(f, NormalQuantileMethod::AbramowitzStegun);
      } else if (f >= 1) {
        up = aaa;
        // The opposite frequency is 0 here, which would lose the number of wells. Storing lo * g
        // keeps it: 4 wells give about 0.2, and dividing by lo returns 4.
        down = lo * g;
      } else {
        up = -aaa;
        down = hi * g;
      }
    }
  }
  return true;
}

// For each interval from i to i + 1, averages the differences of the two events' z values against
// third events, moving outwards on both sides, together with their own z value. An interval
// without usable pairs gets distance 0. In `scale` wdist overwrites QDAR, so MPAIR is the part
// that lasts.
void dist(const TarrayDD& z, int N, TarrayD& QDAR, TarrayI& MPAIR, double aaa)
{
  QDAR[1] = 0;
  for (int i = 1; i <= N - 1; ++i) {
    RunScan down{aaa};
    for (int k = i - 1; k >= 1; --k)
      if (!down.add(z[ix(k)][ix(i)], z[ix(k)][ix(i + 1)])) break;
    down.finish();
    double sum = down.sum;
    int count = down.count;
    const double own = z[ix(i)][ix(i + 1)];
    // Tighter than informative: nopair is left out, and so is a share such as 39 of 40, whose z of
    // about 1.96 lies beyond the cap.
    if (own >= -aaa && own <= aaa) {
      sum += own;
      ++count;
    }
    RunScan up{aaa};
    for (int m = i + 2; m <= N; ++m)
      if (!up.add(z[ix(i + 1)][ix(m)], z[ix(i)][ix(m)])) break;
    up.finish();
    sum += up.sum;
    count += up.count;
    QDAR[ix(i + 1)] = QDAR[ix(i)] + (count == 0 ? 0 : sum / count);
    MPAIR[ix(i)] = count;
  }
}

// Exchanges neighbours until none is out of order; equal distances keep their order. temporder[i]
// ends as the old position of the event now at i: distances 0, 0.5, 0.3 give 1, 3, 2. A negative
// interval can leave QDAR[1] below 0 after sorting.
void ORDER(TarrayD& QDAR, int N, TarrayI& ircode, TarrayI& temporder)
{
  for (int i = 1; i <= N; ++i) temporder[ix(i)] = i;
  QDAR[1] = 0;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i <= N - 1; ++i)
      if (QDAR[ix(i)] > QDAR[ix(i + 1)]) {
        std::swap(QDAR[ix(i)], QDAR[ix(i + 1)]);
        std::swap(ircode[ix(i)], ircode[ix(i + 1)]);
        std::swap(temporder[ix(i)], temporder[ix(i + 1)]);
        exchanged = true;
      }
  }
}

bool wdist(const TarrayDD& z, int N, const TarrayI& JIRCOD, TarrayD& QDAR, const TarrayI& MPAIR, double aaa, TarrayD& st,
           TarrayD& wgt, TarrayI& ssize, TarrayI& ircode, const KeepGoing& keepgoing)
{
  QDAR[1] = 0;
  // z is arranged by JIRCOD, so ircode must restart from it; ORDER would otherwise permute an
  // already sorted sequence again.
  for (int i = 1; i <= N; ++i) ircode[ix(i)] = JIRCOD[ix(i)];
  const double v = ZTOF(-aaa);
  for (int j = 1; j <= N - 1; ++j) {
    if (keepgoing && j % rowsperask == 0 && !keepgoing(double(j) / N)) return false;
    WeightedSums sums{aaa, v};
    for (int k = j - 1; k >= 1; --k)
      if (!sums.add(z[ix(k)][ix(j)], z[ix(j)][ix(k)], z[ix(k)][ix(j + 1)], z[ix(j + 1)][ix(k)], false)) break;
    double B = z[ix(j)][ix(j + 1)];
    if (B >= -aaa && B <= aaa) {
      // weight may correct B, so H has to be computed before B enters the sums.
      const double H = weight(B, z[ix(j + 1)][ix(j)], B == aaa, v);
      sums.total += H;
      sums.w += H * B;
      sums.sum += H * B * B;
    }
    // Carries the sums on, but run starts again at 0, so capped pairs below the interval do not
    // shorten the scan above it.
    WeightedSums upper{aaa, v, sums.w, sums.sum, sums.total};
    for (int l = j + 2; l <= N; ++l)
      if (!upper.add(z[ix(j + 1)][ix(l)], z[ix(l)][ix(j + 1)], z[ix(j)][ix(l)], z[ix(l)][ix(j)], true)) break;
    const double total = upper.total;
    const double w = total == 0 ? 0 : upper.w / total;
    const int pairs = MPAIR[ix(j)];
    double deviation = undefinedvariance;
    if (pairs > 1 && total != 0) {
      // Weighted scatter about the mean w, divided by (pairs - 1) * total. Fewer than two pairs
      // keep the flag 999.9999, and a negative u gives the other flag instead of a root.
      const double C = (pairs - 1) * total;
      const double u = (upper.sum - w * w * total) / C;
      deviation = u >= 0 ? std::sqrt(u) : negativevariance;
    }
    QDAR[ix(j + 1)] = QDAR[ix(j)] + w;
    st[ix(j)] = deviation;
    wgt[ix(j)] = total;
    ssize[ix(j)] = pairs;
  }
  return true;
}

// Inverse of compute_z, followed by the permutation. It needs the same aaa, since capped entries
// are recognised by exact equality. Both triangles are restored first, because a pair whose order
// flips moves across the diagonal.
void REORD(TarrayDD& z, int N, const TarrayI& temporder, double aaa)
{
  const double lo = ZTOF(-aaa), hi = ZTOF(aaa);
  for (int i = 1; i <= N - 1; ++i)
    for (int j = i + 1; j <= N; ++j) {
      double& up = z[ix(i)][ix(j)];
      double& down = z[ix(j)][ix(i)];
      const double h = up;
      if (h >= 3) {
        up = 0;
        down = 0;
      } else if (h == aaa) {
        // down still holds lo times the wells, so it must be read before it is cleared.
        up = down / lo;
        down = 0;
      } else if (h == -aaa) {
        down = down / hi;
        up = 0;
      } else {
        const double P = ZTOF(h);
        // With down = 1 and P = 0.75 this restores 1 * 0.75 / 0.25 = 3 wells.
        up = down * P / (1 - P);
      }
    }
  // The permutation reads from a copy; in place it would read entries already overwritten.
  TarrayDD old = z;
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q <= N; ++q) z[ix(p)][ix(q)] = old[ix(temporder[ix(p)])][ix(temporder[ix(q)])];
}

bool scale(const Ranking& r, int M, int mc2, Scaling& sc, const KeepGoing& keepgoing)
{
  const int N = r.N;
  sc = Scaling{};
  // The frequencies take about half the time, the (at most six) passes the rest.
  KeepGoing frequencies;
  // Wrapped only when set: a wrapper around an empty function would itself test as set and then
  // fail when called.
  if (keepgoing) frequencies = [&](double f) { return keepgoing(0.5 * f); };
  if (!compute_s_again(r, M, mc2, sc.s, frequencies)) return false;
  // Each of the passes (the first and at most five more) a twelfth; within one the conversion to z
  // values and the weighted distances, each tenths of a second on a thousand events, are asked
  // every few rows.
  const auto within = [&](int part, double from, double to) -> KeepGoing {
    if (!keepgoing) return {};
    return [&keepgoing, part, from, to](double f) { return keepgoing(0.5 + (part + from + (to - from) * f) / 12); };
  };
  sc.z = sc.s;
  if (!compute_z(sc.z, N, AAA, within(0, 0, 0.5))) return false;
  sc.qdar = newvector(N + 1);
  sc.mpair = newivector(N);
  sc.ircode = newivector(N);
  sc.jircod = newivector(N);
  sc.st = newvector(N);
  sc.ssize = newivector(N);
  sc.wgt = newvector(N);
  sc.temporder = newivector(N);
  for (int m = 1; m <= N; ++m) sc.ircode[ix(m)] = static_cast<int>(r.rank[ix(m)]);
  sc.jircod = sc.ircode;
  auto pass = [&](int part) {
    if (N < 1) return true;
    dist(sc.z, N, sc.qdar, sc.mpair, AAA);
    if (!wdist(sc.z, N, sc.jircod, sc.qdar, sc.mpair, AAA, sc.st, sc.wgt, sc.ssize, sc.ircode, within(part, 0.5, 1)))
      return false;
    ORDER(sc.qdar, N, sc.ircode, sc.temporder);
    return true;
  };
  if (!pass(0)) return false;
  int u = 1;
  for (;; ++u) {
    if (keepgoing && !keepgoing(0.5 + u / 12.0)) return false;
    // Converged means sorting left the order of z unchanged. The fifth round counts as converged
    // too, so REORD runs at most four times.
    const bool converged = sc.ircode == sc.jircod || u == 5;
    if (!converged) {
      REORD(sc.z, N, sc.temporder, AAA);
      // Keeps jircod in step with the rows of z, as the next wdist and the next comparison rely on
      // it.
      sc.jircod = sc.ircode;
      if (!compute_z(sc.z, N, AAA, within(u, 0, 0.5))) return false;
    }
    if (!pass(u)) return false;
    if (converged) break;
  }
  sc.iterations = u;
  sc.temporder.clear();
  return true;
}

void fillscaling(CellGrid& g, const Scaling& sc, const Ranking& r, const Data& d)
{
  const int N = r.N;
  CellGridUpdate update(g);
  g.clear();
  g.setSize(N + 1, 7);
  const QStringList headers{QStringLiteral("Position"), QStringLiteral("Event"),       QStringLiteral("Distance"),
                            QStringLiteral("Cum. Dist."), QStringLiteral("Sample size"), QStringLiteral("Weight"),
                            QStringLiteral("Stdev")};
  for (int c = 0; c < headers.size(); ++c) g.setCell(0, c, headers[c]);
  auto general = [](double x) { return QString::fromStdString(formatresult(x, 4)); };
  for (int i = 1; i <= N; ++i) {
    // With N = 3, position 1 goes to row 3 and position 3 to row 1, below the header.
    const int row = N + 1 - i;
    g.setCell(row, 0, QString::number(i));
    g.setCell(row, 1, d.colnames.value(r.eventindices[ix(sc.ircode[ix(i)])] - 1));
    if (i == N) continue;
    // The values on row i belong to the interval from i to i + 1, so the last position has none.
    g.setCell(row, 2, general(sc.qdar[ix(i + 1)] - sc.qdar[ix(i)]));
    g.setCell(row, 3, general(sc.qdar[ix(i + 1)]));
    g.setCell(row, 4, QString::number(sc.ssize[ix(i)]));
    g.setCell(row, 5, general(sc.wgt[ix(i)]));
    g.setCell(row, 6, general(sc.st[ix(i)]));
  }
}

void plotdendro(grcontextP grc, const Scaling& sc, const Ranking& r, const Data& d)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Interevent distance");
  grsetscale(grc);
  const int N = r.N;
  // active[p + 1] says that the gap between p and p + 1 is still open. Since the events are
  // sorted, the nearest clusters are always neighbours.
  std::vector<char> active(ix(N) + 1, 1);
  auto gap = [&](int p) { return sc.qdar[ix(p + 1)] - sc.qdar[ix(p)]; };
  double G = 0;
  constexpr TAlphaColor blue = 0xFF0000FF, black = 0xFF000000;
  for (int merges = 0; merges < N - 1; ++merges) {
    int best = 0;
    double least = std::numeric_limits<double>::infinity();
    for (int p = 1; p <= N - 1; ++p)
      if (active[ix(p + 1)] && gap(p) < least) {
        least = gap(p);
        best = p;
      }
    if (best == 0) break;
    const int upper = best + 1;
    // Walks down to the first event of the lower cluster, on whose row that cluster is drawn. Gaps
    // 0.5 and 0.2 join event 3 to 2 first, then 2 to 1.
    int lower = best;
    while (lower > 1 && !active[ix(lower)]) --lower;
    active[ix(upper)] = 0;
    graddline(grc, 0, upper, least, upper, 1, blue, TStrokeDash::Solid, grc->penwidth);
    graddline(grc, least, upper, least, lower, 1, blue, TStrokeDash::Solid, grc->penwidth);
    // Gaps are taken in ascending order, so G ends as the largest and the labels start to the
    // right of the tree.
    G = least;
  }
  grautoscale(grc, false, false);
  for (int p = 1; p <= N; ++p) {
    graddtext(grc, G + 0.4, p + 0.2, 0, black, d.colnames.value(r.eventindices[ix(sc.ircode[ix(p)])] - 1), true);
    if (p < N) graddtext(grc, G + 0.05, p + 0.6, 0, black, QString::fromStdString(formatresult(gap(p), 4)), true);
  }
  grc->xscaleend = G + 0.8;
  grc->yscalestart = 0;
  grc->yscaleend = N + 1;
  grsetscale(grc);
}

} // namespace rasc
