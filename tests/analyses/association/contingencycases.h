#pragma once
// The peer cases of the contingency tests (R's chisq.test and fisher.test, contingency.R) and a
// table of counts built from them.

#include <vector>

#include "numerics/types.h"

struct ContingencyCase {
  const char* name;
  int rows, cols;
  std::vector<int> counts; // by rows
  double chisq, df, chisqp, fisherp;
  std::vector<double> expected, pearson, stdres; // by rows
};

#include "association/contingency.inc"

inline TarrayII casetable(const ContingencyCase& c)
{
  TarrayII t = newimatrix(c.rows, c.cols);
  for (int i = 1; i <= c.rows; ++i)
    for (int j = 1; j <= c.cols; ++j) t[i][j] = c.counts[static_cast<std::size_t>((i - 1) * c.cols + j - 1)];
  return t;
}

inline TarrayII maketable(int rows, int cols, const std::vector<int>& counts)
{
  return casetable(ContingencyCase{"", rows, cols, counts, 0, 0, 0, 0, {}, {}, {}});
}
