/*
 * Writes small DATUM range charts to scratch files, opens them through opendatafile into a
 * Workbook and compares the resulting cells, messages and dictionary; one test drives the
 * tokenizer directly. In the sheet, row 1 holds column types and row 2 column names. Levels start
 * at row 3, named in column 3, with their section in column 4 and one 0/1 column for a taxon from
 * column 5 on. Messages collect in the shared scripted() record, so it must be cleared wherever an
 * exact list or count is expected.
 */
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/datumfile.h"
#include "fileformats/qarnfile.h"
#include "scratchfiles.h"
#include "workbench/workbook.h"

namespace {

class Datum : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    wb.startup();
  }
  bool open(const QString& file)
  {
    OpenedFile o;
    return opendatafile(wb, file, o);
  }
  QString cell(int r, int c) { return wb.sheet.cell(r, c); }
  Workbook wb;
};

TEST(DatumTokens, SeparatorsAndComments)
{
  // Blanks, "-", ":" and ";" all separate, so "A-1: 2;x" gives A, 1, 2, x. A comment yields no
  // token, even with signs inside, but still separates: "x{c}y" gives x and y.
  BgTokenizer t("datum {a comment, with - signs}\tSECTION A-1: 2;x{c}y");
  std::vector<std::string> got;
  for (std::string s = t.BgToken(); s != "EOF"; s = t.BgToken()) got.push_back(s);
  EXPECT_EQ(got, (std::vector<std::string>{"datum", "SECTION", "A", "1", "2", "x", "y"}));
}

TEST_F(Datum, SectionsBecomeRowsOfLevels)
{
  // Mixes CRLF line ends, a quoted title, a comment and a lower-case "section". The "5-2" splits
  // at the sign into first level 5 and last level 2, hence the reversed range.
  const QString file = put(QStringLiteral("chart.txt"),
                           "DATUM TITLE \"Two wells\" \r\n"
                           "SECTION A from 1 to 3\r\n  t1 2 3\r\n  t2 1 1\r\n"
                           "section B from 1 to 2 { second well }\r\n  t3 1 2\r\n  t1 5-2\r\n");
  ASSERT_TRUE(open(file)) << scripted().messageTexts().join(';').toStdString();
  // Five levels need only rows 3 to 7, so the sheet keeps its starting size.
  EXPECT_EQ(wb.sheet.rowcount(), 102);
  EXPECT_EQ(cell(1, 4), QStringLiteral("Group"));
  EXPECT_EQ(cell(2, 4), QStringLiteral("Section"));
  // Sections follow file order, but levels run from highest to lowest: A from 1 to 3 puts A-3 in
  // row 3 and A-1 in row 5.
  const QStringList names{"A-3", "A-2", "A-1", "B-2", "B-1"};
  const QStringList t1{"1", "1", "0", "0", "0"}, t2{"0", "0", "1", "0", "0"}, t3{"0", "0", "0", "1", "1"};
  EXPECT_EQ(cell(2, 5), QStringLiteral("t1"));
  EXPECT_EQ(cell(2, 6), QStringLiteral("t2"));
  EXPECT_EQ(cell(2, 7), QStringLiteral("t3"));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(cell(k + 3, 3), names[k]);
    EXPECT_EQ(cell(k + 3, 4), names[k].left(1));
    EXPECT_EQ(cell(k + 3, 5), t1[k]) << k;
    EXPECT_EQ(cell(k + 3, 6), t2[k]) << k;
    EXPECT_EQ(cell(k + 3, 7), t3[k]) << k;
  }
  EXPECT_EQ(cell(8, 5), QString());   // below the last level: untouched
  // The reversed range of t1 in B is reported and sets nothing; no dictionary, no word of it.
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Reversed FAD-LAD: taxon t1 in section B")});
  EXPECT_EQ(wb.dictionarynum, 0);
}

// Ranges of one taxon join, touching or not; one long range given 20000 times reads at once
// (marking its rows once per range took minutes).
TEST_F(Datum, RangesOfOneTaxonJoin)
{
  // Level 6 is in row 3 and level 1 in row 8. The t1 ranges 1-2, 5-6 and 2-3 leave only level 4
  // uncovered, which is row 5.
  ASSERT_TRUE(open(put(QStringLiteral("joined.txt"), "DATUM SECTION A x 1 x 6 t1 1 2 t1 5 6 t1 2 3 t2 1 1")));
  for (int r = 3; r <= 8; ++r) EXPECT_EQ(cell(r, 5), r == 5 ? QStringLiteral("0") : QStringLiteral("1")) << r;
  const QByteArray repeated = "DATUM SECTION A x 1 x 99999 " + QByteArray("t 1 99999 ").repeated(20000);
  ASSERT_TRUE(open(put(QStringLiteral("repeated.txt"), repeated)));
  // 99999 levels plus rows 0 to 2.
  EXPECT_EQ(wb.sheet.rowcount(), 100002);
  EXPECT_EQ(cell(3, 5), QStringLiteral("1"));
  EXPECT_EQ(cell(100001, 5), QStringLiteral("1"));
}

