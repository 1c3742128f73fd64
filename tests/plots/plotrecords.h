#pragma once
// Selection records and graphs made by hand for the tests of the graph builders.

#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "workbench/selectionreaders.h"

struct GraphDeleter {
  void operator()(grcontext* g) const { grfree(g); }
};
using Graph = std::unique_ptr<grcontext, GraphDeleter>;

inline Graph makegraph()
{
  QImage bmp(392, 360, QImage::Format_ARGB32_Premultiplied);
  return Graph(grcreate(bmp, nullptr));
}

// Columns with row names r1.., markers "Dot", red rows and the single group "All". Each column
// spans its own vector (index 0 unused).
inline std::unique_ptr<Tcolumns> makecolumns(const std::vector<std::pair<QString, TarrayD>>& cols)
{
  auto c = std::make_unique<Tcolumns>();
  int rows = 0;
  for (const auto& [name, v] : cols) {
    auto* col = new Tcolumn;
    col->name = name;
    col->vec = v;
    col->nall = highindex(v);
    rows = std::max(rows, col->nall);
    c->columnlist.push_back(col);
  }
  c->numcolumns = static_cast<int>(cols.size());
  c->numrows = rows;
  for (int i = 1; i <= rows; ++i) {
    c->rownames << QStringLiteral("r%1").arg(i);
    c->rowsymbols << QStringLiteral("Dot");
  }
  c->rowcolors.assign(static_cast<std::size_t>(rows) + 1, 0xFFFF0000u);
  c->group1nums.assign(static_cast<std::size_t>(rows) + 1, 1);
  c->group1names = {QStringLiteral("All")};
  c->numgroups1 = 1;
  return c;
}

// A matrix of the given rows (each of the same width) with columns c1.., rows r1.., red rows in
// the single group "All".
inline std::unique_ptr<Tmyarray> makearray(const std::vector<std::vector<double>>& rows)
{
  auto a = std::make_unique<Tmyarray>();
  a->numrows = static_cast<int>(rows.size());
  a->numcolumns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  a->arr.assign(static_cast<std::size_t>(a->numrows) + 1, TarrayD(static_cast<std::size_t>(a->numcolumns) + 1, 0));
  for (int i = 1; i <= a->numrows; ++i) {
    for (int j = 1; j <= a->numcolumns; ++j)
      a->arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    a->rownames << QStringLiteral("r%1").arg(i);
    a->rowsymbols << QStringLiteral("Dot");
  }
  for (int j = 1; j <= a->numcolumns; ++j) a->colnames << QStringLiteral("c%1").arg(j);
  a->rowcolors.assign(static_cast<std::size_t>(a->numrows) + 1, 0xFFFF0000u);
  a->group1nums.assign(static_cast<std::size_t>(a->numrows) + 1, 1);
  a->group1names = {QStringLiteral("All")};
  a->numgroups1 = 1;
  return a;
}
