// Which reader opens a file: each takes only files that have what its format cannot be without;
// the rest goes to the text import.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/excelfile.h"
#include "fileformats/filetext.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/workbook.h"

namespace {

const QString fixtures = QStringLiteral(QARN_FIXTURES "/fileformats/");

QByteArray fixture(const QString& name)
{
  QFile f(fixtures + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return f.readAll();
}

enum class Outcome {
  Lands,        // a reader took the file and read it
  Refused,      // one message and nothing read: a damaged file of a reader's format, or no table at all
  TextImport,   // no reader took it: the text import gets it, without a word
};

class ReaderChoice : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    numberSettings().decimalSeparator = '.';
    excelstart() = {};
    setImportSettingsHook({});
  }
};

TEST_F(ReaderChoice, EachReaderTakesItsFilesAndLeavesOthersToTheTextImport)
{
  struct File {
    const char* name;
    QByteArray bytes;
  };
  struct Case {
    const char* what;
    const char* file;
    QByteArray bytes;
    Outcome outcome;
    int row = 0, col = 0;            // Lands: a cell and its text
    const char* expected = nullptr;  // Lands: that text; Refused: a part of the message
    std::vector<File> beside = {};   // files of a set
  };
  const QByteArray xls = fixture(QStringLiteral("xlwt_sheet.xls"));
  const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const QByteArray rascdic = "A\r\nLAST\r\n", rascdat = "S1\r\n   1-999\r\nLAST\r\n",
                   rascdep = "DECIMAL DEPTH FILE\r\nS1\r\nM000.000000.0\r\nAUTHOR none\r\n0010.00,\r\nLAST\r\n";
  const Case cases[] = {
      // Spreadsheets: the extension (exact) and a compound document.
      {"a spreadsheet", "book.xls", xls, Outcome::Lands},
      {"text saved as .xls", "export.xls", "chr\tstart\tend\n1\t100\t200\n", Outcome::TextImport},
      {"a spreadsheet in capitals", "book.XLS", xls, Outcome::TextImport},
      {"an empty compound document", "empty.xls", compound + "a\tb\n", Outcome::Refused, 0, 0, "not an Excel file"},
      // NTSYS and PHYLIP: the extension in any case and their first line.
      {"NTSYS", "m.NtS", "1 1 2 0\n5 6\n", Outcome::Lands, 3, 5, "6"},
      {"NTSYS after a comment", "m.nts", "\"a comment\n1 1 2 0\n5 6\n", Outcome::Lands, 3, 5, "6"},
      {"NTSYS with a short header", "m.nts", "1 2 2\n1 2\n3 4\n", Outcome::Refused, 0, 0, "header line"},
      {"a table saved as .nts", "table.nts", "name value\nx 1\n", Outcome::TextImport},
      {"Nexus saved as .nts", "wrong.nts", "#NEXUS\nbegin data; dimensions ntax=1 nchar=2; matrix x AC;\nend;\n",
       Outcome::Lands, 3, 5, "C"},
      {"PHYLIP", "seqs.Phy", " 1 3\nname      ACG\n", Outcome::Lands, 3, 6, "G"},
      {"PHYLIP without its count of characters", "a.phy", "2 x\n", Outcome::Refused, 0, 0, "numbers of taxa and characters"},
      {"a table saved as .phy", "table.phy", "name,value\nx,1\n", Outcome::TextImport},
      // Nexus: its first token, after comments.
      {"Nexus", "notes.txt", "[comment [nested]]\n#nexus\nbegin data; dimensions ntax=1 nchar=2; matrix x AC;\nend;\n",
       Outcome::Lands, 3, 5, "C"},
      // TPS: a keyword with its "=" first.
      {"TPS", "a.txt", "lm=1\n1 2\nid=one\n", Outcome::Lands, 3, 3, "one"},
      {"TPS, IDs first, blanks around =", "a.tps", "ID = first\nLM = 1\n1 2\n", Outcome::Lands, 3, 3, "first"},
      {"TPS, image first", "a.tps", "IMAGE=x.jpg\nLM=1\n3 4\n", Outcome::Lands, 3, 5, "4"},
      {"TPS without landmarks", "a.tps", "ID=1\nIMAGE=x.jpg\n", Outcome::Refused, 0, 0, "No LM tags found in TPS file"},
      {"a table whose first column is ID", "ids.txt", "ID\tx\ty\n1\t2\t3\n", Outcome::TextImport},
      {"a table whose first column is id", "ids.csv", "id x y\n1 2 3\n", Outcome::TextImport},
      {"a table whose first column is Image", "img.txt", "Image\tScore\nimg1.jpg\t5\n", Outcome::TextImport},
      {"a table whose first column is LM", "lm.txt", "LM\tcount\n1\t2\n", Outcome::TextImport},
      // DATUM: the keyword, then (after a title) a section.
      {"DATUM", "r.txt", "datum {a range chart}\nTITLE \"two levels\"\nSECTION A x 1 x 2\nt1 1 2\n", Outcome::Lands, 3, 4, "A"},
      {"DATUM with a bad level", "r.txt", "DATUM SECTION A x 1.5 x 3", Outcome::Refused, 0, 0, "not a whole number"},
      {"a table whose first column is Datum", "d.csv", "Datum;Wert\n01.01.2024;5\n", Outcome::TextImport},
      {"DATUM without sections", "d.txt", "DATUM\n", Outcome::TextImport},
      {"DATUM, then no section", "d.txt", "DATUM TITLE \"t\" hello 1 2\n", Outcome::TextImport},
      // RASC: a last line LAST, and the set's other files beside it.
      {"RASC", "set.dat", rascdat, Outcome::Lands, 3, 4, "10", {{"set.dic", rascdic}, {"set.dep", rascdep}}},
      {"a text ending in LAST alone", "names.txt", "first\nLAST\n", Outcome::TextImport},
      // FASTA and Arlequin: their first line.
      {"FASTA", "a.txt", ">s\nac\n", Outcome::Lands, 3, 5, "C"},
      {"Arlequin", "a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nx 1 A\n}\n", Outcome::Lands, 3, 5, "A"},
      // The own format: the corner mark ":" and its TAB; the older one: the corner "." alone.
      {"own format", "own.dat", ":\t\t\t\t-\t\r\n\t\t\t\tA\t\r\nBlack\tDot\t1\t42\t\r\n", Outcome::Lands, 3, 4, "42"},
      {"own format, damaged", "own.dat", ":\t\r\n<decimals>x\r\n", Outcome::Refused, 0, 0, "Line 2"},
      {"a text beginning with a colon", "colon.txt", ":x 5\n:y 6\n", Outcome::TextImport},
      {"older format", "old.dat", ".\tA\r\n_1xn\t5\r\n", Outcome::Lands, 3, 4, "5"},
      {"older format, blanks", "old.dat", ". A B\nr 5 6\n", Outcome::Lands, 3, 5, "6"},
      {"older format, damaged", "old.dat", ".\t_x\r\n", Outcome::Refused, 0, 0, "column type code"},
      {"numbers beginning with a point", "numbers.txt", ".5 .25\n.1 .3\n", Outcome::TextImport},
      {"numbers beginning with a point, TABs", "numbers.dat", ".5\t.25\r\n.1\t.3\r\n", Outcome::TextImport},
      // Anything else.
      {"a plain table", "plain.txt", "a\tb\n1\t2\n", Outcome::TextImport},
      // Files with nothing to read, and files that are no text: said, and the sheet stays.
      {"an empty file", "empty.txt", "", Outcome::Refused, 0, 0, "empty.txt is empty"},
      {"a byte-order mark alone", "empty.csv", "\xEF\xBB\xBF", Outcome::Refused, 0, 0, "empty.csv is empty"},
      {"blank lines", "blank.csv", " \r\n\t\r\n\r\n", Outcome::Refused, 0, 0, "holds only blank lines"},
      {"a zip archive named .csv", "data.csv", QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) + "xl/workbook.xml",
       Outcome::Refused, 0, 0, "data.csv is no text file but a zip archive"},
      {"a PDF named .txt", "table.txt", "%PDF-1.7\n%\xE2\xE3\n1 0 obj\n", Outcome::Refused, 0, 0, "a PDF document"},
      {"bytes no text holds", "dump.txt", QByteArray("ab\0\x01\x02" "cd", 7), Outcome::Refused, 0, 0, "binary data"},
      {"control characters in text", "odd.txt", "\x01\x02garbage\n", Outcome::TextImport},
      {"UTF-16 with its mark", "wide.txt", QByteArray("\xFF\xFEx\0\t\0y\0", 8), Outcome::TextImport},
      {"a compound document not named .xls", "book.doc", compound + QByteArray(24, '\0'), Outcome::TextImport},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case in a folder of its own, so that the files of a set meet only their own.
    const QString sub = QStringLiteral("case%1/").arg(++k);
    ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
    for (const File& f : c.beside) put(sub + QLatin1String(f.name), f.bytes);
    const QString file = put(sub + QLatin1String(c.file), c.bytes);
    Workbook wb;
    wb.startup();
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    scripted().clear();
    OpenedFile opened;
    const bool landed = opendatafile(wb, file, opened);
    EXPECT_EQ(landed, c.outcome == Outcome::Lands);
    EXPECT_EQ(opened.textimport, c.outcome == Outcome::TextImport);
    switch (c.outcome) {
    case Outcome::Lands:
      EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(wb.sheet.caption(), QLatin1String(c.file));
      if (c.expected) {
        EXPECT_EQ(wb.sheet.cell(c.row, c.col), QLatin1String(c.expected));
      }
      break;
    case Outcome::Refused:
      ASSERT_EQ(scripted().messages.size(), 1u);
      EXPECT_TRUE(scripted().messages[0].text.contains(QLatin1String(c.expected))) << scripted().messages[0].text.toStdString();
      EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("kept"));
      break;
    case Outcome::TextImport:
      EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(opened.content, c.bytes);
      EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("kept"));
      EXPECT_EQ(wb.sheet.caption(), QStringLiteral("Untitled"));
      break;
    }
  }
}

