#pragma once
// Markov chain of a sequence of states: transition counts and probabilities, and the chi-square
// test of the next state's independence of the present one, also for embedded chains (no
// repeats).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "numerics/types.h"

class CellGrid;

namespace markov {

// A k x k table, rows and columns 1..k, held in one block that a result grid shows without a copy
// (ten thousand states make tables of 800 MB each).
struct Square {
  int k = 0;
  std::shared_ptr<std::vector<double>> cells;
  Square() = default;
  explicit Square(int n) : k(n), cells(std::make_shared<std::vector<double>>(static_cast<std::size_t>(n) * n, 0.0)) {}
  double* operator[](std::size_t i) { return cells->data() + (i - 1) * static_cast<std::size_t>(k) - 1; }
  const double* operator[](std::size_t i) const { return cells->data() + (i - 1) * static_cast<std::size_t>(k) - 1; }
};

struct Chain {
  int nsyms = 0;
  std::vector<double> states;         // ascending
  Square obsfreq, obsprob;            // [from][to], 1..nsyms
  std::vector<double> rowtots;        // 1..nsyms
  double grandtot = 0;
};

// The states of the sequences: their distinct values.
int countstates(const std::vector<std::vector<double>>& sequences);
// A state that no value follows in any sequence (it occurs only as the last value of sequences),
// with the sequences it ends (indices into the sequences), in ascending order of the states.
struct Orphan {
  double state = 0;
  std::vector<std::size_t> ends;
};
std::vector<Orphan> withoutsuccessor(const std::vector<std::vector<double>>& sequences);
// Whether some state never has a successor.
bool statewithoutsuccessor(const std::vector<std::vector<double>>& sequences);
// The refusal of such states: each with the places it stands (`where(k)` names the last value of
// sequence k, as "row 4 of column A"), and why they are refused.
QString withoutsuccessormessage(const std::vector<Orphan>& orphans, const std::function<QString(std::size_t)>& where);

// The bytes a chain of k states and its test need (their four tables and the work of the
// embedded test).
double memoryneeded(int k);
// The bytes the test alone needs beside a chain and a test already held (its two new tables,
// and the work table of the embedded test).
double testmemoryneeded(int k, bool embedded);

// `keepgoing` is asked now and then with the fraction done; false stops the work (false returned,
// message empty).
using Keepgoing = std::function<bool(double)>;

// sequences: the present values of each column in row order. False with the message when a state
// has no successor.
bool count(const std::vector<std::vector<double>>& sequences, Chain& out, QString& message,
           const Keepgoing& keepgoing = {});

struct Test {
  Square expfreq, expprob;
  double chi2 = 0, df = 0, p = MISSING_VALUE; // p missing when df <= 0
  bool stopped = false;                       // keepgoing ended it: not to be used
};
Test compute(const Chain& c, bool embedded, const Keepgoing& keepgoing = {});

enum class Matrix { Frequencies = 0, Probabilities = 1, ExpectedFrequencies = 2, ExpectedProbabilities = 3 };
void fillgrid(CellGrid& grid, const Chain& c, const Test& t, Matrix which);

} // namespace markov
