/*
 * Computes eight beta diversity indices from presences and absences, for a report over many
 * samples or a table of sample pairs. Both routes reduce the data to a few counts and end in the
 * same finish(): indices() scans the taxa along a list of columns, while pairwise() packs the
 * presences into bits once and lets pairindices() take the counts of each pair from them. Taxa and
 * samples are numbered from 1, but the packed bits and the alpha arrays start at 0.
 */
#include "analyses/diversity/betadiv.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace betadiv {

// The order is that of the out slots filled by finish(); report() and the chosen index in
// pairwise() rely on it.
QStringList indexnames()
{
  return {QStringLiteral("Whittaker"), QStringLiteral("Harrison"),      QStringLiteral("Cody"),
          QStringLiteral("Routledge"), QStringLiteral("Wilson-Shmida"), QStringLiteral("Mourelle"),
          QStringLiteral("Harrison 2"), QStringLiteral("Williams")};
}

namespace {

// Missing cells hold a large positive code: absences here.
bool present(double v) { return !ismissing(v) && v > 0; }

// The indices from the counts over the taxa: S taxa present, T presences, gl gains and losses,
// sumelog the sum of e log10 e over taxa present in e samples, alpha the richness of each sample.
bool finish(double S, double T, double gl, double sumelog, const double* alpha, int k, double out[numindices])
{
  // Two samples with 3 and 2 taxa, 1 of them shared, give S = 4, T = 5, gl = 3 and abar = 2.5, so
  // out[0] = 4 / 2.5 - 1 = 0.6, out[2] = 1.5 and out[7] = 1 - 3 / 4 = 0.25.
  double abar = 0, amax = 0, sumalog = 0;
  for (int j = 0; j < k; ++j) {
    const double a = alpha[j];
    abar += a;
    amax = std::max(amax, a);
    if (a > 0) sumalog += a * std::log10(a);
  }
  abar /= k;
  // Without a taxon abar, amax and T are 0 too; leaving here keeps them out of the divisions
  // below, and out stays unwritten.
  if (S == 0) return false;
  // m is 0 for a single sample, so callers must pass at least two.
  const double m = k - 1;
  out[0] = S / abar - 1;
  out[1] = (S / abar - 1) / m;
  out[2] = gl / 2;
  out[3] = std::log10(T) - sumelog / T - sumalog / T;
  out[4] = gl / (2 * abar);
  out[5] = gl / (2 * abar * m);
  out[6] = (S / amax - 1) / m;
  out[7] = 1 - amax / S;
  return true;
}

} // namespace

bool indices(const TarrayDD& data, int taxa, const std::vector<int>& cols, double out[numindices])
{
  const int k = static_cast<int>(cols.size());
  // e log10 e for every count of samples a taxon can be in, not once per taxon.
  std::vector<double> elog(cols.size() + 1, 0.0);
  for (int e = 1; e <= k; ++e) elog[static_cast<std::size_t>(e)] = e * std::log10(static_cast<double>(e));
  std::vector<double> alpha(cols.size(), 0.0);
  double S = 0, T = 0, gl = 0, sumelog = 0;
  for (int t = 1; t <= taxa; ++t) {
    const auto& row = data[static_cast<std::size_t>(t)];
    int e = 0;
    bool before = false;
    for (int j = 0; j < k; ++j) {
      const bool p = present(row[static_cast<std::size_t>(cols[static_cast<std::size_t>(j)])]);
      if (p) {
        e += 1;
        alpha[static_cast<std::size_t>(j)] += 1;
      }
      // Only changes between neighbouring columns count: presences 1, 0, 1 add 2 and 1, 1, 0 add
      // 1, so gl depends on the order of cols.
      if (j > 0 && p != before) gl += 1;
      before = p;
    }
    if (e > 0) {
      S += 1;
      T += e;
      sumelog += elog[static_cast<std::size_t>(e)];
    }
  }
  return finish(S, T, gl, sumelog, alpha.data(), k, out);
}

