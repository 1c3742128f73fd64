#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>
#include <cstring>
#include <vector>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/excelfile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

const QString fixtures = QStringLiteral(QARN_FIXTURES "/fileformats/");

// Under AddressSanitizer the child process runs without a memory limit (its shadow memory needs
// terabytes of address space).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addresssanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addresssanitizer = true;
#else
constexpr bool addresssanitizer = false;
#endif
#else
constexpr bool addresssanitizer = false;
#endif

class ExcelFiles : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    numberSettings().decimalSeparator = '.';
    excelstart() = {};
    setImportSettingsHook({});
    wb.startup();
  }
  void TearDown() override
  {
    excelstart() = {};
    setImportSettingsHook({});
  }
  bool open(const QString& file, OpenedFile* o = nullptr)
  {
    OpenedFile opened;
    const bool ok = opendatafile(wb, file, opened);
    if (o) *o = opened;
    return ok;
  }
  QString cell(int r, int c) { return wb.sheet.cell(r, c); }
  Workbook wb;
};

TEST_F(ExcelFiles, ReadsAFileOfAnotherProgramFromTheChosenStartCell)
{
  ExcelStart asked{-1, -1};
  setImportSettingsHook([&](ExcelStart& s) {
    asked = s;
    s = {1, 1};
    return true;
  });
  ASSERT_TRUE(open(fixtures + QStringLiteral("xlwt_sheet.xls"))) << scripted().messageTexts().join(';').toStdString();
  EXPECT_EQ(asked.row, 1);   // the dialog starts from the cell in force
  EXPECT_EQ(cell(1, 4), QStringLiteral("-"));
  EXPECT_EQ(cell(1, 5), QStringLiteral("Group"));
  EXPECT_EQ(cell(2, 4), QStringLiteral("length"));
  EXPECT_EQ(cell(3, 1), QStringLiteral("Red"));
  EXPECT_EQ(cell(3, 2), QStringLiteral("Star"));
  EXPECT_EQ(cell(3, 3), QStringLiteral("first"));
  EXPECT_EQ(cell(3, 4), QStringLiteral("1.5"));
  EXPECT_EQ(cell(4, 4), QStringLiteral("42"));
  EXPECT_EQ(cell(4, 5), QStringLiteral("s\u00fcd \u20ac"));
  EXPECT_EQ(cell(5, 1), QStringLiteral("Black"));   // repaired after the read
  EXPECT_EQ(cell(5, 2), QStringLiteral("Dot"));
  EXPECT_EQ(cell(5, 3), QStringLiteral("3"));
  EXPECT_EQ(cell(5, 4), QStringLiteral("-0.001"));
  EXPECT_EQ(cell(6, 4), QStringLiteral("123456789012"));
  EXPECT_EQ(wb.sheet.caption(), QStringLiteral("xlwt_sheet.xls"));
  EXPECT_FALSE(wb.pathisqarn);

  // Only data cells: the top-left cell goes to (3, 4); the choice stays in force.
  setImportSettingsHook([](ExcelStart& s) {
    s = {3, 4};
    return true;
  });
  ASSERT_TRUE(open(fixtures + QStringLiteral("xlwt_sheet.xls")));
  EXPECT_EQ(cell(3, 7), QStringLiteral("-"));
  EXPECT_EQ(cell(4, 7), QStringLiteral("length"));
  EXPECT_EQ(cell(7, 7), QStringLiteral("-0.001"));
  EXPECT_EQ(cell(2, 7), QStringLiteral("D"));
  EXPECT_EQ(excelstart().row, 3);
  EXPECT_EQ(excelstart().col, 4);
}

