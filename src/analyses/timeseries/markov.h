#pragma once
// Markov chain of a sequence of states: transition counts and probabilities, and the chi-square
// test of the next state's independence of the present one, also for embedded chains (no
// repeats).

#include <QString>
#include <vector>

#include "numerics/types.h"

class CellGrid;

namespace markov {

struct Chain {
  int nsyms = 0;
  std::vector<double> states;         // ascending
  TarrayDD obsfreq, obsprob;          // [from][to], 1..nsyms
  std::vector<double> rowtots;        // 1..nsyms
  double grandtot = 0;
};

// The states of the sequences: their distinct values.
int countstates(const std::vector<std::vector<double>>& sequences);

// sequences: the present values of each column in row order. False with the message when a state
// has no successor.
bool count(const std::vector<std::vector<double>>& sequences, Chain& out, QString& message);

struct Test {
  TarrayDD expfreq, expprob;
  double chi2 = 0, df = 0, p = MISSING_VALUE; // p missing when df <= 0
};
Test compute(const Chain& c, bool embedded);

enum class Matrix { Frequencies = 0, Probabilities = 1, ExpectedFrequencies = 2, ExpectedProbabilities = 3 };
void fillgrid(CellGrid& grid, const Chain& c, const Test& t, Matrix which);

} // namespace markov
