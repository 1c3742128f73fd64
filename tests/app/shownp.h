#pragma once
// What the analysis windows show, read as the user reads it: reports line by line, result grids
// cell by cell with their headers, and the p values among them (found by their labels and
// headings, as the tables over many windows need them).

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct ShownCell {
  QString grid, rowhead, colhead, text;
  int r, c;
};

struct Shown {
  QStringList reports;          // the non-blank lines of every report
  std::vector<ShownCell> cells; // every cell of every result grid
};

// What every open window but `main` shows.
Shown shownby(const QWidget* main);

// A grid of p values between pairs of samples, headed by the samples' names: every cell off the
// diagonal, or only those above it (a statistic below).
struct PairGrid {
  const char* grid;
  bool above = false;
};

struct ShownP {
  QString text;   // as shown: a number, or the words that stand for it
  QString where;  // the report line, or the grid and headers of the cell
};

// The p values shown: a report's labels ("p (same mean): 0.5", "p = 0.5", "p(same): 0.5"), the
// cells of a report table below a heading "p ..." or "Prob", the grid cells headed by a p or a
// probability, and every cell of the pair grids.
std::vector<ShownP> shownps(const Shown& shown, const std::vector<PairGrid>& pairs = {});

// "nan", "inf" or "infinity" as a word.
extern const QRegularExpression nonfinite;
// A p label in a report line and the number after it (group 1).
extern const QRegularExpression reportp;
