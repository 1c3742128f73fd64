#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <tuple>
#include <vector>

#include "ScriptedDialogs.h"
#include "fileformats/textexport.h"
#include "fileformats/textimport.h"
#include "scratchfiles.h"
#include "workbench/datasheet.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

class TextExport : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    wb.startup();
    DataSheet& s = wb.sheet;
    s.setcell(2, 4, QStringLiteral("len"));
    s.setcell(2, 5, QStringLiteral("na{me}"));
    s.setcell(3, 3, QStringLiteral("\u00e9t\u00e9"));
    s.setcell(3, 4, QStringLiteral("1.5"));
    s.setcell(3, 5, QStringLiteral("two\nlines"));
    s.setcell(4, 4, QStringLiteral("12345"));
  }
  Workbook wb;
};

// From the type row and the colour column, as the clipboard writes cells.
TEST_F(TextExport, TabSeparatedCellsFromTheAttributes)
{
  EXPECT_EQ(sheettabtext(wb.sheet), "\t\t\t-\t-\r\n"
                                    "\t\t\tlen\tna{me}\r\n"
                                    "Black\tDot\t\u00e9t\u00e9\t1.5\t\"two\nlines\"\r\n"
                                    "Black\tDot\t2\t12345\t\r\n");
}

// The text import knows the layout and gives back every cell: attributes, empty cells, blanks at
// either end, quotes, TABs and line breaks, a name with a blank and a comma.
TEST_F(TextExport, TheTextImportReadsItBackToTheSameCells)
{
  DataSheet& s = wb.sheet;
  s.setcell(1, 5, QStringLiteral("Group"));
  s.setcell(3, 1, QStringLiteral("Red"));
  s.setcell(3, 2, QStringLiteral("Star"));
  s.setcell(4, 3, QStringLiteral("M\u00fcller, q"));
  s.setcell(2, 6, QStringLiteral(" padded "));
  s.setcell(3, 6, QStringLiteral("say \"hi\""));
  s.setcell(4, 6, QStringLiteral("\tlead"));
  s.setcell(5, 4, QStringLiteral("end"));
  s.setcell(5, 5, QStringLiteral("4.94e-324"));
  s.setcell(5, 7, QStringLiteral("1"));
  s.setcell(6, 6, QStringLiteral("\"\""));
  // A named column and a coloured row without values are part of the sheet too.
  s.setcell(2, 9, QStringLiteral("empty, named"));
  s.setcell(8, 1, QStringLiteral("Blue"));
  // A NUL byte in a cell is the cell's, kept by the export and the import alike.
  s.setcell(7, 4, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
  s.setcell(7, 5, QString(QChar(0)));
  const std::string text = sheettabtext(s).toStdString();
  const TextLines lines(QByteArray::fromStdString(text));
  EXPECT_TRUE(lines.ownlayout());
  const TextImportChoice choice = guesschoice(lines.text());
  EXPECT_EQ(choice.separator, TextSeparator::Tab);
  EXPECT_EQ(choice.firstcol, 1);
  EXPECT_EQ(choice.firstrow, 1);
  SheetGrid g;
  QString error, notice;
  ASSERT_TRUE(importtext(lines, choice, g, error, &notice));
  EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
  ASSERT_EQ(g.rowcount(), 9);
  ASSERT_EQ(g.colcount(), 30);
  for (int r = 1; r < 9; ++r)
    for (int c = 1; c <= 9; ++c) {
      const std::string_view cell = g.cell(r, c);
      EXPECT_EQ(QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())), s.cell(r, c)) << r << "," << c;
    }
}

// A sheet without data columns (row names alone, colours alone, a corner name, nothing) writes its
// three attribute columns and a row at least, and the import knows the layout by them.
TEST_F(TextExport, ASheetWithoutDataColumnsReadsBackTheSame)
{
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, const char*>> cells;
  } cases[] = {
    {"row names", {{3, 3, "alpha"}, {4, 3, "beta"}, {5, 3, "gamma"}}},
    {"a colour and a symbol", {{4, 1, "Red"}, {6, 2, "Star"}}},
    {"a corner name", {{2, 3, "Site"}}},
    {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook fresh;
    fresh.startup();
    for (const auto& [r, col, text] : c.cells) fresh.sheet.setcell(r, col, QString::fromUtf8(text));
    const TextLines lines(sheettabtext(fresh.sheet));
    EXPECT_TRUE(lines.ownlayout());
    const TextImportChoice choice = guesschoice(lines.text());
    EXPECT_EQ(choice.firstcol, 1);
    EXPECT_EQ(choice.firstrow, 1);
    SheetGrid g;
    QString error, notice;
    ASSERT_TRUE(importtext(lines, choice, g, error, &notice));
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
    // The rows the file holds, the first at least.
    int lastrow = 3;
    for (const auto& [r, col, text] : c.cells) lastrow = std::max(lastrow, r);
    ASSERT_EQ(g.rowcount(), lastrow + 1);
    for (int r = 1; r <= lastrow; ++r)
      for (int col = 1; col < 6; ++col) {
        const std::string_view cell = g.cell(r, col);
        EXPECT_EQ(QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())), fresh.sheet.cell(r, col)) << r << "," << col;
      }
  }
  // Three fields a line under an empty first line are no sheet of this program where the rows'
  // first fields are no colours.
  EXPECT_FALSE(isownlayout("\t\t\r\n\t\t\r\nfoo\tDot\t1\r\n"));
  EXPECT_FALSE(isownlayout("\t\t\r\n\t\t\r\nBlack\tDot\t1\t2\r\n"));
}

TEST_F(TextExport, RichTextTableFromTheNameRowAndColumn)
{
  EXPECT_EQ(rtftable(wb.sheet),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\f0\\fs20\r\n"
            "\\trowd\\trgaph70\\cellx1440\\cellx2880\\cellx4320\r\n"
            "\\pard\\intbl \\cell len\\cell na\\{me\\}\\cell \\row\r\n"
            "\\trowd\\trgaph70\\cellx1440\\cellx2880\\cellx4320\r\n"
            "\\pard\\intbl \\u233?t\\u233?\\cell 1.5\\cell two\\line lines\\cell \\row\r\n"
            "\\trowd\\trgaph70\\cellx1440\\cellx2880\\cellx4320\r\n"
            "\\pard\\intbl 2\\cell 12345\\cell \\cell \\row\r\n"
            "\\pard\\par\r\n}\r\n");
}

TEST_F(TextExport, FailuresAreReportedNotThrown)
{
  const QString blocked = path(QStringLiteral("no/such/folder/x.rtf"));
  EXPECT_EQ(writeRTF(wb, blocked), 1);
  EXPECT_EQ(writeText(wb, path(QStringLiteral("no/such/x.txt"))), 1);
  ASSERT_EQ(scripted().messages.size(), 2u);
  EXPECT_TRUE(scripted().messages[0].text.startsWith(QStringLiteral("Could not write x.rtf")));
  EXPECT_EQ(writeRTF(wb, path(QStringLiteral("x.rtf"))), 0);
  EXPECT_EQ(content(path(QStringLiteral("x.rtf"))), QByteArray::fromStdString(rtftable(wb.sheet)));
}

} // namespace
