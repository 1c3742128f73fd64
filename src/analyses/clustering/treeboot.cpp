/*
 * Makes one bootstrap replicate by copying whole columns, drawn with replacement, so the values of
 * a column stay together.
 */
#include "analyses/clustering/treeboot.h"

#include "numerics/random.h"

namespace treeboot {

void resamplecolumns(const TarrayDD& data, int rows, int columns, TarrayDD& out, TarrayI& drawn)
{
  if (static_cast<int>(out.size()) != rows + 1 || (rows > 0 && static_cast<int>(out[1].size()) != columns + 1))
    out = newmatrix(rows, columns);
  drawn = newivector(columns);
  for (int j = 1; j <= columns; ++j) {
    // For U from 0 to below 1, k lies in 1..columns: with 5 columns, U = 0.62 gives 3.1 and so
    // column 4.
    const int k = static_cast<int>(randomuniform() * columns) + 1;
    drawn[static_cast<std::size_t>(j)] = k;
    for (int i = 1; i <= rows; ++i)
      out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  }
}

} // namespace treeboot