TEST_F(Datum, TheDictionaryBesideTheFile)
{
  // The dictionary shares the base name "r" and must exist before the chart is opened. The first
  // blank or tab ends the code, the control character is dropped from the name, and the empty line
  // adds no entry.
  put(QStringLiteral("r.dct"), "t1 Globigerina bulloides\r\nt2\tOrbulina\x01 universa\r\n\r\n");
  ASSERT_TRUE(open(put(QStringLiteral("r.dat"), "DATUM SECTION A x 1 x 2 t1 1 2")));
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Dictionary file found and included")});
  EXPECT_EQ(wb.dictionarynum, 2);
  EXPECT_EQ(wb.dictionarycode.value(0), QStringLiteral("t1"));
  EXPECT_EQ(wb.dictionaryname.value(0), QStringLiteral("Globigerina bulloides"));
  EXPECT_EQ(wb.dictionaryname.value(1), QStringLiteral("Orbulina universa"));
  // The list is far longer than the two entries read, so dictionarynum, not its size, tells how
  // many are in use.
  EXPECT_EQ(wb.dictionarycode.size(), 3001);
}

// Files in Windows-1252 and in UTF-8 give the same characters, which a save in the own format and
// a new opening keep.
TEST_F(Datum, NamesInEitherEncodingReachTheSheetAsCharacters)
{
  for (const QByteArray& text : {QByteArray("DATUM SECTION Z\xfcrich x 1 x 2 t\xe9 1 2"),
                                 QByteArray("DATUM SECTION Z\xc3\xbcrich x 1 x 2 t\xc3\xa9 1 2")}) {
    SCOPED_TRACE(text.toStdString());
    ASSERT_TRUE(open(put(QStringLiteral("range.txt"), text)));
    const QString saved = path(QStringLiteral("saved.dat"));
    // Pass 0 checks the import, then saves and reopens it; pass 1 checks the same cells from the
    // saved file.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(cell(3, 3), QStringLiteral("Z\u00fcrich-2"));
      EXPECT_EQ(cell(3, 4), QStringLiteral("Z\u00fcrich"));
      EXPECT_EQ(cell(2, 5), QStringLiteral("t\u00e9"));
      if (pass == 0) {
        ASSERT_EQ(writeQarn(wb, saved, {}), 0);
        ASSERT_TRUE(open(saved));
      }
    }
  }
}

TEST_F(Datum, MalformedFilesAreRefusedAndTheSheetStays)
{
  // In the last case each section has an accepted length, but together they need 299997 + 3 =
  // 300000 rows. With 62 taxa after columns 0 to 4 that makes 300000 x 67 = 20100000 cells, just
  // over the limit.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
    {"DATUM SECTION A x 5 x 2 t1 1 2", "Section A ends at level 2, below its first level 5"},
    {"DATUM SECTION A x 1 x 900000", "Section A spans 900000 levels"},
    {"DATUM SECTION A x 1.5 x 3", "Level \"1.5\" in section A is not a whole number"},
    {"DATUM SECTION A x 1 x 3 t1 2", "The file ends inside section A"},
    {"DATUM SECTION A x 1", "The file ends inside section A"},
    {"DATUM SECTION A x 1 x 99999 SECTION B x 1 x 99999 SECTION C x 1 x 99999 t1 1 2 t2 1 2 t3 1 2 t4 1 2 t5 1 2 t6 1 2 "
     "t7 1 2 t8 1 2 t9 1 2 t10 1 2 t11 1 2 t12 1 2 t13 1 2 t14 1 2 t15 1 2 t16 1 2 t17 1 2 t18 1 2 t19 1 2 t20 1 2 t21 1 2 "
     "t22 1 2 t23 1 2 t24 1 2 t25 1 2 t26 1 2 t27 1 2 t28 1 2 t29 1 2 t30 1 2 t31 1 2 t32 1 2 t33 1 2 t34 1 2 t35 1 2 "
     "t36 1 2 t37 1 2 t38 1 2 t39 1 2 t40 1 2 t41 1 2 t42 1 2 t43 1 2 t44 1 2 t45 1 2 t46 1 2 t47 1 2 t48 1 2 t49 1 2 "
     "t50 1 2 t51 1 2 t52 1 2 t53 1 2 t54 1 2 t55 1 2 t56 1 2 t57 1 2 t58 1 2 t59 1 2 t60 1 2 t61 1 2 t62 1 2",
     "more than 20000000 cells"},
  };
  int k = 0;
  for (const Case& c : cases) {
    scripted().clear();
    // Set anew for each case, so a refused file that had already reset or partly filled the sheet
    // would show.
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    EXPECT_FALSE(open(put(QStringLiteral("bad%1.txt").arg(++k), c.text))) << k;
    EXPECT_EQ(cell(3, 4), QStringLiteral("kept"));
    // Must stop the test on failure, since the next line indexes the first message.
    ASSERT_EQ(scripted().messages.size(), 1u) << k;
    EXPECT_TRUE(scripted().messages[0].text.contains(QString::fromLatin1(c.message))) << scripted().messages[0].text.toStdString();
  }
}

} // namespace
