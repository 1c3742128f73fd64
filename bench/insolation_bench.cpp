// Insolation over the whole 250 Myr span at 1 kyr steps (250,001 rows) from a synthetic orbital
// file of 250,100 records: the first computation reads the file, the next ones over the same span
// reuse the store (the counter "filereads" stays at 1).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "analyses/timeseries/insolation.h"

namespace {

using namespace insolation;

double ecc(double t) { return 0.028 + 0.012 * std::sin(t / 95.0) + 0.01 * std::sin(t / 405.0); }
double obl(double t) { return 0.4091 + 0.011 * std::sin(t / 41.0); }
double peri(double t)
{
  const double a = std::fmod(-t * 2 * M_PI / 21.0, 2 * M_PI);
  return a < 0 ? a + 2 * M_PI : a;
}

const QString& orbitalfile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath(QStringLiteral("La04.txt"));
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    QByteArray out("header\n");
    char line[160];
    for (int k = 1; k <= 250100; ++k) {
      const double t = -k;
      out.append(line, std::snprintf(line, sizeof line, " %.1f  %.17g  %.17g  %.17g\n", t, ecc(t), obl(t), peri(t)));
    }
    f.write(out);
    return p;
  }();
  return path;
}

std::vector<OrbitalRow> table()
{
  std::vector<OrbitalRow> rows(102);
  for (int r = 0; r < 102; ++r) rows[static_cast<std::size_t>(r)] = {double(r), ecc(r), obl(r), peri(r), true};
  return rows;
}

InsolaRequest request(int quantity)
{
  InsolaRequest rq;
  rq.filename = orbitalfile();
  rq.start = QStringLiteral("-250");
  rq.end = QStringLiteral("0");
  rq.step = QStringLiteral("1000");
  rq.latitude = QStringLiteral("65");
  rq.truelongitude = rq.meanlongitude = QStringLiteral("90");
  rq.quantity = quantity;
  rq.month = 7;
  return rq;
}

// Arg 0: the file read once before the loop (recomputing the same span); 1: a new store each
// time (reading the file is part of every computation).
void BM_insola(benchmark::State& state)
{
  const int quantity = static_cast<int>(state.range(0));
  const bool fresh = state.range(1) != 0;
  OrbitalStore kept(table());
  InsolaResult res;
  if (!fresh) insola(request(quantity), kept, res, {});
  int reads = 0;
  for (auto _ : state) {
    OrbitalStore once(table());
    OrbitalStore& s = fresh ? once : kept;
    insola(request(quantity), s, res, {});
    benchmark::DoNotOptimize(res.W.data());
    reads = s.filereads;
  }
  state.counters["rows"] = static_cast<double>(res.W.size());
  state.counters["filereads"] = reads;
}
BENCHMARK(BM_insola)
    ->ArgNames({"quantity", "fresh"})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Args({1, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
