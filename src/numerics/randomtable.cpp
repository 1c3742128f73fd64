/*
 * Builds the table cell by cell, row by row, drawing from the hypergeometric distribution that the
 * cells already placed leave open; the last column and last row then follow by subtraction. The
 * first call checks the totals and tabulates log factorials. Later calls skip that block and reuse
 * total, nrowm, ncolm and logfact, so they need the same margins.
 */
#include "numerics/randomtable.h"

#include <cmath>

#include "numerics/random.h"

void randomtable(int nrow, int ncol, const TarrayI& rowtotals, const TarrayI& coltotals, TarrayI& work, TarrayII& table,
                 bool& initialised, int& fault, int& total, int& nrowm, int& ncolm, TarrayD& logfact)
{
  fault = 0;
  if (!initialised) {
    initialised = true;
    if (nrow <= 1) {
      fault = 1;
      return;
    }
    if (ncol <= 1) {
      fault = 2;
      return;
    }
    nrowm = nrow - 1;
    ncolm = ncol - 1;
    for (int i = 1; i <= nrow; ++i)
      if (rowtotals[i] < 1) {
        fault = 3;
        return;
      }
    total = 0;
    for (int j = 1; j <= ncol; ++j) {
      if (coltotals[j] < 1) {
        fault = 4;
        return;
      }
      total += coltotals[j];
    }
    if (total > 30000) {
      fault = 5;
      return;
    }
    // Entry i + 1 holds ln(i!), so ln(0!) sits at index 1 and ln(total!) at total + 1.
    if (highindex(logfact) < total + 1) logfact.resize(static_cast<size_t>(total) + 2);
    logfact[1] = 0;
    for (int i = 1; i <= total; ++i) logfact[i + 1] = logfact[i] + std::log(static_cast<double>(i));
  }
  if (highindex(work) < ncolm) work.resize(static_cast<size_t>(ncolm) + 1);

  // work[m] is what column m still has to receive from the current row down.
  for (int m = 1; m <= ncolm; ++m) work[m] = coltotals[m];
  int jc = total;
  int ib = 0;
  for (int l = 1; l <= nrowm; ++l) {
    int ia = rowtotals[l];
    // ic starts as everything left for rows l and below; subtracting id per column leaves the
    // share of the columns after m.
    int ic = jc;
    jc -= ia;
    int m = 1;
    for (; m <= ncolm; ++m) {
      const int id = work[m];
      const int ie = ic;
      ic -= id;
      ib = ie - ia;
      const int ii = ib - id;
      if (ie == 0) {
        for (int j = m; j <= ncol; ++j) table[l][j] = 0;
        ia = 0;
        break;
      }
      double u = platformRandom();
      int entry;
      for (;;) {
        // Starts at the rounded expected value, near the mode, so few steps are usual. With ia =
        // 3, id = 4, ie = 10 it is trunc(1.7) = 1, and x = 0.5.
        int nlm = static_cast<int>(static_cast<double>(ia) * id / ie + 0.5);
        double x = std::exp(logfact[ia + 1] + logfact[ib + 1] + logfact[ic + 1] + logfact[id + 1] - logfact[ie + 1] -
                            logfact[nlm + 1] - logfact[id - nlm + 1] - logfact[ia - nlm + 1] - logfact[ii + nlm + 1]);
        if (x >= u) {
          entry = nlm;
          break;
        }
        double sum = x, y = x;
        int nll = nlm;
        bool up = true, down = true;
        bool found = false;
        while (up || down) {
          if (up) {
            const double j = static_cast<double>(id - nlm) * (ia - nlm);
            if (j == 0) {
              up = false;
            } else {
              ++nlm;
              // Ratio of neighbouring probabilities, without new exponentials: in that example 0.5
              // * 6 / (2 * 5) = 0.3 for a cell of 2.
              x = x * j / (static_cast<double>(nlm) * (ii + nlm));
              sum += x;
              if (sum >= u) {
                entry = nlm;
                found = true;
                break;
              }
            }
          }
          if (down) {
            const double j = static_cast<double>(nll) * (ii + nll);
            if (j == 0) {
              down = false;
            } else {
              --nll;
              y = y * j / (static_cast<double>(id - nll) * (ia - nll));
              sum += y;
              if (sum >= u) {
                entry = nll;
                found = true;
                break;
              }
            }
          }
        }
        if (found) break;
        // Both directions are exhausted but rounding left sum below u, so the search restarts with
        // a u scaled to the sum reached.
        u = sum * platformRandom();
      }
      table[l][m] = entry;
      ia -= entry;
      work[m] -= entry;
    }
    if (m > ncolm) table[l][ncol] = ia;
  }
  for (int m = 1; m <= ncolm; ++m) table[nrow][m] = work[m];
  // ib still holds what the last row's final two cells share.
  table[nrow][ncol] = ib - table[nrow][ncolm];
}
