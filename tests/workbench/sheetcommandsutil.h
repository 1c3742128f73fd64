#pragma once
// A workbook for the command tests, and ways to look at its sheet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "workbench/workbook.h"

using Block = std::vector<std::vector<std::string>>;

// The texts of grid rows top..bottom by grid columns left..right.
inline Block block(const DataSheet& sheet, int top, int left, int bottom, int right)
{
  Block b;
  for (int r = top; r <= bottom; ++r) {
    b.emplace_back();
    for (int c = left; c <= right; ++c) b.back().emplace_back(sheet.cellview(r, c));
  }
  return b;
}

inline std::vector<std::string> column(const DataSheet& sheet, int c, int top, int bottom)
{
  std::vector<std::string> v;
  for (int r = top; r <= bottom; ++r) v.emplace_back(sheet.cellview(r, c));
  return v;
}

// Equal size and equal text in every cell.
inline ::testing::AssertionResult samegrid(const SheetGrid& a, const SheetGrid& b)
{
  if (a.rowcount() != b.rowcount() || a.colcount() != b.colcount())
    return ::testing::AssertionFailure() << "size " << a.rowcount() << " x " << a.colcount() << " against "
                                         << b.rowcount() << " x " << b.colcount();
  for (int c = 0; c < a.colcount(); ++c)
    for (int r = 0; r < a.rowcount(); ++r)
      if (a.cell(r, c) != b.cell(r, c))
        return ::testing::AssertionFailure() << "cell (" << r << ", " << c << "): \"" << a.cell(r, c) << "\" against \""
                                             << b.cell(r, c) << "\"";
  return ::testing::AssertionSuccess();
}

class CommandTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    scripted().clear();
    book.startup();
  }
  // Writes rows of texts from grid cell (r, c) on.
  void putrows(int r, int c, const Block& rows)
  {
    for (const auto& row : rows) {
      int cc = c;
      for (const auto& v : row) sheet.setcell(r, cc++, QString::fromStdString(v));
      ++r;
    }
  }
  // Records the fixture as the state before the command under test.
  void settle()
  {
    book.undostore.undosave(false);
    sheet.dirtyflag = false;
  }

  Workbook book;
  DataSheet& sheet = book.sheet;
};