Presences presences(const TarrayDD& data, int taxa, int samples)
{
  Presences p;
  p.taxa = taxa;
  p.samples = samples;
  // Rounded up to whole words: 64 taxa need 1 word, 65 need 2, and taxon 65 is bit 0 of word 1.
  p.words = (taxa + 63) / 64;
  p.bits.assign(static_cast<std::size_t>(p.words) * static_cast<std::size_t>(samples), 0);
  p.richness.assign(static_cast<std::size_t>(samples) + 1, 0.0);
  for (int t = 1; t <= taxa; ++t) {
    const auto& row = data[static_cast<std::size_t>(t)];
    const std::size_t word = static_cast<std::size_t>((t - 1) / 64);
    const std::uint64_t bit = std::uint64_t{1} << ((t - 1) % 64);
    for (int s = 1; s <= samples; ++s)
      if (present(row[static_cast<std::size_t>(s)])) {
        p.bits[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(p.words) + word] |= bit;
        p.richness[static_cast<std::size_t>(s)] += 1;
      }
  }
  // A taxon in one of two samples adds 1 log10 1, exactly 0; one in both adds 2 log10 2, and
  // indices() adds these one taxon after another.
  p.sharedlog.assign(static_cast<std::size_t>(taxa) + 1, 0.0);
  const double both = 2 * std::log10(2.0);
  // A running sum, since n * both could round differently from the additions in indices().
  for (int n = 1; n <= taxa; ++n) p.sharedlog[static_cast<std::size_t>(n)] = p.sharedlog[static_cast<std::size_t>(n - 1)] + both;
  return p;
}

bool pairindices(const Presences& p, int i, int j, double out[numindices])
{
  const std::uint64_t* a = p.bits.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(p.words);
  const std::uint64_t* b = p.bits.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(p.words);
  int shared = 0;
  // The AND keeps the taxa present in both samples. Between two columns a gain or loss is a taxon
  // found in just one of them, which is why gl can be had below as S - shared.
  for (int w = 0; w < p.words; ++w) shared += std::popcount(a[w] & b[w]);
  const double alpha[2] = {p.richness[static_cast<std::size_t>(i)], p.richness[static_cast<std::size_t>(j)]};
  // Counts of taxa: exact in doubles, so in any order.
  const double S = alpha[0] + alpha[1] - shared, T = alpha[0] + alpha[1], gl = S - shared;
  return finish(S, T, gl, p.sharedlog[static_cast<std::size_t>(shared)], alpha, 2, out);
}

QString report(const double values[numindices])
{
  const QStringList names = indexnames();
  QString s = QStringLiteral("<b>Global beta diversities</b><br><br>");
  for (int i = 0; i < numindices; ++i)
    s += QStringLiteral("<b>") + names[i] + QStringLiteral(":</b><ind x=\"150\">") +
         QString::fromStdString(formatresult(values[i], 5)) + QStringLiteral("<br>");
  return s;
}

void pairwise(CellGrid& grid, const TarrayDD& data, int taxa, int samples, const QStringList& names, int index)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(samples + 1, samples + 1);
  const int item = std::clamp(index, 0, numindices - 1);
  const Presences p = presences(data, taxa, samples);
  for (int i = 1; i <= samples; ++i) {
    grid.setCell(i, i, QStringLiteral("0"));
    grid.setCell(i, 0, names.value(i - 1));
    grid.setCell(0, i, names.value(i - 1));
    for (int j = 1; j < i; ++j) {
      double v[numindices];
      // NA stands where neither sample holds a taxon. The order within a pair does not alter the
      // indices, so one text serves both halves of the table.
      const QString text =
          pairindices(p, i, j, v) ? QString::fromStdString(formatresult(v[item], 5)) : QStringLiteral("NA");
      grid.setCell(i, j, text);
      grid.setCell(j, i, text);
    }
  }
}

} // namespace betadiv
