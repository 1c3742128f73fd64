/*
 * Estimates species richness from the presence of taxa in samples. Counts are reduced to the
 * number of samples that hold each taxon, from which estimate derives four estimators. compute
 * adds analytical deviations for two of them, then resamples whole samples and repeats estimate to
 * get a mean and deviation for all four. report turns the finished result into markup.
 */
#include "analyses/diversity/quadrat.h"

#include <cmath>
#include <vector>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/random.h"

namespace quadrat {

namespace {

bool present(double v) { return !ismissing(v) && v > 0; }

// Gives, for each taxon from index 1, the number of samples in which it is present; abundance
// beyond zero makes no difference.
std::vector<int> incidences(const TarrayDD& data, int taxa, int samples)
{
  std::vector<int> y(static_cast<std::size_t>(taxa) + 1, 0);
  for (int t = 1; t <= taxa; ++t)
    for (int s = 1; s <= samples; ++s) y[static_cast<std::size_t>(t)] += present(data[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)]);
  return y;
}

QString g6(double v) { return QString::fromStdString(formatresult(v, 6)); }

} // namespace

// Q1 and Q2 count the taxa found in exactly one and exactly two samples. With 3 samples and taxa
// found in 1, 1, 2, 3 and 0 of them, Sobs is 4, Q1 is 2 and Q2 is 1. That gives Chao 2 = 4.333,
// first jackknife 5.333, second jackknife 5.833 and bootstrap 4.630.
Estimates estimate(const TarrayDD& data, int taxa, int samples)
{
  const std::vector<int> y = incidences(data, taxa, samples);
  Estimates e;
  double Q1 = 0, Q2 = 0, bsum = 0;
  const double m = samples, A = (m - 1) / m;
  for (int t = 1; t <= taxa; ++t) {
    const int k = y[static_cast<std::size_t>(t)];
    // A taxon found nowhere would otherwise add pow(1, m) = 1 to the bootstrap sum.
    if (k == 0) continue;
    ++e.Sobs;
    Q1 += k == 1;
    Q2 += k == 2;
    bsum += std::pow(1 - k / m, m);
  }
  const double S = e.Sobs;
  e.chao2 = S + A * Q1 * (Q1 - 1) / (2 * (Q2 + 1));
  e.jack1 = S + Q1 * (m - 1) / m;
  e.jack2 = S + Q1 * (2 * m - 3) / m - Q2 * (m - 2) * (m - 2) / (m * (m - 1));
  e.boot = S + bsum;
  return e;
}

// e must be the estimate of the same data with at least one taxon present, because the formulas
// divide by its chao2 or Sobs.
void analyticalsd(const TarrayDD& data, int taxa, int samples, const Estimates& e, double& sdchao2, double& sdjack1)
{
  const std::vector<int> y = incidences(data, taxa, samples);
  double Q1 = 0, Q2 = 0, Mi = 0;
  for (int t = 1; t <= taxa; ++t) {
    const int k = y[static_cast<std::size_t>(t)];
    Q1 += k == 1;
    Q2 += k == 2;
    Mi += k;
  }
  const double m = samples, A = (m - 1) / m, S = e.Sobs;
  double v = 0;
  // The variance of Chao 2 has three forms: for taxa found once and taxa found twice both being
  // there, for those found twice lacking, and for those found once lacking. The last rests on Mi,
  // the sum of all incidences.
  if (Q1 > 0 && Q2 > 0)
    v = A * Q1 * (Q1 - 1) / (2 * (Q2 + 1)) + A * A * Q1 * std::pow(2 * Q1 - 1, 2) / (4 * std::pow(Q2 + 1, 2)) +
        A * A * Q1 * Q1 * Q2 * std::pow(Q1 - 1, 2) / (4 * std::pow(Q2 + 1, 4));
  else if (Q1 > 0)
    v = A * Q1 * (Q1 - 1) / 2 + A * A * Q1 * std::pow(2 * Q1 - 1, 2) / 4 - A * A * std::pow(Q1, 4) / (4 * e.chao2);
  else
    v = S * std::exp(-Mi / S) * (1 - std::exp(-Mi / S));
  sdchao2 = std::sqrt(v);
  // f_q: the samples holding exactly q unique taxa.
  double sumq2 = 0;
  for (int s = 1; s <= samples; ++s) {
    int q = 0;
    for (int t = 1; t <= taxa; ++t)
      q += y[static_cast<std::size_t>(t)] == 1 && present(data[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)]);
    sumq2 += static_cast<double>(q) * q;
  }
  // Measures how unevenly the unique taxa are spread. Three of them, one in each of 3 samples,
  // give 3 - 9 / 3 = 0; two in the same sample give sqrt(2/3 * (4 - 4/3)) = 1.333.
  sdjack1 = std::sqrt(A * (sumq2 - Q1 * Q1 / m));
}

