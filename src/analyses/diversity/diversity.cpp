#include "analyses/diversity/diversity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace diversity {

TarrayD samplevector(const Tcolumn& column)
{
  TarrayD x(1, 0.0);
  for (int i = 1; i <= highindex(column.vec); ++i) {
    const double v = column.vec[static_cast<std::size_t>(i)];
    if (!ismissing(v) && v > 0) x.push_back(v);
  }
  return x;
}

bool hasnoninteger(const Tcolumn& column)
{
  for (int i = 1; i <= highindex(column.vec); ++i) {
    const double v = column.vec[static_cast<std::size_t>(i)];
    if (!ismissing(v) && v != std::trunc(v)) return true;
  }
  return false;
}

QString missingcountsmessage()
{
  return QStringLiteral("Missing values are not allowed in the counts: type 0 for an absent taxon");
}

double fx(double alpha, double N, int S) { return alpha * std::log(N / alpha + 1) - S; }

double rtbis(double x1, double x2, double xacc, double N, int S)
{
  const double f1 = fx(x1, N, S), f2 = fx(x2, N, S);
  if (f1 * f2 >= 0) return MISSING_VALUE;
  double r, dx;
  if (f1 < 0) {
    r = x1;
    dx = x2 - x1;
  } else {
    r = x2;
    dx = x1 - x2;
  }
  for (int j = 0; j < 100; ++j) {
    dx *= 0.5;
    const double xm = r + dx;
    const double fm = fx(xm, N, S);
    if (fm < 0) r = xm;
    if (std::fabs(dx) < xacc || fm == 0) break;
  }
  return r;
}

double fisheralpha(double N, int S) { return rtbis(0.0001, 1000, 0.00005, N, S); }

double individuals(const TarrayD& x)
{
  double n = 0;
  for (int j = 1; j <= highindex(x); ++j) n += std::trunc(x[static_cast<std::size_t>(j)]);
  return n;
}

Indices computeone(const TarrayD& x, bool unbiased)
{
  Indices o;
  const int S = highindex(x);
  int F1 = 0, F2 = 0;
  double vmax = 0;
  for (int j = 1; j <= S; ++j) {
    const double v = x[static_cast<std::size_t>(j)];
    o.N += v;
    if (v == 1) ++F1;
    if (v == 2) ++F2;
    vmax = std::max(vmax, std::trunc(v));
  }
  // Whole counts are summed exactly below 2^53; the caller refuses more.
  const double Nt = std::min(individuals(x), maxindividuals);
  o.Nt = static_cast<std::int64_t>(Nt);
  o.nmax = static_cast<std::int64_t>(std::min(vmax, maxindividuals));
  o.S = S;
  const double N = o.N;
  double sumlg = 0;
  for (int j = 1; j <= S; ++j) {
    const double v = x[static_cast<std::size_t>(j)], p = v / N;
    o.D += unbiased ? v * (v - 1) / (N * (N - 1)) : p * p;
    o.H -= p * std::log(p);
    sumlg += lngamma9(v + 1);
  }
  if (unbiased) o.H += (S - 1) / (2 * N);
  o.HB = (lngamma9(Nt + 1) - sumlg) / N;
  o.chao1 = S + F1 * (F1 - 1) / (2.0 * (F2 + 1));
  o.alpha = fisheralpha(N, S);
  return o;
}

void limitpositions(int B, int& L, int& U)
{
  // With fewer than 40 replicates trunc(0.025 B) is 0, an entry that holds no replicate.
  L = std::max(1, static_cast<int>(0.025 * B));
  U = std::max(1, static_cast<int>(0.975 * B));
}

namespace {

enum Rep { rS, rD, rH, rSimpson, rJ, rBP, rE, rHB, rChao1, numreps };

double alphaor(double N, double S) { return fisheralpha(N, static_cast<int>(std::trunc(S))); }

} // namespace

