#include "analyses/diversity/betadiv.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace betadiv {

QStringList indexnames()
{
  return {QStringLiteral("Whittaker"), QStringLiteral("Harrison"),      QStringLiteral("Cody"),
          QStringLiteral("Routledge"), QStringLiteral("Wilson-Shmida"), QStringLiteral("Mourelle"),
          QStringLiteral("Harrison 2"), QStringLiteral("Williams")};
}

bool indices(const TarrayDD& data, int taxa, const std::vector<int>& cols, double out[numindices])
{
  // Missing cells hold a large positive code: absences here.
  auto present = [&](int t, int c) {
    const double v = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)];
    return !ismissing(v) && v > 0;
  };
  const int k = static_cast<int>(cols.size());
  std::vector<double> alpha(cols.size(), 0.0);
  double S = 0, T = 0, gl = 0, sumelog = 0;
  for (int t = 1; t <= taxa; ++t) {
    double e = 0;
    for (int j = 0; j < k; ++j) {
      const bool p = present(t, cols[static_cast<std::size_t>(j)]);
      if (p) {
        e += 1;
        alpha[static_cast<std::size_t>(j)] += 1;
      }
      if (j > 0 && p != present(t, cols[static_cast<std::size_t>(j - 1)])) gl += 1;
    }
    if (e > 0) {
      S += 1;
      T += e;
      sumelog += e * std::log10(e);
    }
  }
  double abar = 0, amax = 0, sumalog = 0;
  for (double a : alpha) {
    abar += a;
    amax = std::max(amax, a);
    if (a > 0) sumalog += a * std::log10(a);
  }
  abar /= k;
  if (S == 0) return false;
  const double m = k - 1;
  out[0] = S / abar - 1;
  out[1] = (S / abar - 1) / m;
  out[2] = gl / 2;
  out[3] = std::log10(T) - sumelog / T - sumalog / T;
  out[4] = gl / (2 * abar);
  out[5] = gl / (2 * abar * m);
  out[6] = (S / amax - 1) / m;
  out[7] = 1 - amax / S;
  return true;
}

QString report(const double values[numindices])
{
  const QStringList names = indexnames();
  QString s = QStringLiteral("<b>Global beta diversities</b><br><br>");
  for (int i = 0; i < numindices; ++i)
    s += QStringLiteral("<b>") + names[i] + QStringLiteral(":</b><ind x=\"150\">") +
         QString::fromStdString(formatresult(values[i], 5)) + QStringLiteral("<br>");
  return s;
}

void pairwise(CellGrid& grid, const TarrayDD& data, int taxa, int samples, const QStringList& names, int index)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(samples + 1, samples + 1);
  const int item = std::clamp(index, 0, numindices - 1);
  for (int i = 1; i <= samples; ++i) {
    grid.setCell(i, i, QStringLiteral("0"));
    grid.setCell(i, 0, names.value(i - 1));
    grid.setCell(0, i, names.value(i - 1));
    for (int j = 1; j < i; ++j) {
      double v[numindices];
      const QString text =
          indices(data, taxa, {i, j}, v) ? QString::fromStdString(formatresult(v[item], 5)) : QStringLiteral("NA");
      grid.setCell(i, j, text);
      grid.setCell(j, i, text);
    }
  }
}

} // namespace betadiv
