#pragma once
// The window tests of the distance-based tests: the main window with dune by management, or with
// two group columns and one data column.

#include <algorithm>

#include "app/mainForm.h"
#include "mainwindowtest.h"

#include "clustering/anosim.inc"
#include "clustering/hclust.inc"

class DistanceTestWindows : public MainWindowTest {
protected:
  // Rows 3..22: management as group column 4 and the 30 species in columns 5..34.
  void dune()
  {
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    for (int j = 0; j < 30; ++j) s.setcell(2, 5 + j, QString::fromLatin1(kDuneColNames[j]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 4, QString::fromLatin1(kManagementNames[kDuneManagement[i] - 1]));
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 5 + j, QString::number(kDune[i * 30 + j]));
    }
    main->selectrange(3, 4, 22, 34);
  }
  // Two group columns (4 and 5) and one data column (6) from row 3.
  void twoway(const QStringList& a, const QStringList& b, const QStringList& x)
  {
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(1, 5, QStringLiteral("Group"));
    column(4, QStringLiteral("A"), a);
    column(5, QStringLiteral("B"), b);
    column(6, QStringLiteral("x"), x);
    main->selectrange(3, 4, 2 + static_cast<int>(x.size()), 6);
  }
};
