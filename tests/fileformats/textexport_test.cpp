#include <gtest/gtest.h>

#include <QDir>

#include "ScriptedDialogs.h"
#include "fileformats/textexport.h"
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

TEST_F(TextExport, PaddedColumnsAndContinuedCells)
{
  // Columns 0 to 5 are 4, 5, 6, 4, 5 and 6 characters wide, each padded by one more blank.
  const std::string blanks18(18, ' '), blanks29(29, ' ');
  std::string expected;
  for (const std::string& line : {std::string("     Color Symbol Name len   na{me} "), "Type " + blanks18 + "-     -      ",
                                  "Name " + blanks18 + "len   na{me} ", std::string("\u00e9t\u00e9  Black Dot    \u00e9t\u00e9  1.5   two    "),
                                  blanks29 + "lines  ", std::string("2    Black Dot    2    12345        ")})
    expected.append(line).append("\r\n");
  EXPECT_EQ(padtext(wb.sheet), expected);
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
