#include "analyses/timeseries/markov.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace markov {

int countstates(const std::vector<std::vector<double>>& sequences)
{
  std::vector<double> all;
  for (const std::vector<double>& s : sequences) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  return static_cast<int>(std::unique(all.begin(), all.end()) - all.begin());
}

bool count(const std::vector<std::vector<double>>& sequences, Chain& out, QString& message)
{
  Chain c;
  for (const std::vector<double>& s : sequences) c.states.insert(c.states.end(), s.begin(), s.end());
  std::sort(c.states.begin(), c.states.end());
  c.states.erase(std::unique(c.states.begin(), c.states.end()), c.states.end());
  c.nsyms = static_cast<int>(c.states.size());
  const auto K = static_cast<std::size_t>(c.nsyms);
  c.obsfreq = newmatrix(c.nsyms, c.nsyms);
  c.obsprob = newmatrix(c.nsyms, c.nsyms);
  c.rowtots.assign(K + 1, 0.0);
  auto state = [&](double v) {
    return static_cast<std::size_t>(std::lower_bound(c.states.begin(), c.states.end(), v) - c.states.begin()) + 1;
  };
  for (const std::vector<double>& s : sequences)
    for (std::size_t t = 1; t < s.size(); ++t) c.obsfreq[state(s[t - 1])][state(s[t])] += 1;
  for (std::size_t i = 1; i <= K; ++i) {
    for (std::size_t j = 1; j <= K; ++j) c.rowtots[i] += c.obsfreq[i][j];
    c.grandtot += c.rowtots[i];
    if (c.rowtots[i] == 0) {
      message = QStringLiteral("Found states without successors - exiting");
      return false;
    }
    for (std::size_t j = 1; j <= K; ++j) c.obsprob[i][j] = c.obsfreq[i][j] / c.rowtots[i];
  }
  out = std::move(c);
  return true;
}

Test compute(const Chain& c, bool embedded)
{
  Test t;
  const auto K = static_cast<std::size_t>(c.nsyms);
  t.expfreq = newmatrix(c.nsyms, c.nsyms);
  t.expprob = newmatrix(c.nsyms, c.nsyms);
  const double k = c.nsyms;
  if (!embedded) {
    for (std::size_t i = 1; i <= K; ++i)
      for (std::size_t j = 1; j <= K; ++j) {
        t.expprob[i][j] = c.rowtots[j] / c.grandtot;
        t.expfreq[i][j] = t.expprob[i][j] * c.rowtots[i];
        const double e = t.expfreq[i][j];
        t.chi2 += (c.obsfreq[i][j] - e) * (c.obsfreq[i][j] - e) / e;
      }
    t.df = (k - 1) * (k - 1);
  } else {
    TarrayDD e = c.obsfreq;
    for (std::size_t i = 1; i <= K; ++i) e[i][i] = 1000;
    std::vector<double> s(K + 1);
    double T = 0;
    for (int pass = 1; pass <= 30; ++pass) {
      T = 0;
      for (std::size_t i = 1; i <= K; ++i) {
        s[i] = 0;
        for (std::size_t j = 1; j <= K; ++j) s[i] += e[i][j];
        T += s[i];
      }
      for (std::size_t i = 1; i <= K; ++i) e[i][i] = T * (s[i] / T) * (s[i] / T);
    }
    for (std::size_t i = 1; i <= K; ++i) {
      double rowsum = 0;
      for (std::size_t j = 1; j <= K; ++j) {
        t.expprob[i][j] = i == j ? 0 : (s[i] / T) * (s[j] / T);
        rowsum += t.expprob[i][j];
        t.expfreq[i][j] = i == j ? 0 : (s[i] / T) * (s[j] / T) * T;
      }
      for (std::size_t j = 1; j <= K; ++j) t.expprob[i][j] /= rowsum;
    }
    for (std::size_t i = 1; i <= K; ++i)
      for (std::size_t j = 1; j <= K; ++j)
        if (i != j) t.chi2 += (c.obsfreq[i][j] - t.expfreq[i][j]) * (c.obsfreq[i][j] - t.expfreq[i][j]) / t.expfreq[i][j];
    t.df = (k - 1) * (k - 1) - k;
  }
  // No degrees of freedom: the chi-square tail is not defined.
  if (t.df > 0) t.p = GAMMQ(t.df / 2, t.chi2 / 2);
  return t;
}

void fillgrid(CellGrid& grid, const Chain& c, const Test& t, Matrix which)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(c.nsyms + 1, c.nsyms + 1);
  for (int i = 1; i <= c.nsyms; ++i) {
    const QString name = QString::fromStdString(formatresult(c.states[static_cast<std::size_t>(i - 1)], 15));
    grid.setCell(0, i, name);
    grid.setCell(i, 0, name);
  }
  for (std::size_t i = 1; i <= static_cast<std::size_t>(c.nsyms); ++i)
    for (std::size_t j = 1; j <= static_cast<std::size_t>(c.nsyms); ++j) {
      QString text;
      switch (which) {
      case Matrix::Frequencies: text = QString::fromStdString(formatresult(c.obsfreq[i][j], 15)); break;
      case Matrix::Probabilities: text = QString::fromStdString(formatresult(c.obsprob[i][j], 4)); break;
      case Matrix::ExpectedFrequencies: text = QString::fromStdString(formatresult(t.expfreq[i][j], 4)); break;
      case Matrix::ExpectedProbabilities: text = QString::fromStdString(formatresult(t.expprob[i][j], 4)); break;
      }
      grid.setCell(static_cast<int>(i), static_cast<int>(j), text);
    }
}

} // namespace markov