// A UTF-8 file with one line from an 8-bit file (Latin-1, as older programs write it): every
// reader keeps the file's UTF-8, reads that line as Windows-1252 and names it once the file has
// landed.
TEST_F(ReaderChoice, EveryReaderReadsALineOfAnotherCodePageAndNamesIt)
{
  struct File {
    const char* name;
    QByteArray bytes;
  };
  struct Case {
    const char* what;
    const char* file;
    QByteArray bytes;
    int utf8row, utf8col;        // where "Müller" (UTF-8) lands
    int otherrow, othercol;      // where the 8-bit line's name lands
    const char* other;
    const char* message;
    std::vector<File> beside = {};
  };
  const QByteArray muller = "M\xC3\xBCller", ete = "\xE9t\xE9";
  const char* line2 = "Line 2 is not UTF-8 like the rest of the file and is read as Windows-1252.";
  const char* line3 = "Line 3 is not UTF-8 like the rest of the file and is read as Windows-1252.";
  const Case cases[] = {
      {"own format", "own.dat", ":\t\t\t\t-\t\r\n\t\t\t\t" + muller + "\t\r\nBlack\tDot\t" + ete + "\t42\t\r\n", 2, 5, 3, 3,
       "\u00e9t\u00e9", line3},
      {"older format", "old.dat", ".\t" + muller + "\r\n" + ete + "\t5\r\n", 2, 4, 3, 3, "\u00e9t\u00e9", line2},
      {"TPS", "a.tps", "LM=1\n1 2\nID=" + muller + "\nLM=1\n3 4\nID=" + ete + "\n", 3, 3, 4, 3, "\u00e9t\u00e9",
       "Line 6 is not UTF-8 like the rest of the file and is read as Windows-1252."},
      {"NTSYS", "m.nts", "1 2B 2L 0\n" + muller + " c2\n" + ete + " 1 2\nr2 3 4\n", 2, 4, 3, 3, "\u00e9t\u00e9", line3},
      {"Nexus", "n.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix\n" + muller + " AC\n" + ete + " GT;\nend;\n", 3, 3,
       4, 3, "\u00e9t\u00e9", "Line 4 is not UTF-8 like the rest of the file and is read as Windows-1252."},
      {"PHYLIP", "s.phy", " 2 3\n" + muller + "    ACG\n" + ete + "       ACG\n", 3, 3, 4, 3, "\u00e9t\u00e9", line3},
      {"FASTA", "s.fas", ">" + muller + "\nAC\n>" + ete + "\nGT\n", 3, 3, 4, 3, "\u00e9t\u00e9", line3},
      {"Arlequin", "a.arp", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=2\nSampleData={\n" + muller + " 1 A\n" + ete + " 1 C\n}\n",
       3, 3, 4, 3, "\u00e9t\u00e9", "Line 7 is not UTF-8 like the rest of the file and is read as Windows-1252."},
      {"DATUM", "r.txt", "DATUM SECTION " + muller + " x 1 x 2\nt" + ete + " 1 2", 3, 4, 2, 5, "t\u00e9t\u00e9", line2},
      {"RASC, its dictionary beside it", "set.dat", "S1\r\n   1   2-999\r\nLAST\r\n", 2, 4, 2, 5, "\u00e9t\u00e9",
       "Line 2 of set.dic is not UTF-8 like the rest of the file and is read as Windows-1252.",
       {{"set.dic", muller + "\r\n" + ete + "\r\nLAST\r\n"},
        {"set.dep", "DECIMAL DEPTH FILE\r\nS1\r\nM000.000000.0\r\nAUTHOR none\r\n0010.00,0020.00,\r\nLAST\r\n"}}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString sub = QStringLiteral("mixed%1/").arg(++k);
    ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
    for (const File& f : c.beside) put(sub + QLatin1String(f.name), f.bytes);
    Workbook wb;
    wb.startup();
    scripted().clear();
    OpenedFile opened;
    ASSERT_TRUE(opendatafile(wb, put(sub + QLatin1String(c.file), c.bytes), opened));
    EXPECT_EQ(wb.sheet.cell(c.utf8row, c.utf8col), QStringLiteral("M\u00fcller"));
    EXPECT_EQ(wb.sheet.cell(c.otherrow, c.othercol), QString::fromUtf8(c.other));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromUtf8(c.message)});
  }
}

