// The stratigraphic chart: one drawing pass of 20 panels over 10,000 levels (every panel type),
// on the bitmap alone and while writing SVG and PDF. Unitary associations: the whole computation
// on 200 taxa in 50 sections, with little and with much disagreement between the sections.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <random>

#include "analyses/stratigraphy/conop.h"
#include "analyses/stratigraphy/scaling.h"
#include "analyses/stratigraphy/stratchart.h"
#include "analyses/stratigraphy/unitary.h"
#include "workbench/selectionreaders.h"
#include "numerics/random.h"

namespace {

TcolumnsP levels(int n)
{
  setrandomseed(-2);
  auto* c = new Tcolumns;
  auto* lev = new Tcolumn;
  lev->name = QStringLiteral("level");
  lev->datatype = QStringLiteral("-");
  lev->nall = n;
  lev->vec.assign(static_cast<std::size_t>(n + 1), 0.0);
  for (int i = 1; i <= n; ++i) lev->vec[static_cast<std::size_t>(i)] = n - i + randomuniform() * 0.5;
  c->columnlist.push_back(lev);
  for (int k = 0; k < 3; ++k) {
    auto* d = new Tcolumn;
    d->name = QStringLiteral("v%1").arg(k);
    d->datatype = QStringLiteral("-");
    d->nall = n;
    d->vec.assign(static_cast<std::size_t>(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) d->vec[static_cast<std::size_t>(i)] = 10 + 5 * std::sin(i * 0.01 * (k + 1)) + randomuniform();
    c->columnlist.push_back(d);
  }
  auto* z = new Tcolumn;
  z->name = QStringLiteral("zone");
  z->datatype = QStringLiteral("String");
  z->nall = n;
  for (int i = 0; i < n; ++i) z->strings << (i % 500 < 250 ? QStringLiteral("Jurassic") : QStringLiteral("Cretaceous"));
  c->columnlist.push_back(z);
  c->numcolumns = static_cast<int>(c->columnlist.size());
  return c;
}

stratchart::Chart chart20(const Tcolumns* cols)
{
  stratchart::Chart c;
  double b = 0, t = 0;
  for (int g = 0; g < 20; ++g) {
    stratchart::Tspanel p;
    p.type = g % 8;
    p.datastart = p.type == stratchart::Zones ? 4 : 1;
    p.dataend = p.type == stratchart::Zones ? 4 : 3;
    p.levelsleft = g % 5 == 0;
    c.graphs.push_back(p);
  }
  stratchart::bracketlevels(c, cols, b, t);
  c.bottomlevel = b;
  c.toplevel = t;
  return c;
}

void BM_chartpass(benchmark::State& state)
{
  TcolumnsP cols = levels(10000);
  stratchart::Chart c = chart20(cols);
  QImage bitmap;
  QByteArray doc;
  const auto out = static_cast<stratchart::Output>(state.range(0));
  for (auto _ : state) {
    stratchart::redrawchart(c, cols, bitmap, true, out, out == stratchart::Output::None ? nullptr : &doc);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  freecolumns(cols);
}
BENCHMARK(BM_chartpass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Taxa living over ranges of a hidden time scale, sampled in sections at times perturbed by
// `noise` (in percent of the whole scale), so that sections disagree more as it grows.
Tmyarray uadata(int taxa, int sections, int samples, double noise)
{
  std::mt19937 g(29);
  Tmyarray a;
  a.numrows = sections * samples;
  a.numcolumns = taxa;
  a.numgroups = 1;
  a.numgroups1 = sections;
  a.arr = newmatrix(a.numrows, a.numcolumns);
  a.group1nums = newivector(a.numrows);
  for (int t = 1; t <= taxa; ++t) a.colnames << QStringLiteral("t%1").arg(t);
  std::uniform_real_distribution<double> jitter(-noise, noise), unit(0, 1);
  int r = 0;
  for (int s = 1; s <= sections; ++s) {
    a.group1names << QStringLiteral("S%1").arg(s);
    for (int k = samples; k >= 1; --k) {
      ++r;
      a.rownames << QStringLiteral("s%1_%2").arg(s).arg(k);
      a.group1nums[r] = s;
      const double time = k * 100.0 / samples + jitter(g);
      for (int t = 1; t <= taxa; ++t) {
        const double lo = (t * 37 % 100) + (t % 7) / 7.0, hi = lo + 4 + (t * 13 % 9);
        if (time >= lo && time <= hi && unit(g) < 0.5) a.arr[r][t] = 1;
      }
    }
  }
  return a;
}

void BM_unitary(benchmark::State& state)
{
  const Tmyarray a = uadata(200, 50, 40, static_cast<double>(state.range(0)));
  unitary::Options o;
  unitary::Computation c;
  for (auto _ : state) {
    c.compute(a, o);
    benchmark::DoNotOptimize(c.BGI.size());
  }
  state.counters["cliques"] = c.maxcliqcount;
  state.counters["incycles"] = c.cyclescount;
  state.counters["UAs"] = c.uacount;
}
BENCHMARK(BM_unitary)->Arg(2)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

// The same with one marker bed traced through every section, so that the superpositions follow
// the links between sections.
void BM_unitarymarkers(benchmark::State& state)
{
  const Tmyarray a = uadata(200, 50, 40, static_cast<double>(state.range(0)));
  unitary::Options o;
  for (int s = 1; s <= 50; ++s) o.markerrows.push_back({QString(), QStringLiteral("s%1_21").arg(s), QStringLiteral("M")});
  unitary::Computation c;
  for (auto _ : state) {
    c.compute(a, o);
    benchmark::DoNotOptimize(c.BGI.size());
  }
  state.counters["links"] = static_cast<double>(c.markerlinklist.size());
  state.counters["UAs"] = c.uacount;
}
BENCHMARK(BM_unitarymarkers)->Arg(8)->Unit(benchmark::kMillisecond);

// Ranking-scaling of 300 events in 50 wells: levels of a hidden order with noise of the given
// spread (in positions) and a fifth of the cells absent; more noise, more exchanges and cycles.
// The ranking stops at 90,000 exchanges at most.
rasc::Data rascdata(int events, int wells, double noise)
{
  std::mt19937 gen(5);
  std::normal_distribution<double> jitter(0, noise);
  std::uniform_real_distribution<double> u(0, 1);
  rasc::Data d;
  d.M = wells;
  d.numcolumns = events;
  d.cells = newmatrix(wells, events);
  for (int g = 1; g <= wells; ++g) {
    d.rownames << QStringLiteral("W%1").arg(g);
    for (int e = 1; e <= events; ++e)
      if (u(gen) > 0.2) d.cells[g][e] = std::round(1000 + e + jitter(gen));
  }
  for (int e = 1; e <= events; ++e) d.colnames << QStringLiteral("E%1").arg(e);
  return d;
}

void BM_rankingscaling(benchmark::State& state)
{
  const rasc::Data d = rascdata(300, 50, static_cast<double>(state.range(0)));
  rasc::Ranking r;
  rasc::Scaling sc;
  for (auto _ : state) {
    rasc::chooseevents(d, 1, r);
    rasc::compute_s(r, d.M, 1);
    rasc::presort(r);
    rasc::haymethod(r, 0);
    rasc::computeranges(r);
    rasc::scale(r, d.M, 1, sc);
    benchmark::DoNotOptimize(sc.qdar.data());
  }
  state.counters["exchanges"] = r.exchanges;
  state.counters["cycles"] = r.cycles;
  state.counters["limit"] = r.limit == rasc::Ranking::Limit::None ? 0 : 1;
}
BENCHMARK(BM_rankingscaling)->Arg(5)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

// Constrained optimization: annealing trials on 100 taxa in 20 sections (each taxon seen in about
// 70% of the sections around a hidden true range); the figure is per 10,000 trials.
conop::Problem conopdata(int taxa, int sections)
{
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> lo(static_cast<std::size_t>(taxa)), hi(static_cast<std::size_t>(taxa));
  for (int t = 0; t < taxa; ++t) {
    lo[static_cast<std::size_t>(t)] = u(gen) * 800;
    hi[static_cast<std::size_t>(t)] = lo[static_cast<std::size_t>(t)] + 20 + u(gen) * 300;
  }
  TarrayDD cells = newmatrix(sections, 2 * taxa);
  for (int s = 1; s <= sections; ++s)
    for (int t = 0; t < taxa; ++t) {
      if (s > 1 && u(gen) < 0.3) continue;
      double a = std::round(lo[static_cast<std::size_t>(t)] + u(gen) * 60) + 1;
      double b = std::round(hi[static_cast<std::size_t>(t)] - u(gen) * 60) + 1;
      if (b < a) std::swap(a, b);
      cells[s][2 * t + 1] = a;
      cells[s][2 * t + 2] = b;
    }
  conop::Problem p;
  conop::build(p, cells, sections, 2 * taxa);
  return p;
}

void BM_conoptrials(benchmark::State& state)
{
  conop::Problem p = conopdata(100, 20);
  seedPlatformRandom(1);
  conop::Options o;
  o.steps = 100;
  o.trials = 100;
  conop::Run run;
  for (auto _ : state) {
    conop::simana(p, o, run);
    benchmark::DoNotOptimize(run.BSTPRM.data());
  }
  state.counters["penalty"] = run.best;
  state.counters["steps"] = run.stepsdone;
}
BENCHMARK(BM_conoptrials)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