Limits bootstrapone(const TarrayD& x, const Indices& obs, int B, BootType type, bool unbiased,
                    const std::function<void(int)>& progress, const std::function<bool()>& cancelled)
{
  const int S = highindex(x);
  const double N = obs.N;
  const std::int64_t Nt = obs.Nt;
  // Each taxon's draw: its conditional probability, at the n left, which spreads over about
  // sqrt(Nt cum (1 - cum)) around its mean from replicate to replicate.
  // The bounds each keeps for the n it meets take up to 64 KB a taxon: beyond the first thousand
  // taxa (a sample of a million took tens of gigabytes) a taxon keeps one group of them, its
  // draws the same and slower where its n wander.
  constexpr int keeping = 1024;
  std::vector<RecurringBinomial> draw;
  draw.reserve(static_cast<std::size_t>(S));
  double cum = 0;
  for (int j = 1; j <= S; ++j) {
    const double p = x[static_cast<std::size_t>(j)] / N;
    const double spread = std::sqrt(static_cast<double>(Nt) * std::clamp(cum * (1 - cum), 0.0, 1.0));
    draw.emplace_back(p / (1 - cum), j <= keeping ? spread : 0.0);
    cum += p;
  }
  const double lgNt = lngamma9(static_cast<double>(Nt) + 1.0);
  // The terms of a count k in H (k/N) ln(k/N), in Brillouin's ln k! and in D, (k/N)^2 or
  // k (k - 1) / (N (N - 1)), for the counts a replicate can hold (at most Nt), tabulated for the
  // small ones; larger counts, few in a replicate, get them computed alike. A count of 0 adds
  // nothing: its terms are 0.
  struct Terms {
    double h = 0, lgfact = 0, d = 0;
  };
  auto termsof = [N, unbiased](std::int64_t k) {
    const double cd = static_cast<double>(k), q = cd / N;
    return Terms{q * std::log(q), lngamma9(cd + 1.0), unbiased ? cd * (cd - 1.0) / (N * (N - 1)) : q * q};
  };
  // No longer a table than the replicates have counts to look up: a few large samples and few
  // replicates would spend their time filling it.
  const std::int64_t tabulated = std::min<std::int64_t>({Nt, 1 << 20, static_cast<std::int64_t>(B) * S + 64});
  std::vector<Terms> terms(static_cast<std::size_t>(tabulated) + 1);
  for (std::int64_t k = 1; k <= tabulated; ++k) terms[static_cast<std::size_t>(k)] = termsof(k);
  std::array<TarrayD, numreps> rep;
  for (auto& v : rep) v.assign(static_cast<std::size_t>(B) + 1, 0.0);
  // The counts of a block of replicates, drawn in order from the library stream; their indices
  // then come on other threads while the next block is drawn, each replicate's in the same
  // arithmetic as alone. Two blocks small enough to stay in the cache, and a block's draws (some
  // 20 steps each) no more work than the task may do between two looks at whether to stop: a
  // block of many taxa holds few replicates.
  const int blocksize = std::clamp(checkstride(20.0 * S), 1, std::min(B, 128));
  std::array<std::vector<std::int64_t>, 2> counts;
  for (auto& c : counts) c.resize(static_cast<std::size_t>(blocksize) * static_cast<std::size_t>(S));
  auto indices = [&](int r, const std::int64_t* c) {
    int k = 0, F1 = 0, F2 = 0;
    std::int64_t cmax = 0;
    double H = 0, sumlg = 0, D = 0;
    for (int j = 0; j < S; ++j) {
      const std::int64_t cj = c[j];
      // Without a branch on cj > 0, which goes either way at random.
      k += cj > 0;
      F1 += cj == 1;
      F2 += cj == 2;
      cmax = std::max(cmax, cj);
      const Terms t = cj <= tabulated ? terms[static_cast<std::size_t>(cj)] : termsof(cj);
      H -= t.h;
      sumlg += t.lgfact;
      D += t.d;
    }
    if (unbiased) H += (k - 1) / (2 * N);
    rep[rS][r] = k;
    rep[rChao1][r] = k + F1 * (F1 - 1) / (2.0 * (F2 + 1));
    rep[rH][r] = H;
    rep[rHB][r] = (lgNt - sumlg) / N;
    rep[rD][r] = D;
    rep[rSimpson][r] = 1 - D;
    rep[rJ][r] = k > 1 ? H / std::log(static_cast<double>(k)) : 0;
    rep[rBP][r] = static_cast<double>(cmax) / N;
    rep[rE][r] = k > 0 ? std::exp(H) / k : 0;
  };
  // A block ends before the next multiple of 1000, where the progress is shown without the
  // stream held (the events it lets run may draw).
  const auto blockend = [&](int first) { return std::min({B, (first / 1000 + 1) * 1000 - 1, first + blocksize - 1}); };
  const auto drawblock = [&](int first, int last, std::int64_t* block) {
    LibraryDraws draws;
    for (int r = first; r <= last; ++r) {
      // A stopped run's counts are never read.
      if (r > first && cancelled && cancelled()) return;
      std::int64_t* c = block + static_cast<std::size_t>(r - first) * static_cast<std::size_t>(S);
      std::int64_t drawn = 0;
      for (int j = 0; j < S; ++j) {
        // Once every individual is drawn the rest are 0 (the draw would use no random number).
        const std::int64_t cj = draw[static_cast<std::size_t>(j)].draw(draws, Nt - drawn);
        c[j] = cj;
        drawn += cj;
      }
    }
  };
  // A draw costs some 20 steps of work, a count's terms some 3; the indices of a large block go
  // out in several ranges.
  const double drawwork = 20.0 * S * blocksize, indexwork = 3.0 * S * blocksize;
  const int ranges = static_cast<int>(std::clamp(std::floor(indexwork / parallelminimumwork), 1.0, static_cast<double>(workerthreads())));
  int first = 1, last = 0, cur = 0;
  bool drawn = false; // block first..last already in counts[cur]
  while (first <= B) {
    // Asked at every block: a block of many taxa takes a good part of a second.
    if (cancelled && cancelled()) return {};
    if (first % 1000 == 0 && progress) progress(static_cast<int>(100.0 * (first - 1) / B));
    if (!drawn) {
      last = blockend(first);
      drawblock(first, last, counts[static_cast<std::size_t>(cur)].data());
    }
    const int nextfirst = last + 1;
    const bool ahead = nextfirst <= B && nextfirst % 1000 != 0;
    const int nextlast = ahead ? blockend(nextfirst) : 0;
    const std::int64_t* block = counts[static_cast<std::size_t>(cur)].data();
    // Task 0 draws the next block (the longest task, taken first), the others count this one.
    parallelfor(
        1 + ranges,
        [&](int t) {
          if (t == 0) {
            if (ahead) drawblock(nextfirst, nextlast, counts[static_cast<std::size_t>(1 - cur)].data());
            return;
          }
          const int n = last - first + 1;
          const int a = first + static_cast<int>(static_cast<long long>(n) * (t - 1) / ranges);
          const int b = first + static_cast<int>(static_cast<long long>(n) * t / ranges);
          for (int r = a; r < b; ++r) indices(r, block + static_cast<std::size_t>(r - first) * static_cast<std::size_t>(S));
        },
        ((ahead ? drawwork : 0) + indexwork) / (1 + ranges));
    first = nextfirst;
    last = nextlast;
    drawn = ahead;
    cur = 1 - cur;
  }
  for (auto& v : rep) std::sort(v.begin() + 1, v.end());

  int L = 1, U = 1;
  limitpositions(B, L, U);
  auto at = [&](Rep k, int pos) { return rep[k][static_cast<std::size_t>(pos)]; };
  Limits o;
  const double lnNt = std::log(static_cast<double>(Nt));
  const double sqN = std::sqrt(N), sqNt = std::sqrt(static_cast<double>(Nt));
  if (type == BootType::Percentiles) {
    const double slo = std::trunc(at(rS, L)), shi = std::trunc(at(rS, U));
    o.lo[lS] = slo;
    o.hi[lS] = shi;
    const std::array<std::pair<Limit, Rep>, 8> direct{{{lD, rD}, {lSimpson, rSimpson}, {lH, rH}, {lBrillouin, rHB},
                                                       {lEvenness, rE}, {lJ, rJ}, {lBerger, rBP}, {lChao1, rChao1}}};
    for (const auto& [l, k] : direct) {
      o.lo[l] = at(k, L);
      o.hi[l] = at(k, U);
    }
    o.lo[lMenhinick] = slo / sqN;
    o.hi[lMenhinick] = shi / sqN;
    o.lo[lMargalef] = Nt > 1 ? (slo - 1) / lnNt : 0;
    o.hi[lMargalef] = Nt > 1 ? (shi - 1) / lnNt : 0;
    o.lo[lAlpha] = alphaor(static_cast<double>(Nt), slo);
    o.hi[lAlpha] = alphaor(static_cast<double>(Nt), shi);
    return o;
  }

  auto half = [&](Rep k) { return (at(k, U) - at(k, L)) / 2; };
  auto centre = [&](Limit l, double value, double h) {
    o.lo[l] = value - h;
    o.hi[l] = value + h;
  };
  const double S0 = obs.S;
  centre(lS, S0, (std::trunc(at(rS, U)) - std::trunc(at(rS, L))) / 2);
  centre(lD, obs.D, half(rD));
  const double hs = half(rSimpson);
  o.lo[lSimpson] = 1 - (obs.D + hs);
  o.hi[lSimpson] = 1 - (obs.D - hs);
  centre(lH, obs.H, half(rH));
  centre(lBrillouin, obs.HB, half(rHB));
  centre(lEvenness, std::exp(obs.H) / S0, half(rE));
  if (obs.S > 1)
    centre(lJ, obs.H / std::log(S0), half(rJ));
  else
    centre(lJ, 0, 0);
  centre(lBerger, static_cast<double>(obs.nmax) / Nt, half(rBP));
  centre(lChao1, obs.chao1, half(rChao1));
  const double hS = half(rS);
  centre(lMenhinick, S0 / sqNt, hS / sqNt);
  if (Nt > 1)
    centre(lMargalef, (S0 - 1) / lnNt, hS / lnNt);
  else
    centre(lMargalef, 0, 0);
  const double alo = alphaor(static_cast<double>(Nt), at(rS, L)), ahi = alphaor(static_cast<double>(Nt), at(rS, U));
  if (ismissing(obs.alpha) || ismissing(alo) || ismissing(ahi)) {
    o.lo[lAlpha] = o.hi[lAlpha] = MISSING_VALUE;
  } else {
    centre(lAlpha, obs.alpha, (ahi - alo) / 2);
  }
  return o;
}