QString check(const TarrayDD& data, int taxa, int samples)
{
  return estimate(data, taxa, samples).Sobs == 0 ? QStringLiteral("No taxon is present in the selection") : QString();
}

// False has two meanings: with a message the data were refused, with an empty one keepgoing
// stopped the run. In both cases out is left untouched.
bool compute(const TarrayDD& data, int taxa, int samples, Result& out, QString& message,
             const std::function<bool(double)>& keepgoing)
{
  message.clear();
  Result r;
  r.obs = estimate(data, taxa, samples);
  if (r.obs.Sobs == 0) {
    message = check(data, taxa, samples);
    return false;
  }
  analyticalsd(data, taxa, samples, r.obs, r.sdchao2, r.sdjack1);
  TarrayDD rep = newmatrix(taxa, samples);
  std::vector<TarrayD> values(4, newvector(replicates));
  for (int k = 1; k <= replicates; ++k) {
    // Reports the share done before each replicate, starting at 0.
    if (keepgoing && !keepgoing(static_cast<double>(k - 1) / replicates)) return false;
    for (int col = 1; col <= samples; ++col) {
      // Draws whole samples with replacement, so the taxa of a sample stay together. A random
      // number of 0.5 with 5 samples picks column 3.
      const int j = static_cast<int>(randomuniform() * samples) + 1;
      for (int t = 1; t <= taxa; ++t) rep[static_cast<std::size_t>(t)][static_cast<std::size_t>(col)] = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(j)];
    }
    const Estimates e = estimate(rep, taxa, samples);
    // The order of these four rows is also that of mean and sd, and of the names in report.
    values[0][static_cast<std::size_t>(k)] = e.chao2;
    values[1][static_cast<std::size_t>(k)] = e.jack1;
    values[2][static_cast<std::size_t>(k)] = e.jack2;
    values[3][static_cast<std::size_t>(k)] = e.boot;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    double sum = 0;
    for (int k = 1; k <= replicates; ++k) sum += values[i][static_cast<std::size_t>(k)];
    r.mean[i] = sum / replicates;
    r.sd[i] = stdevknown(values[i]);
  }
  out = r;
  return true;
}

QString report(const Result& r)
{
  QString s = QStringLiteral("<b>Original data set:<ind x=\"200\">Standard devs:</b><br><br><b>Observed S:</b><ind x=\"100\">") +
              QString::number(r.obs.Sobs) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Chao 2:</b><ind x=\"100\">") + g6(r.obs.chao2) + QStringLiteral("<ind x=\"200\">") + g6(r.sdchao2) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b>Jackknife 1:</b><ind x=\"100\">") + g6(r.obs.jack1) + QStringLiteral("<ind x=\"200\">") + g6(r.sdjack1) +
       QStringLiteral("<br>");
  // An analytical deviation is computed for Chao 2 and the first jackknife alone, so the other two
  // show NA here and get theirs from the replicates below.
  s += QStringLiteral("<b>Jackknife 2:</b><ind x=\"100\">") + g6(r.obs.jack2) + QStringLiteral("<ind x=\"200\">NA<br>");
  s += QStringLiteral("<b>Bootstrap:</b><ind x=\"100\">") + g6(r.obs.boot) + QStringLiteral("<ind x=\"200\">NA<br><br>");
  s += QStringLiteral("<b>Bootstrap replicates, means:<ind x=\"200\">Standard devs:</b><br><br>");
  const char* names[] = {"Chao 2", "Jackknife 1", "Jackknife 2", "Bootstrap"};
  for (int i = 0; i < 4; ++i)
    s += QStringLiteral("<b>%1:</b><ind x=\"100\">").arg(QString::fromLatin1(names[i])) + g6(r.mean[i]) +
         QStringLiteral("<ind x=\"200\">") + g6(r.sd[i]) + QStringLiteral("<br>");
  return s;
}

} // namespace quadrat
