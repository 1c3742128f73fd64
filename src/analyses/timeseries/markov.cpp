/*
 * Counts the transitions between neighbouring values of sequences, turns them into probabilities
 * by row, tests them by chi-square against independence and shows one of the resulting tables in a
 * grid. count refuses data with a state that nothing follows, because each row total is later a
 * divisor, and otherwise fills a Chain. compute only reads that Chain and returns a Test, and
 * fillgrid takes its table from either of the two. Tables are indexed from 1 while the list of
 * states is indexed from 0. Copying a Square shares its cells, so a table that is to be changed
 * needs a block of its own.
 */
#include "analyses/timeseries/markov.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "numerics/largematrix.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace markov {

namespace {

// Asks at the first of `rows` rows (1..rows) and every 64th after, with the fraction done between
// `from` and `to`.
bool askat(const Keepgoing& keepgoing, std::size_t i, std::size_t rows, double from, double to)
{
  // Rows 1, 65, 129 and so on ask. At row 65 of 130 with `from` 0 and `to` 1 the fraction is 0.5.
  if (!keepgoing || (i - 1) % 64 != 0) return true;
  return keepgoing(from + (to - from) * static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(rows, 1)));
}

// A table of n x n zeros made between stop checks (thousands of states are hundreds of megabytes
// a table); false once keepgoing said stop.
bool makesquare(Square& s, int n, const Keepgoing& keepgoing, double at)
{
  s.k = n;
  s.cells = std::make_shared<std::vector<double>>();
  // The factors are widened before they are multiplied, as 50000 x 50000 cells would overflow an
  // int.
  return assignzeros(*s.cells, static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                     [&keepgoing, at] { return !keepgoing || keepgoing(at); });
}

} // namespace

// Sorts a copy of all the values and counts the distinct ones: {1, 2, 2} and {3} have 3 states.
int countstates(const std::vector<std::vector<double>>& sequences)
{
  std::vector<double> all;
  for (const std::vector<double>& s : sequences) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  return static_cast<int>(std::unique(all.begin(), all.end()) - all.begin());
}

// Every value but the last of its sequence has a successor, so only last values can be orphans.
// For {1, 2, 3} and {2, 3} the followed values are 1 and 2, and the result is state 3 with the
// ends 0 and 1.
std::vector<Orphan> withoutsuccessor(const std::vector<std::vector<double>>& sequences)
{
  std::vector<double> followed;
  for (const std::vector<double>& s : sequences)
    if (!s.empty()) followed.insert(followed.end(), s.begin(), s.end() - 1);
  // Sorted for the binary search below.
  std::sort(followed.begin(), followed.end());
  followed.erase(std::unique(followed.begin(), followed.end()), followed.end());
  std::vector<Orphan> out;
  for (std::size_t k = 0; k < sequences.size(); ++k) {
    // Without this, back() would be called on an empty vector.
    if (sequences[k].empty()) continue;
    const double last = sequences[k].back();
    // A last value that is followed elsewhere, in this sequence or another, is no orphan.
    if (std::binary_search(followed.begin(), followed.end(), last)) continue;
    // Sequences that end in the same state share one entry.
    auto at = std::find_if(out.begin(), out.end(), [last](const Orphan& o) { return o.state == last; });
    if (at == out.end()) at = out.insert(out.end(), Orphan{last, {}});
    at->ends.push_back(k);
  }
  // The entries were made in the order of the sequences, not of the states.
  std::sort(out.begin(), out.end(), [](const Orphan& a, const Orphan& b) { return a.state < b.state; });
  return out;
}

bool statewithoutsuccessor(const std::vector<std::vector<double>>& sequences) { return !withoutsuccessor(sequences).empty(); }

QString withoutsuccessormessage(const std::vector<Orphan>& orphans, const std::function<QString(std::size_t)>& where)
{
  // "a", "a and b" or "a, b and c".
  auto joined = [](const QStringList& items) {
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
  };
  constexpr qsizetype named = 5, places = 3;
  QStringList states;
  for (const Orphan& o : orphans) {
    // The remainder takes the place of a sixth name: eight states read as five names "and 3 more".
    // The places of each state are cut in the same way after three.
    if (states.size() == named) {
      states << QStringLiteral("%1 more").arg(orphans.size() - static_cast<std::size_t>(named));
      break;
    }
    QStringList at;
    for (std::size_t k : o.ends) {
      if (at.size() == places) {
        at << QStringLiteral("%1 more").arg(o.ends.size() - static_cast<std::size_t>(places));
        break;
      }
      at << where(k);
    }
    states << QString::fromStdString(formatresult(o.state, 15)) + QStringLiteral(" (") + joined(at) + QStringLiteral(")");
  }
  return QStringLiteral("No value follows the state%1 %2 anywhere in the selection: every state needs a successor for "
                        "its transition probabilities")
      .arg(orphans.size() > 1 ? QStringLiteral("s") : QString(), joined(states));
}