// The lines with other characters than ASCII decide: mostly UTF-8, and the others are read as
// Windows-1252 one by one and named; mostly not, and the text is 8-bit but for its UTF-8 lines,
// which are named.
TEST(FileText, TheLinesThatAreNotUtf8AreReadAsWindows1252)
{
  QByteArray mixed;
  for (int i = 0; i < 8; ++i) mixed += QByteArray(i < 7 ? "\xE9\x80\r" : "") + "M\xC3\xBCller\r";
  EightBitLines lines;
  EXPECT_EQ(QString::fromUtf8(datafiletext(mixed, &lines)),
            QString(QStringLiteral("\u00e9\u20ac\rM\u00fcller\r")).repeated(7) + QStringLiteral("M\u00fcller\r"));
  EXPECT_EQ(lines.count, 7u);
  EXPECT_EQ(lines.first, (std::vector<std::size_t>{1, 3, 5, 7, 9}));
  EXPECT_EQ(eightbitnotice(lines),
            QStringLiteral("Lines 1, 3, 5, 7, 9 and 2 more are not UTF-8 like the rest of the file and are read as Windows-1252."));

  // Mostly 8-bit: a line that is UTF-8 all the same is read so, and named.
  EightBitLines utf8;
  EXPECT_EQ(QString::fromUtf8(datafiletext("caf\xC3\xA9\r\n\xE9t\xE9\r\nna\xEFve\r\nM\xFCller\r\n", &utf8)),
            QStringLiteral("caf\u00e9\r\n\u00e9t\u00e9\r\nna\u00efve\r\nM\u00fcller\r\n"));
  EXPECT_EQ(utf8.count, 1u);
  EXPECT_EQ(eightbitnotice(utf8),
            QStringLiteral("Line 1 is UTF-8 unlike the rest of the file, which is read as Windows-1252; the line is read as UTF-8."));
  EightBitLines none;
  EXPECT_EQ(QString::fromUtf8(datafiletext("\xE9t\xE9\r\nna\xEFve\r\n", &none)), QStringLiteral("\u00e9t\u00e9\r\nna\u00efve\r\n"));
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(eightbitnotice(none).isEmpty());
  EXPECT_EQ(datafiletext("plain\n"), QByteArray("plain\n"));
}

} // namespace
