#pragma once
// The data sheet of the univariate window tests. Rows 3..12 ("r1".."r10"): column 4 "site"
// (Group: a b a b a a b a b a), 5 "length" (group a holds 1, 2, missing, 3, 4, 10; group b 6, 7,
// 8.5, 9), 6 "width", 7 "bad" (the text "abc" in row r4); columns 8 and 9 "N1" and "N2" hold the
// normality samples of univariate.inc from row 3.

#include <QAction>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"

#include "univariate/univariate.inc"

class UnivariateSheet : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("site"));
    s.setcell(2, 5, QStringLiteral("length"));
    s.setcell(2, 6, QStringLiteral("width"));
    s.setcell(2, 7, QStringLiteral("bad"));
    s.setcell(2, 8, QStringLiteral("N1"));
    s.setcell(2, 9, QStringLiteral("N2"));
    const char* site[] = {"a", "b", "a", "b", "a", "a", "b", "a", "b", "a"};
    const char* length[] = {"1", "6", "2", "7", "", "3", "8.5", "4", "9", "10"};
    const char* width[] = {"2.3", "3.1", "4.4", "2.9", "3.8", "5.2", "4.1", "3.3", "2.7", "4.9"};
    for (int i = 0; i < 10; ++i) {
      const int r = 3 + i;
      s.setcell(r, 3, QStringLiteral("r%1").arg(i + 1));
      s.setcell(r, 4, QString::fromLatin1(site[i]));
      s.setcell(r, 5, QString::fromLatin1(length[i]));
      s.setcell(r, 6, QString::fromLatin1(width[i]));
      s.setcell(r, 7, i == 3 ? QStringLiteral("abc") : QString::number(i));
    }
    for (int k = 0; k < 2; ++k) {
      const auto& x = kNormal[k].x;
      for (std::size_t i = 0; i < x.size(); ++i) s.setcell(3 + static_cast<int>(i), 8 + k, QString::number(x[i], 'g', 17));
    }
  }
};