// For 10000 states this is 2.08 + 3.12 = 5.2 tables of 800 MB, about 4.2 GB.
double memoryneeded(int k)
{
  // The observed tables and the test's.
  return 2.08 * 8.0 * static_cast<double>(k) * static_cast<double>(k) + testmemoryneeded(k, true);
}

// Three tables or two, with 4 percent added.
double testmemoryneeded(int k, bool embedded)
{
  // Its two tables, the embedded test's work table, and some room.
  return (embedded ? 3.12 : 2.08) * 8.0 * static_cast<double>(k) * static_cast<double>(k);
}

bool count(const std::vector<std::vector<double>>& sequences, Chain& out, QString& message, const Keepgoing& keepgoing)
{
  message.clear();
  // Past this check every state has at least one transition out of it, so no row total below is
  // zero.
  if (const std::vector<Orphan> orphans = withoutsuccessor(sequences); !orphans.empty()) {
    message = withoutsuccessormessage(orphans, [](std::size_t k) { return QStringLiteral("the end of sequence %1").arg(k + 1); });
    return false;
  }
  Chain c;
  for (const std::vector<double>& s : sequences) c.states.insert(c.states.end(), s.begin(), s.end());
  std::sort(c.states.begin(), c.states.end());
  c.states.erase(std::unique(c.states.begin(), c.states.end()), c.states.end());
  c.nsyms = static_cast<int>(c.states.size());
  const auto K = static_cast<std::size_t>(c.nsyms);
  if (!makesquare(c.obsfreq, c.nsyms, keepgoing, 0) || !makesquare(c.obsprob, c.nsyms, keepgoing, 0)) return false;
  c.rowtots.assign(K + 1, 0.0);
  // Finds the 1-based table index of a value. The search always hits, since the states were
  // gathered from these same sequences: with states 2, 5 and 9 the value 5 gives 2.
  auto state = [&](double v) {
    return static_cast<std::size_t>(std::lower_bound(c.states.begin(), c.states.end(), v) - c.states.begin()) + 1;
  };
  // Pairs are taken within one sequence only, so the end of one column and the start of the next
  // do not count as a transition.
  for (const std::vector<double>& s : sequences)
    for (std::size_t t = 1; t < s.size(); ++t) c.obsfreq[state(s[t - 1])][state(s[t])] += 1;
  for (std::size_t i = 1; i <= K; ++i) {
    if (!askat(keepgoing, i, K, 0, 1)) return false;
    // The row total must be complete before the row is divided by it.
    for (std::size_t j = 1; j <= K; ++j) c.rowtots[i] += c.obsfreq[i][j];
    c.grandtot += c.rowtots[i];
    for (std::size_t j = 1; j <= K; ++j) c.obsprob[i][j] = c.obsfreq[i][j] / c.rowtots[i];
  }
  // Assigned only at the end, so a refused or stopped count leaves the caller's chain as it was.
  out = std::move(c);
  return true;
}

