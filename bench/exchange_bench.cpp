// A 10,000-taxon by 5,000-site alignment opened from and saved to FASTA and Nexus files (the
// peer figures: bench/peers/alignment_peer.R, ape's read.FASTA / read.nexus.data), and opened
// from an interleaved Nexus file of 50 blocks (its lines joined by name); and a million taxa of 10
// sites as Nexus and as PHYLIP, whose openings should cost alike (the sheet must not grow one row
// at a time).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "fileformats/datafile.h"
#include "fileformats/fastafile.h"
#include "fileformats/nexusfile.h"
#include "workbench/workbook.h"

namespace {

const int taxa = 10000;
const int sites = 5000;

QString tempfile(const char* name)
{
  static QTemporaryDir dir;
  return dir.filePath(QString::fromLatin1(name));
}

std::string sequence(int t)
{
  static const char bases[] = "ACGT";
  std::string s(sites, 'A');
  unsigned x = 2463534242u + static_cast<unsigned>(t) * 2654435761u;
  for (int k = 0; k < sites; ++k) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[static_cast<std::size_t>(k)] = bases[x & 3];
  }
  return s;
}

// The alignment as a file of the given kind, written once.
QString alignmentfile(bool nexus)
{
  const QString file = tempfile(nexus ? "big.nex" : "big.fas");
  if (QFile::exists(file)) return file;
  std::string text;
  text.reserve(static_cast<std::size_t>(taxa) * (sites + 20));
  if (nexus) text += "#NEXUS\nbegin data;\n  dimensions ntax=10000 nchar=5000;\n  format datatype=dna missing=? gap=-;\n  matrix\n";
  for (int t = 0; t < taxa; ++t) {
    text += nexus ? "taxon" + std::to_string(t + 1) + "   " : ">taxon" + std::to_string(t + 1) + "\n";
    text += sequence(t);
    text += '\n';
  }
  if (nexus) text += ";\nend;\n";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(text.data(), static_cast<qint64>(text.size()));
  return file;
}

// The alignment as an interleaved Nexus file: blocks of 100 sites, each block's taxa in the
// reverse order of the block before (as they are found by name), written once.
QString interleavedfile()
{
  const QString file = tempfile("interleaved.nex");
  if (QFile::exists(file)) return file;
  std::vector<std::string> seqs;
  for (int t = 0; t < taxa; ++t) seqs.push_back(sequence(t));
  std::string text;
  text.reserve(static_cast<std::size_t>(taxa) * (sites + 20 * sites / 100));
  text += "#NEXUS\nbegin data;\n  dimensions ntax=10000 nchar=5000;\n  format datatype=dna missing=? gap=- interleave;\n  matrix\n";
  for (int b = 0; b < sites / 100; ++b) {
    for (int i = 0; i < taxa; ++i) {
      const int t = b % 2 ? taxa - 1 - i : i;
      text += "taxon" + std::to_string(t + 1) + "   ";
      text.append(seqs[static_cast<std::size_t>(t)], static_cast<std::size_t>(b) * 100, 100);
      text += '\n';
    }
    text += '\n';
  }
  text += ";\nend;\n";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(text.data(), static_cast<qint64>(text.size()));
  return file;
}

// A million taxa of 10 sites, as Nexus or as PHYLIP, written once.
QString taxafile(bool nexus)
{
  const int n = 1000000;
  const QString file = tempfile(nexus ? "taxa.nex" : "taxa.phy");
  if (QFile::exists(file)) return file;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 24 + 100);
  text += nexus ? "#NEXUS\nbegin data;\n  dimensions ntax=1000000 nchar=10;\n  matrix\n" : "1000000 10\n";
  char name[16];
  for (int t = 0; t < n; ++t) {
    std::snprintf(name, sizeof name, "t%-9d", t + 1);   // PHYLIP's 10 characters
    text += name;
    if (nexus) text += ' ';
    for (int k = 0; k < 10; ++k) text += "ACGT"[(t * 7 + k * 3) % 4];
    text += '\n';
  }
  if (nexus) text += ";\nend;\n";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(text.data(), static_cast<qint64>(text.size()));
  return file;
}

void openfile(benchmark::State& state, const QString& file)
{
  Workbook wb;
  wb.startup();
  for (auto _ : state) {
    OpenedFile opened;
    if (!opendatafile(wb, file, opened)) state.SkipWithError("not read");
  }
}

void savealignment(benchmark::State& state, bool nexus)
{
  Workbook wb;
  wb.startup();
  OpenedFile opened;
  if (!opendatafile(wb, alignmentfile(nexus), opened)) state.SkipWithError("not read");
  const QString out = tempfile(nexus ? "out.nex" : "out.fas");
  for (auto _ : state) benchmark::DoNotOptimize(nexus ? writeNexus(wb, out) : writeFASTA(wb, out));
}

void BM_openFASTA_10000x5000(benchmark::State& state) { openfile(state, alignmentfile(false)); }
void BM_openNexus_10000x5000(benchmark::State& state) { openfile(state, alignmentfile(true)); }
void BM_openNexusInterleaved_10000x5000(benchmark::State& state) { openfile(state, interleavedfile()); }
void BM_openNexus_1000000taxa(benchmark::State& state) { openfile(state, taxafile(true)); }
void BM_openPHYLIP_1000000taxa(benchmark::State& state) { openfile(state, taxafile(false)); }
void BM_saveFASTA_10000x5000(benchmark::State& state) { savealignment(state, false); }
void BM_saveNexus_10000x5000(benchmark::State& state) { savealignment(state, true); }
BENCHMARK(BM_openFASTA_10000x5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_openNexus_10000x5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_openNexusInterleaved_10000x5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_saveFASTA_10000x5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_saveNexus_10000x5000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_openNexus_1000000taxa)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_openPHYLIP_1000000taxa)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