QString cellvalue(double v)
{
  return resulttext(v, 4);
}

namespace {

// The value of grid row `row` (1..13) of a sample; an empty text for the cells the grid leaves
// blank.
// The number of grid rows 3..13 of a sample; NaN for a cell the grid leaves blank.
double rownumber(const Indices& s, int row)
{
  const double S = s.S;
  switch (row) {
  case 3: return s.D;
  case 4: return 1 - s.D;
  case 5: return s.H;
  case 6: return std::exp(s.H) / S;
  case 7: return s.HB;
  case 8: return S / std::sqrt(s.N);
  case 9: return s.Nt > 1 ? (S - 1) / std::log(static_cast<double>(s.Nt)) : 0.0;
  case 10: return s.S > 1 ? s.H / std::log(S) : std::nan("");
  case 11: return s.alpha;
  case 12: return static_cast<double>(s.nmax) / s.N;
  default: return s.chao1;
  }
}

// The value of grid row `row` (1..13) of a sample; an empty text for the cells the grid leaves
// blank.
QString rowvalue(const Indices& s, int row)
{
  switch (row) {
  case 1: return QString::number(s.S);
  case 2: return QString::number(s.Nt);
  case 9: return s.Nt > 1 ? cellvalue(rownumber(s, row)) : QStringLiteral("0");
  case 10: return s.S > 1 ? cellvalue(rownumber(s, row)) : QString();
  default: return cellvalue(rownumber(s, row));
  }
}

// The limit pair of grid rows 3..13.
constexpr std::array<Limit, 11> rowlimits{lD, lSimpson, lH, lEvenness, lBrillouin, lMenhinick, lMargalef, lJ, lAlpha,
                                          lBerger, lChao1};

} // namespace

