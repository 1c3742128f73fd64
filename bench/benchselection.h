#pragma once
// Selections for the benchmarks of the distance-based tests.

#include "numerics/random.h"
#include "workbench/selectionreaders.h"

// rows x 10 standard normal values in `groups` groups of equal size, the same on every call.
inline Tmyarray normalselection(int rows, int groups, int second = 0)
{
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = rows;
  a.numcolumns = 10;
  a.arr = newmatrix(rows, 10);
  a.group1nums = newivector(rows);
  a.group2nums = newivector(rows);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= 10; ++j) a.arr[i][j] = randomnormal();
    a.group1nums[i] = (i - 1) % groups + 1;
    if (second > 0) a.group2nums[i] = (i - 1) / groups + 1;
  }
  a.numgroups1 = groups;
  a.numgroups2 = second;
  a.numgroups = second > 0 ? 2 : 1;
  return a;
}
