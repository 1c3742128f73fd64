#pragma once
// The calibration tests' data: the peer fixture's counts as a selection in the calibration
// layout (environment first, missing for the downcore rows), in memory or on the sheet.
#include <QString>
#include <vector>

#include "regression/calibration_peer.h"
#include "workbench/selectionreaders.h"

// Rows of `cols` values (missing as MISSING_VALUE), named r1, r2, ..., columns c1, c2, ...
inline Tmyarray calibrationselection(const std::vector<double>& data, int cols)
{
  Tmyarray a;
  const int rows = static_cast<int>(data.size()) / cols;
  a.numrows = rows;
  a.numcolumns = cols;
  a.arr = newmatrix(rows, cols);
  a.group1nums = newivector(rows);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) a.arr[i][j] = data[static_cast<std::size_t>((i - 1) * cols + j - 1)];
    a.group1nums[i] = 1;
    a.rownames << QStringLiteral("r%1").arg(i);
  }
  a.numgroups1 = 1;
  for (int j = 1; j <= cols; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  return a;
}

// The fixture: kCalMod modern rows with their environment, then kCalPal downcore rows.
inline std::vector<double> calibrationrows()
{
  std::vector<double> d;
  for (int i = 0; i < kCalMod + kCalPal; ++i) {
    d.push_back(i < kCalMod ? kCalEnv[i] : MISSING_VALUE);
    for (int k = 0; k < kCalTax; ++k) d.push_back(kCalCounts[i * kCalTax + k]);
  }
  return d;
}