void fillgrid(CellGrid& grid, const Results& r)
{
  static const char* captions[] = {"Taxa_S", "Individuals", "Dominance_D", "Simpson_1-D", "Shannon_H",
                                   "Evenness_e^H/S", "Brillouin", "Menhinick", "Margalef", "Equitability_J",
                                   "Fisher_alpha", "Berger-Parker", "Chao-1"};
  CellGridUpdate update(grid);
  const int n = r.count();
  grid.setSize(14, 3 * n + 1);
  grid.clear();
  for (int row = 1; row <= 13; ++row) grid.setCell(row, 0, QString::fromLatin1(captions[row - 1]));
  for (int i = 1; i <= n; ++i) {
    const Indices& s = r.idx[static_cast<std::size_t>(i)];
    const int c = 3 * i - 2;
    grid.setCell(0, c, r.names[i - 1]);
    grid.setCell(0, c + 1, QStringLiteral("Lower"));
    grid.setCell(0, c + 2, QStringLiteral("Upper"));
    for (int row = 1; row <= 13; ++row) grid.setCell(row, c, rowvalue(s, row));
    grid.setCell(2, c + 1, QString::number(s.Nt));
    grid.setCell(2, c + 2, QString::number(s.Nt));
    // Each index and its limits in the digits that tell them apart, and the index from the
    // sample's other indices.
    const Limits* l = r.haslimits ? &r.lim[static_cast<std::size_t>(i)] : nullptr;
    std::vector<double> rows;
    for (int row = 3; row <= 13; ++row) {
      const Limit k = rowlimits[static_cast<std::size_t>(row - 3)];
      const double v = rownumber(s, row);
      if (l) rows.insert(rows.end(), {std::isnan(v) ? l->lo[k] : v, l->lo[k], l->hi[k]});
      else rows.insert(rows.end(), {v, v, v});
    }
    const std::vector<int> digits = columndigits(rows.data(), 11, 3, 4);
    for (int row = 3; row <= 13; ++row) {
      const Limit k = rowlimits[static_cast<std::size_t>(row - 3)];
      const double v = rownumber(s, row);
      const int d = digits[static_cast<std::size_t>(row - 3)];
      if (d > 4 && !std::isnan(v)) grid.setCell(row, c, resulttext(v, d));
      if (!l) continue;
      grid.setCell(row, c + 1, resulttext(l->lo[k], d));
      grid.setCell(row, c + 2, resulttext(l->hi[k], d));
    }
    if (!l) continue;
    grid.setCell(1, c + 1, QString::number(static_cast<long long>(std::trunc(l->lo[lS]))));
    grid.setCell(1, c + 2, QString::number(static_cast<long long>(std::trunc(l->hi[lS]))));
  }
}

