/*
 * Runs sample RASC sets, a dictionary, a data and a depth file sharing one base name, through
 * writeRASC, opendatafile and israscFile. One test writes a filled workbook, compares the bytes
 * and reads the set back; others feed hand-written sets in to check the older depth layout and the
 * refusals. The fixture resets the scripted dialogs and the decimal separator before each test,
 * since what the code reports and how it shows numbers depend on them. Failures are judged by
 * return values, by recorded messages and by what is left on the sheet or on disk.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/rascfile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/workbook.h"

namespace {

class Rasc : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    // Messages and answers outlive a test, so without this one test's leftovers would spoil
    // another's message counts.
    scripted().clear();
    numberSettings().decimalSeparator = '.';
    wb.startup();
  }
  void TearDown() override { numberSettings().decimalSeparator = '.'; }
  QString text(const QString& name) { return QString::fromUtf8(content(path(name))); }
  Workbook wb;
};

// Two sections; the first as in the usual example (10 for taxa 1 and 3, 12.5 for taxon 2), the
// second with nine distinct levels (one full depth line) and a tenth (a short line).
void example(Workbook& wb, int taxa)
{
  // Row 2 holds the taxon names and column 3 the section names, so taxon t stands in column t + 3.
  // With 30 taxa the sheet gets 34 columns, the last being index 33.
  DataSheet& s = wb.sheet;
  s.setsize(102, std::max(30, taxa + 4));
  for (int t = 1; t <= taxa; ++t) s.setcell(2, t + 3, QStringLiteral("Taxon_%1").arg(t));
  s.setcell(3, 3, QStringLiteral("Well_A"));
  s.setcell(4, 3, QStringLiteral("Well B"));
  for (int t = 1; t <= taxa; ++t) {
    s.setcell(3, t + 3, QStringLiteral("0"));
    s.setcell(4, t + 3, QString::number(t <= 10 ? 100 + t : 0));
  }
  // These must follow the loop, which fills row 3 with zeros. The comma in 12,5 is deliberate: the
  // writer has to take it although the separator is set to a point.
  s.setcell(3, 4, QStringLiteral("10"));
  s.setcell(3, 5, QStringLiteral("12,5"));
  s.setcell(3, 6, QStringLiteral("10"));
}

TEST_F(Rasc, WritesTheThreeFilesAndReadsThemBack)
{
  example(wb, 30);
  ASSERT_EQ(writeRASC(wb, path(QStringLiteral("set"))), 0);
  EXPECT_FALSE(wb.sheet.dirtyflag);
  const QString dat = text(QStringLiteral("set.dat"));
  // Taxa run by depth in fields of four characters, and a minus marks a taxon at the same level as
  // the one before it: 1 at 10, 3 also at 10, then 2 at 12.5. The -999 closes the section, and the
  // underscore of Well_A is written as a blank.
  EXPECT_TRUE(dat.startsWith(QStringLiteral("Well A\r\n   1  -3   2-999\r\nWell B\r\n")));
  const QString dep = text(QStringLiteral("set.dep"));
  const QStringList lines = dep.split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 12);
  EXPECT_EQ(lines[0], QStringLiteral("DECIMAL DEPTH FILE"));
  EXPECT_EQ(lines[1], QStringLiteral("Well A"));
  EXPECT_EQ(lines[2], QStringLiteral("M000.000000.0"));
  EXPECT_EQ(lines[3], QStringLiteral("AUTHOR none"));
  EXPECT_EQ(lines[4], QStringLiteral("0010.00,0012.50,"));
  EXPECT_EQ(lines[8], QStringLiteral("0101.00,0102.00,0103.00,0104.00,0105.00,0106.00,0107.00,0108.00,0109.00"));
  // Nine levels of seven characters and eight commas between them: 63 + 8 = 71. A full line ends
  // without a comma, while a short one, as the next, keeps its trailing comma.
  EXPECT_EQ(lines[8].size(), 71);
  EXPECT_EQ(lines[9], QStringLiteral("0110.00,"));
  EXPECT_EQ(lines[10], QStringLiteral("LAST"));
  const QString dic = text(QStringLiteral("set.dic"));
  EXPECT_TRUE(dic.startsWith(QStringLiteral("Taxon 1\r\nTaxon 2\r\n")));
  EXPECT_TRUE(dic.endsWith(QStringLiteral("Taxon 30\r\nLAST\r\n")));

  // Whichever of the three files is opened, the other two must be found by the base name and give
  // the same sheet.
  for (const char* opened : {"set.dat", "set.dic", "set.dep"}) {
    Workbook b;
    b.startup();
    OpenedFile o;
    ASSERT_TRUE(opendatafile(b, path(QString::fromLatin1(opened)), o)) << opened << scripted().messageTexts().join(';').toStdString();
    EXPECT_EQ(b.sheet.colcount(), 34);
    EXPECT_EQ(b.sheet.cell(2, 33), QStringLiteral("Taxon_30"));
    EXPECT_EQ(b.sheet.cell(0, 33), QStringLiteral("Taxon_30"));
    EXPECT_EQ(b.sheet.cell(3, 0), QStringLiteral("Well_A"));
    EXPECT_EQ(b.sheet.cell(4, 3), QStringLiteral("Well_B"));
    EXPECT_EQ(b.sheet.cell(3, 4), QStringLiteral("10"));
    EXPECT_EQ(b.sheet.cell(3, 5), QStringLiteral("12.5"));
    EXPECT_EQ(b.sheet.cell(3, 6), QStringLiteral("10"));
    EXPECT_EQ(b.sheet.cell(3, 7), QStringLiteral("0"));
    // Taxon 10 is in column 13 with level 110; taxon 11, beside it, has no event in this section
    // and so reads as 0.
    EXPECT_EQ(b.sheet.cell(4, 13), QStringLiteral("110"));
    EXPECT_EQ(b.sheet.cell(4, 14), QStringLiteral("0"));
  }
}

// Also with a byte-order mark before each of the three files, which an editor may have added.
TEST_F(Rasc, TheOlderDepthLayoutAndLongNames)
{
  for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.isEmpty() ? "no mark" : "byte-order marks");
    const QString name41 = QString(41, QLatin1Char('n'));
    put(QStringLiteral("old.dic"), mark + (QStringLiteral("Alpha beta   \r\n") + name41 + QStringLiteral("\r\nC\r\nLAST\r\n")).toUtf8());
    // Taxon 2 takes the first level, 12; the minus puts taxon 1 at that level too, and taxon 3
    // moves on to 20. Columns 4 to 6 therefore hold 12, 12 and 20.
    put(QStringLiteral("old.dat"), mark + "S1\r\n   2  -1   3-999\r\nLAST\r\n");
    QByteArray levels;
    // Two real levels, then zeros filling the line up to thirteen.
    for (int k = 1; k <= 13; ++k) levels += k == 1 ? "00012 " : k == 2 ? "00020 " : "00000 ";
    // The depth file starts straight with the section name instead of DECIMAL DEPTH FILE, and one
    // line after the name is passed over before the levels.
    put(QStringLiteral("old.dep"), mark + "S1\r\nskipped\r\n" + levels + "\r\nLAST\r\n");
    OpenedFile o;
    ASSERT_TRUE(opendatafile(wb, path(QStringLiteral("old.dat")), o)) << scripted().messageTexts().join(';').toStdString();
    EXPECT_EQ(wb.sheet.cell(2, 4), QStringLiteral("Alpha_beta"));
    EXPECT_EQ(wb.sheet.cell(2, 5), QString(40, QLatin1Char('n')));
    EXPECT_EQ(wb.sheet.cell(3, 3), QStringLiteral("S1"));
    EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("12"));
    EXPECT_EQ(wb.sheet.cell(3, 5), QStringLiteral("12"));
    EXPECT_EQ(wb.sheet.cell(3, 6), QStringLiteral("20"));
  }
}

TEST_F(Rasc, MalformedSetsAreRefusedAndTheSheetStays)
{
  // 15000 taxa and 15000 sections without events: a sheet of their product of cells, from 180 kB.
  const QByteArray manytaxa = QByteArray("T\r\n").repeated(15000) + "LAST\r\n";
  // Must outlive the table below, which keeps only pointers into both arrays.
  const QByteArray manysections = QByteArray("S\r\n-999\r\n").repeated(15000) + "LAST\r\n";
  struct Case {
    const char* dic;
    const char* dat;
    const char* dep;
    const char* message;   // empty: offered to the text import without a message
  } cases[] = {
    {"A\r\nLAST\r\n", "S1\r\n   1-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nS2\r\nM\r\nA\r\n0001.00,\r\nLAST\r\n",
     "Could not find well S2 in depth file"},
    {"A\r\nLAST\r\n", "S1\r\n   x-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nLAST\r\n", "Line 2 of the data file"},
    {"A\r\nLAST\r\n", "S1\r\n   7-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nLAST\r\n", "Taxon 7 in section S1"},
    {"A\r\nLAST\r\n", "S1\r\n   1\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nLAST\r\n", "does not end with -999"},
    {"A\r\nLAST\r\n", "S1\r\n   1-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nS1\r\nM\r\nA\r\nLAST\r\n", "more events than levels"},
    {"A\r\nLAST\r\n", "S1\r\n   1-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nS1\r\nM\r\nA\r\n00x1.00,\r\nLAST\r\n",
     "not a number"},
    {"A\r\n", "S1\r\n   1-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nLAST\r\n", "dictionary file does not end"},
    {nullptr, "S1\r\n   1-999\r\nLAST\r\n", "DECIMAL DEPTH FILE\r\nLAST\r\n", ""},
    {manytaxa.constData(), manysections.constData(), "DECIMAL DEPTH FILE\r\nLAST\r\n", "more than this program can hold"},
  };
  int k = 0;
  for (const Case& c : cases) {
    // A new base name for each case keeps the set with no dictionary from picking up an earlier
    // case's.
    const QString base = QStringLiteral("bad%1").arg(++k);
    if (c.dic) put(base + QStringLiteral(".dic"), c.dic);
    put(base + QStringLiteral(".dat"), c.dat);
    put(base + QStringLiteral(".dep"), c.dep);
    scripted().clear();
    // Set before opening, so that a load which fills the sheet before it finds the fault would be
    // caught.
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    OpenedFile o;
    EXPECT_FALSE(opendatafile(wb, path(base + QStringLiteral(".dat")), o)) << k;
    EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("kept")) << k;
    if (*c.message) {
      ASSERT_EQ(scripted().messages.size(), 1u) << k;
      EXPECT_TRUE(scripted().messages[0].text.contains(QString::fromLatin1(c.message)))
          << k << scripted().messages[0].text.toStdString();
    } else {
      EXPECT_TRUE(scripted().messages.empty());
      EXPECT_TRUE(o.textimport);
    }
  }
}

TEST_F(Rasc, WritingAsksBeforeReplacingAndChecksEveryCellFirst)
{
  example(wb, 3);
  // Sits in the second section, after a first one that is valid, so a writer that checked cells
  // while writing would already have left files behind.
  wb.sheet.setcell(4, 5, QStringLiteral("deep"));
  scripted().clear();
  EXPECT_EQ(writeRASC(wb, path(QStringLiteral("w"))), 1);
  ASSERT_EQ(scripted().messages.size(), 1u);
  EXPECT_TRUE(scripted().messages[0].text.contains(QStringLiteral("\"deep\"")));
  for (const char* ext : {".dic", ".dat", ".dep"}) EXPECT_FALSE(QFile::exists(path(QStringLiteral("w") + QLatin1String(ext))));

  wb.sheet.setcell(4, 5, QStringLiteral("5"));
  // Only the data file exists, so a refusal must also keep the dictionary from being created: the
  // question comes before the first file is written.
  put(QStringLiteral("w.dat"), "old");
  scripted().confirmAnswers = {false};
  EXPECT_EQ(writeRASC(wb, path(QStringLiteral("w"))), 1);
  EXPECT_EQ(scripted().questions.value(0), QStringLiteral("w.dat already exists. Do you want to replace it?"));
  EXPECT_EQ(content(path(QStringLiteral("w.dat"))), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("w.dic"))));
  scripted().confirmAnswers = {true};
  EXPECT_EQ(writeRASC(wb, path(QStringLiteral("w"))), 0);
  EXPECT_NE(content(path(QStringLiteral("w.dat"))), QByteArray("old"));
}

TEST_F(Rasc, RecognisedByTheLastLineOnly)
{
  EXPECT_TRUE(israscFile(QByteArray("x\r\nLAST\r\n")));
  EXPECT_TRUE(israscFile(QByteArray("LAST")));
  // The last line must be exactly LAST: a trailing blank, a longer word or a line after it rules
  // the file out, while a missing line break does not.
  EXPECT_FALSE(israscFile(QByteArray("x\r\nLAST \r\n")));
  EXPECT_FALSE(israscFile(QByteArray("xLAST\n")));
  EXPECT_FALSE(israscFile(QByteArray("LAST\nx\n")));
  // Three MiB ahead of the closing line, so a check that read only the beginning of the file would
  // miss it.
  QByteArray big(3 << 20, 'a');
  big += "\nLAST\n";
  EXPECT_TRUE(israscFile(put(QStringLiteral("big.dat"), big)));
  EXPECT_FALSE(israscFile(put(QStringLiteral("small.dat"), "AST\n")));
}

} // namespace