TEST_F(ExcelFiles, CancelledSettingsAndBadFiles)
{
  wb.sheet.setcell(3, 4, QStringLiteral("kept"));
  setImportSettingsHook([](ExcelStart&) { return false; });
  OpenedFile o;
  EXPECT_FALSE(open(fixtures + QStringLiteral("xlwt_sheet.xls"), &o));
  EXPECT_TRUE(o.textimport);
  EXPECT_TRUE(scripted().messages.empty());
  setImportSettingsHook({});
  // A workbook's container that holds no workbook.
  EXPECT_FALSE(open(put(QStringLiteral("fake.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + "a\tb\n"), &o));
  EXPECT_FALSE(o.textimport);
  ASSERT_EQ(scripted().messages.size(), 1u);
  EXPECT_EQ(scripted().messages[0].text, QStringLiteral("fake.xls is not an Excel file that can be read"));
  EXPECT_EQ(cell(3, 4), QStringLiteral("kept"));
}

// ---- Reading in a child process ----------------------------------------------------------------

class IsolatedReading : public ExcelFiles {
protected:
  void TearDown() override
  {
    xlschild() = {};
    ExcelFiles::TearDown();
  }
  // The sheet as the user left it: a cell, unsaved changes and one undo state.
  void work()
  {
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    wb.undostore.undosave(false);
    wb.sheet.dirtyflag = true;
    caption = wb.sheet.caption();
    pathname = wb.PathName;
  }
  void expectkept(const char* message)
  {
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromUtf8(message)});
    EXPECT_EQ(cell(3, 4), QStringLiteral("kept"));
    EXPECT_TRUE(wb.sheet.dirtyflag);
    EXPECT_EQ(wb.sheet.caption(), caption);
    EXPECT_EQ(wb.PathName, pathname);
  }
  QString caption, pathname;
};

// A spreadsheet that crashes the library, one that makes it ask for more memory than the child may
// have, and a child that never ends: each one message, and the sheet, its unsaved changes and the
// text import stay out of it.
TEST_F(IsolatedReading, FaultsOfTheLibraryBecomeAMessage)
{
  struct Case {
    const char* why;
    const char* file;
    XlsChild child;
    const char* message;
  };
  XlsChild hanging;
  hanging.program = QStringLiteral("/bin/sh");
  hanging.leadingarguments = {QStringLiteral("-c"), QStringLiteral("sleep 60"), QStringLiteral("sh")};
  hanging.timelimitms = 300;
  XlsChild little;
  little.memoryallowance = qint64(64) << 20;
  const Case cases[] = {
      {"a crash", "damaged_crash.xls", {}, "The file could not be read as a spreadsheet"},
      {"a hang", "xlwt_sheet.xls", hanging, "The file could not be read as a spreadsheet"},
      // The library says itself that it cannot have the memory it asks for (some hundred MB).
      {"too much memory", "damaged_bigdims.xls", little, "damaged_bigdims.xls holds no worksheet that can be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (addresssanitizer && c.child.memoryallowance != XlsChild().memoryallowance) continue;
    scripted().clear();
    work();
    xlschild() = c.child;
    OpenedFile o;
    EXPECT_FALSE(open(fixtures + QLatin1String(c.file), &o));
    EXPECT_FALSE(o.textimport);
    expectkept(c.message);
  }
}

// A good file reads in the child as in this process, through the test binary and through the
// program itself.
TEST_F(IsolatedReading, GoodFilesReadAsInProcess)
{
  const QString programs[] = {QString(), QStringLiteral(QARN_EXECUTABLE)};
  for (const QString& program : programs) {
    xlschild().program = program;
    for (const char* name : {"xlwt_sheet.xls", "qarn_written.xls"}) {
      SCOPED_TRACE(name);
      const QString file = fixtures + QLatin1String(name);
      const ExcelStart start{2, 3};
      SheetGrid here(5, 5), there(5, 5);
      here.setcell(1, 1, "outside");
      there.setcell(1, 1, "outside");
      QString error;
      ASSERT_TRUE(readxlsgrid(file, start, here, error)) << error.toStdString();
      ASSERT_TRUE(readxlsisolated(file, start, there, error)) << error.toStdString();
      ASSERT_EQ(there.rowcount(), here.rowcount());
      ASSERT_EQ(there.colcount(), here.colcount());
      for (int r = 0; r < here.rowcount(); ++r)
        for (int c = 0; c < here.colcount(); ++c) EXPECT_EQ(there.cell(r, c), here.cell(r, c)) << r << "," << c;
    }
    // The program's own reading of a damaged file: the child's death is told as such.
    scripted().clear();
    work();
    EXPECT_FALSE(open(fixtures + QStringLiteral("damaged_crash.xls")));
    expectkept("The file could not be read as a spreadsheet");
  }
}

// A sheet with attributes, numbers, texts that look like numbers in attribute cells, non-Latin
// text and a text long enough to be continued over several records.
void fillsheet(DataSheet& s, const QString& longtext)
{
  s.setcell(1, 4, QStringLiteral("Group"));
  s.setcell(2, 4, QStringLiteral("site"));
  s.setcell(2, 5, QStringLiteral("2.5"));
  s.setcell(3, 1, QStringLiteral("Red"));
  s.setcell(3, 3, QStringLiteral("r\u00e9gion \u4e2d"));
  s.setcell(3, 4, QStringLiteral("north"));
  s.setcell(3, 5, QStringLiteral("1.25"));
  s.setcell(4, 4, QStringLiteral("north"));
  s.setcell(4, 5, QStringLiteral("-3e-20"));
  s.setcell(5, 5, longtext);
  s.setcell(6, 6, QStringLiteral("A"));
}

TEST_F(ExcelFiles, OurFileAsStoredAndAsThePeerReadsIt)
{
  QString longtext;
  for (int k = 0; k < 6000; ++k) longtext += QChar(k % 2 ? u'\u00e4' : u'x');
  fillsheet(wb.sheet, longtext);
  QByteArray bytes;
  QString error;
  ASSERT_TRUE(xlsbytes(wb.sheet.grid(), {1, 1}, 6, 6, bytes, error));
  const QString stored = fixtures + QStringLiteral("qarn_written.xls");
  if (qEnvironmentVariableIsSet("QARN_WRITE_FIXTURES")) {
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  EXPECT_EQ(bytes, content(stored)) << "the writer changed: run xls_peers.py check on the new file";

  // What xlrd read from the stored file, cell by cell, is what we read back.
  SheetGrid g(40, 40);
  ASSERT_TRUE(readxlsgrid(stored, {0, 0}, g, error)) << error.toStdString();
  QFile peer(fixtures + QStringLiteral("qarn_written_xlrd.txt"));
  ASSERT_TRUE(peer.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&peer);
  const QStringList head = in.readLine().split(QLatin1Char('\t'));
  EXPECT_EQ(head, (QStringList{"6", "6", "Sheet1"}));
  int cells = 0;
  while (!in.atEnd()) {
    const QStringList f = in.readLine().split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 4);
    const int r = f[0].toInt(), c = f[1].toInt();
    const QString ours = QString::fromUtf8(g.cell(r, c).data(), static_cast<qsizetype>(g.cell(r, c).size()));
    if (f[2] == QLatin1String("number")) {
      EXPECT_DOUBLE_EQ(ours.toDouble(), f[3].toDouble()) << r << "," << c;
      EXPECT_DOUBLE_EQ(ours.toDouble(), wb.sheet.cell(r + 1, c + 1).toDouble());
    } else {
      EXPECT_EQ(ours, f[3]) << r << "," << c;
      EXPECT_EQ(wb.sheet.cell(r + 1, c + 1), ours);
    }
    ++cells;
  }
  EXPECT_EQ(cells, 24);
}

TEST_F(ExcelFiles, ExportStartsFromTheStartCellOfTheLastImport)
{
  setImportSettingsHook([](ExcelStart& s) {
    s = {2, 3};
    return true;
  });
  ASSERT_TRUE(open(fixtures + QStringLiteral("xlwt_sheet.xls")));
  const QString file = path(QStringLiteral("out.xls"));
  ASSERT_EQ(writeExcel(wb, file), 0);
  SheetGrid g(10, 10);
  QString error;
  ASSERT_TRUE(readxlsgrid(file, {0, 0}, g, error));
  // The file's cell A1 is the sheet's (2, 3), where the import put the spreadsheet's A1.
  EXPECT_EQ(g.cell(0, 0), "");
  EXPECT_EQ(g.cell(0, 3), "-");
  EXPECT_EQ(g.cell(0, 4), "Group");
  EXPECT_EQ(g.cell(1, 3), "length");
  EXPECT_EQ(g.cell(2, 0), "Red");
  EXPECT_EQ(g.cell(2, 3), "1.5");

  QByteArray bytes;
  SheetGrid huge(70000, 5);
  EXPECT_FALSE(xlsbytes(huge, {1, 1}, 69999, 4, bytes, error));
  EXPECT_EQ(error, QStringLiteral("An Excel file holds at most 65536 rows and 256 columns"));
}

// Names, types, colours and symbols beyond the last data cell are exported and read back.
TEST_F(ExcelFiles, ExportKeepsAttributesBeyondTheLastDataCell)
{
  wb.sheet.setcell(3, 4, QStringLiteral("1.5"));
  wb.sheet.setcell(2, 6, QStringLiteral("late"));
  wb.sheet.setcell(1, 7, QStringLiteral("Group"));
  wb.sheet.setcell(5, 1, QStringLiteral("Red"));
  wb.sheet.setcell(6, 2, QStringLiteral("Star"));
  wb.sheet.setcell(7, 3, QStringLiteral("last"));
  const QString file = path(QStringLiteral("attributes.xls"));
  ASSERT_EQ(writeExcel(wb, file), 0);
  Workbook back;
  back.startup();
  OpenedFile o;
  ASSERT_TRUE(opendatafile(back, file, o)) << scripted().messageTexts().join(';').toStdString();
  for (const auto& [r, c] : std::vector<std::pair<int, int>>{{3, 4}, {2, 6}, {1, 7}, {5, 1}, {6, 2}, {7, 3}})
    EXPECT_EQ(back.sheet.cell(r, c), wb.sheet.cell(r, c)) << r << "," << c;
}

// Numbers of 16 and 17 significant digits, whole numbers beyond 2^53, the extremes and -0 come back
// as the same double; numbers typed with fewer digits keep their text.
TEST_F(ExcelFiles, EveryNumberReopensAsTheSameDouble)
{
  const std::vector<const char*> typed = {"0.1", "1.5", "3", "123456789012345678", "0.12345678901234567", "9007199254740993",
                                          "1e-300", "-1.7976931348623157e+308", "4.9406564584124654e-324", "2.2250738585072014e-308",
                                          "0.30000000000000004", "1234567.8901234567", "-0"};
  for (char sep : {'.', ','}) {
    numberSettings().decimalSeparator = sep;
    for (std::size_t k = 0; k < typed.size(); ++k)
      wb.sheet.setcell(3 + static_cast<int>(k), 4, QString::fromLatin1(typed[k]).replace(QLatin1Char('.'), QLatin1Char(sep)));
    const QString file = path(QStringLiteral("digits.xls"));
    ASSERT_EQ(writeExcel(wb, file), 0);
    Workbook back;
    back.startup();
    OpenedFile o;
    ASSERT_TRUE(opendatafile(back, file, o)) << scripted().messageTexts().join(';').toStdString();
    for (std::size_t k = 0; k < typed.size(); ++k) {
      const int r = 3 + static_cast<int>(k);
      double a = 0, b = 0;
      ASSERT_TRUE(parsenumber(wb.sheet.cell(r, 4).toStdString(), sep, a));
      ASSERT_TRUE(parsenumber(back.sheet.cell(r, 4).toStdString(), sep, b)) << back.sheet.cell(r, 4).toStdString();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << typed[k] << " came back as " << back.sheet.cell(r, 4).toStdString();
    }
    EXPECT_EQ(back.sheet.cell(3, 4), sep == '.' ? "0.1" : "0,1");
    EXPECT_EQ(back.sheet.cell(5, 4), "3");
  }
  numberSettings().decimalSeparator = '.';
}

// The settings start from what the file shows of its layout: the program's export from the type
// row and the colour column shows both, another program's sheet nothing.
TEST_F(ExcelFiles, TheSettingsAreOfferedWhatTheFileShowsOfItsLayout)
{
  std::vector<ExcelStart> offered;
  setImportSettingsHook([&offered](ExcelStart& s) {
    offered.push_back(s);
    s = {1, 1};
    return true;
  });
  wb.sheet.setcell(1, 4, QStringLiteral("Group"));
  wb.sheet.setcell(2, 4, QStringLiteral("site"));
  wb.sheet.setcell(3, 4, QStringLiteral("1.5"));
  wb.sheet.setcell(4, 1, QStringLiteral("Red"));
  wb.sheet.setcell(3, 2, QStringLiteral("Star"));
  const QString file = path(QStringLiteral("layout.xls"));
  ASSERT_EQ(writeExcel(wb, file), 0);   // from (1, 1)
  ASSERT_TRUE(open(file));
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].row, 1);
  EXPECT_EQ(offered[0].col, 1);
  EXPECT_EQ(cell(1, 4), "Group");
  EXPECT_EQ(cell(4, 1), "Red");
  EXPECT_EQ(cell(3, 4), "1.5");

  // Cells as they stand: symbols from the third row, colours and symbols from the second, types
  // from the fourth column, and a table of numbers.
  SheetGrid g(5, 6);
  for (int r = 2; r < 5; ++r) g.setcell(r, 0, "Dot");
  EXPECT_EQ(layoutstart(g).row, 1);
  EXPECT_EQ(layoutstart(g).col, 2);
  g.setcell(3, 0, "Blue?");
  EXPECT_EQ(layoutstart(g).col, 0);
  SheetGrid h(5, 6);
  for (int r = 1; r < 5; ++r) {
    h.setcell(r, 0, "Red");
    h.setcell(r, 1, "Star");
  }
  EXPECT_EQ(layoutstart(h).row, 2);
  EXPECT_EQ(layoutstart(h).col, 1);
  SheetGrid t(5, 6);
  t.setcell(0, 3, "Group");
  t.setcell(0, 4, "-");
  EXPECT_EQ(layoutstart(t).row, 1);
  EXPECT_EQ(layoutstart(t).col, 1);
  SheetGrid n(5, 6);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) n.setcell(r, c, std::to_string(r * c));
  EXPECT_EQ(layoutstart(n).row, 0);
  EXPECT_EQ(layoutstart(n).col, 0);

  // An export from the start of the last import says what it leaves out.
  excelstart() = {2, 3};
  scripted().clear();
  ASSERT_EQ(writeExcel(wb, path(QStringLiteral("later.xls"))), 0);
  ASSERT_EQ(scripted().messages.size(), 1u);
  EXPECT_EQ(scripted().messageTexts()[0].toStdString(),
            "The spreadsheet is written from row 2 and column 3 of the sheet, where the last spreadsheet import put its first "
            "cell: the column types, the row colours and the row symbols before them are not written.");
}

TEST_F(ExcelFiles, ALargeSheetSurvivesTheCompoundDocument)
{
  // Beyond 109 allocation sectors the document needs its extra allocation sectors.
  SheetGrid g(20003, 60);
  for (int r = 3; r < 20003; ++r)
    for (int c = 4; c < 60; ++c) g.setcell(r, c, std::to_string(r * 100 + c));
  g.setcell(20002, 59, "last");
  QByteArray bytes;
  QString error;
  ASSERT_TRUE(xlsbytes(g, {3, 4}, 20002, 59, bytes, error));
  ASSERT_GT(bytes.size(), 109 * 128 * 512);
  const QString file = put(QStringLiteral("large.xls"), bytes);
  SheetGrid back(1, 1);
  ASSERT_TRUE(readxlsgrid(file, {0, 0}, back, error)) << error.toStdString();
  EXPECT_EQ(back.rowcount(), 20000);
  EXPECT_EQ(back.cell(0, 0), "304");
  EXPECT_EQ(back.cell(12345, 17), std::to_string(12348 * 100 + 21));
  EXPECT_EQ(back.cell(19999, 55), "last");
}

} // namespace