QStringList indexitems()
{
  return {QStringLiteral("Taxa S"),        QStringLiteral("Individuals"),    QStringLiteral("Dominance D"),
          QStringLiteral("Simpson 1-D"),   QStringLiteral("Shannon H"),      QStringLiteral("Evenness e^H/S"),
          QStringLiteral("Brillouin"),     QStringLiteral("Menhinick"),      QStringLiteral("Margalef"),
          QStringLiteral("Equitabiliy"),   QStringLiteral("Fisher's alpha"), QStringLiteral("Berger-Parker"),
          QStringLiteral("Chao-1")};
}

void columnsplot(grcontextP grc, const Results& r, const PlotOptions& o)
{
  constexpr TAlphaColor black = 0xFF000000u;
  static const char* titles[] = {"S",         "N",        "D", "1-D",   "H",      "exp(H)/S", "Brillouin",
                                 "Menhinick", "Margalef", "J", "alpha", "Berger", "Chao-1"};
  // The limits of each plotted item; Individuals has none.
  static const int limitof[] = {lS, -1, lD, lSimpson, lH, lEvenness, lBrillouin, lMenhinick, lMargalef, lJ, lAlpha, lBerger, lChao1};
  grclear(grc);
  const int n = r.count();
  const int item = std::clamp(o.index, 0, 12);
  grc->axes = true;
  grc->flipaxes = o.flip;
  grc->xlabels = true;
  grc->M = n;
  grc->xlabelstringlist = r.names;
  grsetscale(grc);
  TarrayD v = newvector(n);
  for (int i = 1; i <= n; ++i) {
    const Indices& s = r.idx[static_cast<std::size_t>(i)];
    const double S = s.S, Nt = static_cast<double>(s.Nt);
    double y = 0;
    switch (item) {
    case 0: y = S; break;
    case 1: y = Nt; break;
    case 2: y = s.D; break;
    case 3: y = 1 - s.D; break;
    case 4: y = s.H; break;
    case 5: y = std::exp(s.H) / S; break;
    case 6: y = s.HB; break;
    case 7: y = S / std::sqrt(Nt); break;
    case 8: y = s.Nt > 1 ? (S - 1) / std::log(Nt) : 0; break;
    case 9: y = s.S > 1 ? s.H / std::log(S) : 0; break;
    case 10: y = s.alpha; break;
    case 11: y = static_cast<double>(s.nmax) / Nt; break;
    default: y = s.chao1; break;
    }
    v[i] = std::isfinite(y) ? y : MISSING_VALUE;
  }
  const QString title = QString::fromLatin1(titles[item]);
  // The value axis's title; the axes put it beside the horizontal axis when flipped.
  grc->xlabeltext.clear();
  grc->ylabeltext = title;
  grdotseries(grc, v, 1, black, o.flip);
  if (o.line) grlineseries(grc, v, 1, black, TStrokeDash::Solid, o.flip);
  if (o.errorbars && r.haslimits && limitof[item] >= 0) {
    for (int i = 1; i <= n; ++i) {
      const Limits& l = r.lim[static_cast<std::size_t>(i)];
      const double lo = l.lo[static_cast<std::size_t>(limitof[item])], hi = l.hi[static_cast<std::size_t>(limitof[item])];
      if (lo == hi || ismissing(lo) || ismissing(hi)) continue;
      if (o.flip)
        graddhoribar(grc, lo, hi, i, 1, black, TStrokeDash::Solid);
      else
        graddvertbar(grc, lo, hi, i, 1, black, TStrokeDash::Solid);
    }
  }
  grautoscale(grc, true, true);
  if (o.flip) {
    grc->yscalestart = 0;
    grc->yscaleend = n + 1;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = n + 1;
  }
  grsetscale(grc);
}

} // namespace diversity