// Without `embedded`, the expected counts follow from the row totals alone. With it, the diagonal
// holds no information, so it is estimated by iteration and then left out of the chi-square.
Test compute(const Chain& c, bool embedded, const Keepgoing& keepgoing)
{
  Test t;
  const auto K = static_cast<std::size_t>(c.nsyms);
  if (!makesquare(t.expfreq, c.nsyms, keepgoing, 0) || !makesquare(t.expprob, c.nsyms, keepgoing, 0)) {
    t.stopped = true;
    return t;
  }
  const double k = c.nsyms;
  // Once stopped it stays stopped, and keepgoing is not asked again.
  auto stop = [&](std::size_t i, double from, double to) {
    t.stopped = t.stopped || !askat(keepgoing, i, K, from, to);
    return t.stopped;
  };
  if (!embedded) {
    for (std::size_t i = 1; i <= K; ++i) {
      if (stop(i, 0, 1)) return t;
      for (std::size_t j = 1; j <= K; ++j) {
        // The share of all transitions that leave state j, the same in every row. With row totals
        // 30 and 10, column 2 gets 10 / 40 = 0.25, and the expected count in row 1 is 0.25 * 30 =
        // 7.5.
        t.expprob[i][j] = c.rowtots[j] / c.grandtot;
        t.expfreq[i][j] = t.expprob[i][j] * c.rowtots[i];
        const double e = t.expfreq[i][j];
        t.chi2 += (c.obsfreq[i][j] - e) * (c.obsfreq[i][j] - e) / e;
      }
    }
    t.df = (k - 1) * (k - 1);
  } else {
    Square e;
    e.k = c.nsyms;
    // A new block with copied values. Assigning the Square itself would share the cells, and the
    // diagonal written below would overwrite the observed counts.
    e.cells = std::make_shared<std::vector<double>>(*c.obsfreq.cells);
    // Only a starting value, replaced at the end of the first pass.
    for (std::size_t i = 1; i <= K; ++i) e[i][i] = 1000;
    std::vector<double> s(K + 1);
    double T = 0;
    // Each pass sums the rows with the current diagonal and then sets the diagonal to what
    // independence predicts from those sums. The cells off the diagonal keep their observed
    // counts. The passes take 30 of 31 parts of the progress, and the final tables take the last.
    for (int pass = 1; pass <= 30; ++pass) {
      T = 0;
      for (std::size_t i = 1; i <= K; ++i) {
        if (stop(i, (pass - 1) / 31.0, pass / 31.0)) return t;
        s[i] = 0;
        for (std::size_t j = 1; j <= K; ++j) s[i] += e[i][j];
        T += s[i];
      }
      // With a row sum of 60 in a total of 200 the diagonal cell becomes 200 * 0.3 * 0.3 = 18.
      for (std::size_t i = 1; i <= K; ++i) e[i][i] = T * (s[i] / T) * (s[i] / T);
    }
    for (std::size_t i = 1; i <= K; ++i) {
      if (stop(i, 30 / 31.0, 1)) return t;
      double rowsum = 0;
      for (std::size_t j = 1; j <= K; ++j) {
        // Uses the sums of the last pass. Dropping the diagonal leaves a row that does not add up
        // to 1, hence the division by rowsum below: shares 0.5, 0.3 and 0.2 give row 1 as 0, 0.15
        // and 0.1, which become 0, 0.6 and 0.4. The expected frequencies are not rescaled.
        t.expprob[i][j] = i == j ? 0 : (s[i] / T) * (s[j] / T);
        rowsum += t.expprob[i][j];
        t.expfreq[i][j] = i == j ? 0 : (s[i] / T) * (s[j] / T) * T;
      }
      for (std::size_t j = 1; j <= K; ++j) t.expprob[i][j] /= rowsum;
      for (std::size_t j = 1; j <= K; ++j)
        if (i != j) t.chi2 += (c.obsfreq[i][j] - t.expfreq[i][j]) * (c.obsfreq[i][j] - t.expfreq[i][j]) / t.expfreq[i][j];
    }
    // One degree less for each diagonal cell that was estimated. Three states leave 4 - 3 = 1,
    // while two leave -1, so p stays missing.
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
  // One row and one column more than there are states, for their names in row 0 and column 0.
  grid.setSize(c.nsyms + 1, c.nsyms + 1);
  for (int i = 1; i <= c.nsyms; ++i) {
    const QString name = QString::fromStdString(formatresult(c.states[static_cast<std::size_t>(i - 1)], 15));
    grid.setCell(0, i, name);
    grid.setCell(i, 0, name);
  }
  const Square* shown = &c.obsfreq;
  int digits = 15;
  switch (which) {
  case Matrix::Frequencies: break;
  case Matrix::Probabilities: shown = &c.obsprob; digits = 4; break;
  case Matrix::ExpectedFrequencies: shown = &t.expfreq; digits = 4; break;
  case Matrix::ExpectedProbabilities: shown = &t.expprob; digits = 4; break;
  }
  // A table that was never made, or that belongs to a chain of another size, leaves just the
  // headings.
  if (!shown->cells || shown->k != c.nsyms) return;
  // The grid gets the shared block itself, so changing the cells of a table on show would change
  // what the grid reads.
  grid.setNumbers(1, 1, c.nsyms, c.nsyms, std::shared_ptr<const std::vector<double>>(shown->cells),
                  static_cast<std::size_t>(c.nsyms), 1, digits);
}

} // namespace markov
