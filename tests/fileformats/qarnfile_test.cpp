/*
 * Writes workbooks to scratch files with writeQarn, opens them again through opendatafile and
 * compares cells, tags, window state and undo states. A file in the program's own format starts
 * with ":" and holds one tab-separated line per sheet row from row 1 on, followed by tag lines in
 * angle brackets for pictures, decimals, chart, polygons and column widths. An older format starts
 * with "." and has its own reader, readoldqarnfile, which some tests call directly on a
 * LoadedData. Refused files must leave the workbook as it was, and the messages recorded by
 * scripted() show what the user would have been told. Those messages and the decimal mark in
 * numberSettings() outlive a single test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <vector>

#include "ScriptedDialogs.h"
#include "numerics/hooks.h"
#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/datasheet.h"
#include "workbench/workbook.h"

namespace {

// Gives the tests a scratch folder through ScratchFiles (path() names a file in it, put() writes
// one, content() reads one back) and short helpers for opening and comparing.
class DataFiles : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    numberSettings().decimalSeparator = '.';
    ASSERT_TRUE(dir.isValid());
  }
  // The decimal mark is put back here because a failed ASSERT leaves a test at once, and
  // ChartNumbersReadWithEitherDecimalMark works with a comma for part of its run.
  void TearDown() override { numberSettings().decimalSeparator = '.'; }

  static bool open(Workbook& wb, const QString& file, OpenedFile* opened = nullptr)
  {
    OpenedFile o;
    const bool ok = opendatafile(wb, file, o);
    // Copied out on failure too: tests of refused files read textimport from it to tell how many
    // messages to expect.
    if (opened) *opened = o;
    return ok;
  }
  static void expectsamecells(const SheetGrid& a, const SheetGrid& b)
  {
    // The sizes are compared first, so that the indexes below are valid in both grids. An ASSERT
    // here leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(a.rowcount(), b.rowcount());
    ASSERT_EQ(a.colcount(), b.colcount());
    for (int r = 0; r < a.rowcount(); ++r)
      for (int c = 0; c < a.colcount(); ++c) ASSERT_EQ(a.cell(r, c), b.cell(r, c)) << "cell " << r << "," << c;
  }
};

// A sheet with every attribute, quoting trap and tag line.
void fillsheet(Workbook& wb, const QString& picture)
{
  DataSheet& s = wb.sheet;
  // Rows run from 0 to 111 and columns from 0 to 33. The last cell set below is (110, 33), so row
  // 111 holds no data and a reopened sheet ends one row earlier.
  s.setsize(112, 34);
  s.setcell(1, 4, QStringLiteral("Group"));
  s.setcell(1, 5, QStringLiteral("String"));
  s.setcell(1, 6, QStringLiteral("Ordinal"));
  s.setcell(2, 4, QStringLiteral("site"));
  s.setcell(2, 5, QString());   // an empty column name stays empty
  s.setcell(2, 6, QStringLiteral(".dot name"));
  // Column 1 is the first field of a cell line, so this text stands where the "<" of a tag line
  // would. It must come back as a cell.
  s.setcell(2, 1, QStringLiteral("<not a tag"));
  s.setcell(3, 1, QStringLiteral("Red"));
  s.setcell(3, 2, QStringLiteral("Star"));
  s.setcell(3, 3, QStringLiteral("first row"));
  s.setcell(4, 1, QStringLiteral("#80102030"));
  s.setcell(4, 2, QStringLiteral("Image 3"));
  s.setcell(4, 3, QStringLiteral(".5"));
  s.setcell(3, 4, QStringLiteral("a"));
  // Values that begin with a dot are a trap, because the older format reads ".5" as an empty cell.
  // Here they have to survive, like the lone "." further down.
  s.setcell(3, 5, QStringLiteral(".5"));
  s.setcell(3, 6, QStringLiteral("\"quoted\" text"));
  s.setcell(4, 4, QStringLiteral(" leading blank"));
  s.setcell(4, 5, QStringLiteral("1,5"));
  s.setcell(4, 6, QStringLiteral("x\"y"));
  s.setcell(5, 4, QStringLiteral("\u00fcn\u00efc\u00f6d\u00e9 \u20ac"));
  s.setcell(5, 5, QStringLiteral("."));
  s.setcell(5, 6, QStringLiteral("\"\""));
  s.setcell(110, 33, QStringLiteral("far"));
  s.setdecimals(2);
  // Runs after the cells are set, so that attributes still empty in the enlarged sheet get their
  // default values before the sheet is saved and compared.
  fixgrid(s);

  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(Qt::red);
  img.save(picture);
  // The picture is saved to disk first because the data file stores only its path; opening the
  // file loads the image from there again.
  wb.setpicture(3, img, picture);
  wb.landmarkpolygons = {{1, 2, 3}, {4, 5, 6, 7}};
  StratChartSetup& ch = wb.stratchart;
  ch.chartheight = 400;
  ch.bottomlevel = 1.5;
  ch.toplevel = -20.25;
  ch.depths = true;
  ch.fontname = QStringLiteral("DejaVu Sans");
  ch.fontsize = 10.5;
  ch.levelticks = 7;
  StratPanelSetup p1;
  p1.width = QStringLiteral("120");
  p1.title = QStringLiteral("Pollen sum");
  p1.levelcolumn = 1;
  p1.datastart = 2;
  p1.dataend = 5;
  p1.type = 7;
  p1.levelsleft = true;
  StratPanelSetup p2;
  // Empty texts have to be written as a pair of quotes. Without them the tokens after them would
  // move up one place and the title would be read as the width.
  p2.width = QString();
  p2.title = QString();
  p2.levelsright = true;
  p2.xstart = QStringLiteral("50");
  ch.panels = {p1, p2};
}

TEST_F(DataFiles, RoundTripKeepsEveryCellAttributeAndTagLine)
{
  Workbook a;
  a.startup();
  fillsheet(a, path(QStringLiteral("symbol.png")));
  // One entry per column index, so widths[5] belongs to column 5. 80 is the width that needs no
  // mention; the two others force a width line into the file.
  std::vector<int> widths(34, 80);
  widths[5] = 120;
  widths[33] = 45;
  const QString file = path(QStringLiteral("all.dat"));
  // Set by hand, so that the check after the write shows that a successful save clears it.
  a.sheet.dirtyflag = true;
  ASSERT_EQ(writeQarn(a, file, widths), 0);
  EXPECT_FALSE(a.sheet.dirtyflag);
  EXPECT_TRUE(content(file).startsWith(":\t"));

  Workbook b;
  b.startup();
  // Counted after startup() and before opening, so that the check at the end sees only what
  // opening the file adds.
  const std::size_t states = b.undostore.undostatelist.size();
  OpenedFile opened;
  ASSERT_TRUE(open(b, file, &opened)) << scripted().messageTexts().join('\n').toStdString();
  EXPECT_TRUE(scripted().messages.empty());

  // Every cell of the used area; the file's ":" mark does not land in cell (1, 1).
  for (int r = 1; r <= 110; ++r)
    for (int c = 1; c <= 33; ++c) ASSERT_EQ(b.sheet.cell(r, c), a.sheet.cell(r, c)) << r << "," << c;
  // The sheet ends after the last row with data: row 110 plus row 0 makes 111 rows, although the
  // saved sheet had 112.
  EXPECT_EQ(b.sheet.rowcount(), 111);
  EXPECT_EQ(b.sheet.colcount(), 34);

  EXPECT_EQ(b.sheet.decimals(), 2);
  EXPECT_EQ(b.symbitmapnames[3], a.symbitmapnames[3]);
  EXPECT_EQ((*b.symbitmaps)[3].size(), QSize(4, 4));
  EXPECT_EQ(b.landmarkpolygons, a.landmarkpolygons);
  const StratChartSetup& ch = b.stratchart;
  EXPECT_EQ(ch.chartheight, 400);
  EXPECT_EQ(ch.bottomlevel, 1.5);
  EXPECT_EQ(ch.toplevel, -20.25);
  EXPECT_TRUE(ch.depths);
  EXPECT_EQ(ch.fontname, "DejaVu Sans");
  EXPECT_EQ(ch.fontsize, 10.5);
  EXPECT_EQ(ch.levelticks, 7);
  ASSERT_EQ(ch.panels.size(), 2u);
  EXPECT_EQ(ch.panels[0].width, "120");
  EXPECT_EQ(ch.panels[0].title, "Pollen sum");
  EXPECT_EQ(ch.panels[0].levelcolumn, 1);
  EXPECT_EQ(ch.panels[0].datastart, 2);
  EXPECT_EQ(ch.panels[0].dataend, 5);
  EXPECT_EQ(ch.panels[0].type, 7);
  EXPECT_TRUE(ch.panels[0].levelsleft);
  EXPECT_FALSE(ch.panels[0].levelsright);
  EXPECT_EQ(ch.panels[1].title, "");
  EXPECT_EQ(ch.panels[1].width, "");
  EXPECT_TRUE(ch.panels[1].levelsright);
  EXPECT_EQ(ch.panels[1].xstart, "50");
  EXPECT_TRUE(opened.chartread);
  EXPECT_TRUE(opened.ownformat);
  // An ASSERT, because the lines below index up to column 33 and would read past the end of a
  // shorter vector.
  ASSERT_GE(opened.colwidths.size(), 34u);
  EXPECT_EQ(opened.colwidths[5], 120);
  EXPECT_EQ(opened.colwidths[4], 80);
  EXPECT_EQ(opened.colwidths[33], 45);

  // The file becomes the workbook's, saved, with one undo state.
  EXPECT_EQ(b.PathName, file);
  EXPECT_EQ(b.sheet.caption(), "all.dat");
  EXPECT_EQ(b.opendir, dir.path());
  EXPECT_FALSE(b.sheet.dirtyflag);
  EXPECT_TRUE(b.undostore.doundo);
  EXPECT_EQ(b.undostore.undostatelist.size(), states + 1);

  // Written again, the file is the same.
  EXPECT_EQ(qarntext(b, opened.colwidths), qarntext(a, widths));
}

TEST_F(DataFiles, TagLinesAsWritten)
{
  Workbook a;
  a.startup();
  fillsheet(a, path(QStringLiteral("p.png")));
  const std::string text = qarntext(a, {});
  const std::string pic = path(QStringLiteral("p.png")).toStdString();
  // The values follow the order height, bottom level, top level, depths, font, font size, ticks.
  // True is written as -1 and false as 0: the first panel, with levels on the left, gives "-1 0",
  // and the second, with levels on the right, gives "0 -1". The second panel's empty width and
  // title appear as "".
  EXPECT_NE(text.find("\r\n<image 3>" + pic + "\r\n<decimals>2\r\n<stratchart 400 1.5 -20.25 -1 \"DejaVu Sans\" 10.5 7 >\r\n"
                      "<stratpanel 120 \"Pollen sum\" 1 2 5 7 -1 0 100  >\r\n"
                      "<stratpanel \"\" \"\" 0 0 0 0 0 -1 50  >\r\n<polygon 1 2 3 >\r\n<polygon 4 5 6 7 >\r\n"),
            std::string::npos)
      << text.substr(text.find("<image"));
  // All widths 80 (or unknown): no width line.
  EXPECT_EQ(text.find("<colwidths"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(DataFiles, ChartNumbersReadWithEitherDecimalMark)
{
  Workbook a;
  a.startup();
  a.sheet.setcell(3, 4, QStringLiteral("1"));
  a.stratchart.bottomlevel = 1.5;
  a.stratchart.fontsize = 8.5;
  a.stratchart.panels.resize(1);
  // The file is written with a comma as decimal mark and opened with a point, as when two users
  // have different settings. The writer follows the setting, so 1.5 becomes "1,5", and the reader
  // must take it although the setting has changed.
  numberSettings().decimalSeparator = ',';
  const QString file = path(QStringLiteral("comma.dat"));
  ASSERT_EQ(writeQarn(a, file, {}), 0);
  EXPECT_TRUE(content(file).contains("<stratchart 375 1,5 0 0 \"Segoe UI\" 8,5 11 >"));
  numberSettings().decimalSeparator = '.';
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, file));
  EXPECT_EQ(b.stratchart.bottomlevel, 1.5);
  EXPECT_EQ(b.stratchart.fontsize, 8.5);
}

// TABs and line breaks would split a cell line: the line carries blanks, which is what a reader
// that knows no "<celltext" line shows, and the whole text follows in a tag line.
TEST_F(DataFiles, CellsWithTabsAndLineBreaksComeBackWhole)
{
  Workbook a;
  a.startup();
  // Row, column, the text stored, and the text the cell line carries. A TAB, a CR or an LF becomes
  // one blank, and so does a CR LF pair: "c\r\nd" gives "c d". The backslash and n after the g are
  // two ordinary characters and must not come back as a line break.
  const std::vector<std::tuple<int, int, QString, QString>> cells = {
      {3, 4, QStringLiteral("a\tb"), QStringLiteral("a b")},
      {3, 5, QStringLiteral("c\r\nd"), QStringLiteral("c d")},
      {4, 4, QStringLiteral("e\nf\rg\\n"), QStringLiteral("e f g\\n")},
      {4, 5, QStringLiteral("\t.5"), QStringLiteral(" .5")},
      {5, 5, QStringLiteral(".x\ny"), QStringLiteral(".x y")},
      {2, 4, QStringLiteral("name\twith tab"), QStringLiteral("name with tab")},
      {6, 3, QStringLiteral("row\nname"), QStringLiteral("row name")},
  };
  for (const auto& [r, c, text, blanks] : cells) a.sheet.setcell(r, c, text);
  const QString file = path(QStringLiteral("tabs.dat"));
  ASSERT_EQ(writeQarn(a, file, {}), 0);
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, file));
  for (const auto& [r, c, text, blanks] : cells) EXPECT_EQ(b.sheet.cell(r, c), text) << r << "," << c;
  EXPECT_EQ(b.sheet.rowcount(), 40);   // no row was split

  // Without its tag lines (a reader that knows none) the cells read with blanks, in their rows.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray bytes = f.readAll();
  f.close();
  QByteArray older;
  // Splitting at LF leaves the CR on each piece, so adding LF again restores the line ends. The
  // empty piece after the last LF is dropped, since it would otherwise add a line.
  for (const QByteArray& line : bytes.split('\n'))
    if (!line.startsWith("<celltext") && !line.isEmpty()) older += line + '\n';
  const QString olderfile = path(QStringLiteral("older.dat"));
  QFile o(olderfile);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  o.write(older);
  o.close();
  Workbook c;
  c.startup();
  ASSERT_TRUE(open(c, olderfile));
  for (const auto& [r, col, text, blanks] : cells) EXPECT_EQ(c.sheet.cell(r, col), blanks) << r << "," << col;
}

TEST_F(DataFiles, MalformedCellTextLinesAreRefused)
{
  // In order: no closing mark, no column, a column that is no number, a row outside the sheet, an
  // unknown escape, and a backslash with nothing after it.
  for (const char* tag : {"<celltext 3 4", "<celltext 3>x", "<celltext 3 x>y", "<celltext 500 4>y", "<celltext 3 4>a\\q",
                          "<celltext 3 4>a\\"}) {
    const QString file = path(QStringLiteral("bad.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(":\t\t\t\t\r\n\t\t\tA\t\r\n\t\t\t1\t\r\n") + tag + "\r\n");
    f.close();
    Workbook b;
    b.startup();
    // The file holds "1" for this same cell in a well-formed cell line. Finding "kept" afterwards
    // shows that nothing is taken over from a file whose later tag line is refused.
    b.sheet.setcell(3, 4, QStringLiteral("kept"));
    scripted().clear();
    EXPECT_FALSE(open(b, file)) << tag;
    EXPECT_EQ(b.sheet.cell(3, 4), "kept") << tag;
    EXPECT_EQ(scripted().messageTexts().size(), 1) << tag;
  }
}

TEST_F(DataFiles, SheetWithoutDataOpensAgain)
{
  Workbook a;
  a.startup();
  a.landmarkpolygons = {{1, 2}};
  const QString file = path(QStringLiteral("empty.dat"));
  ASSERT_EQ(writeQarn(a, file, {}), 0);
  // With no data the cell part shrinks to the corner mark, and only the tag line follows. Reading
  // it gives the size and column names of an empty sheet, 40 rows by 30 columns.
  EXPECT_EQ(content(file), QByteArray(":\t\r\n<polygon 1 2 >\r\n"));
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, file));
  EXPECT_EQ(b.sheet.rowcount(), 40);
  EXPECT_EQ(b.sheet.colcount(), 30);
  EXPECT_EQ(b.sheet.cell(2, 4), "A");
  EXPECT_EQ(b.landmarkpolygons, a.landmarkpolygons);
}

TEST_F(DataFiles, RowCountFollowsTheCellLines)
{
  // The counts lie on both sides of the empty sheet's 40 rows. Row 0 is not in the file, so 39
  // lines just fill rows 1 to 39, and 60 lines need 61 rows.
  for (int lines : {1, 10, 39, 60, 150}) {
    QByteArray text = ":\t-\t\r\n";
    for (int k = 2; k <= lines; ++k) text += "Black\tDot\tr\t" + QByteArray::number(k) + "\t\r\n";
    Workbook b;
    b.startup();
    ASSERT_TRUE(open(b, put(QStringLiteral("n.dat"), text)));
    EXPECT_EQ(b.sheet.rowcount(), std::max(lines + 1, 40)) << lines;
    // Rows without a cell line keep the empty sheet's attributes; rows beyond it get them.
    const int last = b.sheet.rowcount() - 1;
    EXPECT_EQ(b.sheet.cell(last, 1), "Black");
    EXPECT_EQ(b.sheet.cell(last, 2), "Dot");
    // From 39 lines on, the last row comes from the file and is named "r". With fewer lines it is
    // row 39 of the empty sheet, whose name is its row number less 2, so "37".
    EXPECT_EQ(b.sheet.cell(last, 3), lines >= 39 ? QStringLiteral("r") : QString::number(last - 2));
  }
}

TEST_F(DataFiles, CellLinesNarrowerOrWiderThanTheSheet)
{
  // Row 2 stops after column 4, row 3 has an empty field in column 5, and row 4 carries 28 values
  // from column 4 on. Value n therefore lands in column n + 3, and 28 in column 31, which makes 32
  // columns.
  const QByteArray text = ":\t\t\t-\t\r\n\t\t\tx\r\nRed\tStar\tone\t1\t\t3\r\n"
                          "Blue\t\t\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t25\t26\t27\t28\t\r\n";
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, put(QStringLiteral("w.txt"), text)));
  const DataSheet& s = b.sheet;
  EXPECT_EQ(s.cell(2, 4), "x");
  EXPECT_EQ(s.cell(2, 5), "B");   // a missing field keeps the empty sheet's value
  EXPECT_EQ(s.cell(3, 5), "");
  EXPECT_EQ(s.cell(3, 6), "3");
  EXPECT_EQ(s.cell(4, 2), "Dot");
  // Empty attribute fields are filled in: the symbol becomes "Dot" and the row name becomes the
  // row number less 2, here 4 - 2.
  EXPECT_EQ(s.cell(4, 3), "2");
  EXPECT_EQ(s.colcount(), 32);
  EXPECT_EQ(s.cell(4, 31), "28");
  EXPECT_EQ(s.cell(0, 31), "");
  // The corner line ends long before this column, so its type comes from the default given to
  // columns the sheet grows by.
  EXPECT_EQ(s.cell(1, 31), "-");
}

TEST_F(DataFiles, StateAFileDoesNotMentionStays)
{
  Workbook b;
  b.startup();
  b.landmarkpolygons = {{9, 8}};
  b.symbitmapnames[1] = QStringLiteral("kept.png");
  b.stratchart.panels.resize(3);
  b.sheet.setdecimals(3);
  // The second file is opened into the same workbook, so its tags meet the values kept here: a
  // polygon list, a picture name and three panels.
  ASSERT_TRUE(open(b, put(QStringLiteral("plain.dat"), ":\t\r\n")));
  EXPECT_EQ(b.landmarkpolygons, (std::vector<std::vector<int>>{{9, 8}}));
  EXPECT_EQ(b.symbitmapnames[1], "kept.png");
  EXPECT_EQ(b.stratchart.panels.size(), 3u);
  EXPECT_EQ(b.sheet.decimals(), -1);   // but the decimals become "-"

  // Polygon lines replace the links; a chart line replaces the panels; a picture that does not
  // load clears its name.
  ASSERT_TRUE(open(b, put(QStringLiteral("tags.dat"),
                          ":\t\r\n<polygon 1 2 3 >\r\n<polygon 4 >\r\n<image 1>nowhere.png\r\n"
                          "<stratchart 300 0 0 0 \"F\" 9 11 >\r\n<stratpanel 90 \"t\" 0 1 2 3 0 0 100  >\r\n"
                          "<unknown tag>\r\n")));
  EXPECT_EQ(b.landmarkpolygons, (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
  EXPECT_EQ(b.symbitmapnames[1], "");
  EXPECT_EQ(b.stratchart.chartheight, 300);
  ASSERT_EQ(b.stratchart.panels.size(), 1u);
  EXPECT_EQ(b.stratchart.panels[0].width, "90");
  // Neither the picture that is not found nor the unknown tag gives a message; the file still
  // counts as read.
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(DataFiles, OlderFormat)
{
  // The fields are split at TABs and at blanks, and the two blanks before "Plain" separate only
  // once. A code is an underscore, digits and one more character, which is dropped: "_4xSpecies"
  // gives the type "String" and the name "Species", and "_12xSample" gives a colour, a symbol and
  // the name "Sample".
  const QByteArray text = ".\t_4xSpecies _7yOther  Plain\r\n"
                          "_12xSample 1 .5 \"a b\" c\r\n"
                          "_3xAB\t2\t3\r\n"
                          "\"quoted name\"\t.\t_x\r\n";
  {
    const QByteArray bytes = text;
    Workbook b;
    b.startup();
    OpenedFile opened;
    ASSERT_TRUE(open(b, put(QStringLiteral("old.txt"), bytes), &opened));
    EXPECT_FALSE(opened.ownformat);
    const DataSheet& s = b.sheet;
    // The first line holds the column names and becomes row 2; the three others become rows 3 to
    // 5. Unlike the own format, the sheet is not filled up to 40 rows.
    EXPECT_EQ(s.rowcount(), 6);
    EXPECT_EQ(s.cell(1, 4), "String");
    EXPECT_EQ(s.cell(2, 4), "Species");
    EXPECT_EQ(s.cell(1, 5), "-");
    EXPECT_EQ(s.cell(2, 5), "Other");
    EXPECT_EQ(s.cell(2, 6), "Plain");
    EXPECT_EQ(s.cell(3, 1), "Yellow");
    EXPECT_EQ(s.cell(3, 2), "Fill triang");
    EXPECT_EQ(s.cell(3, 3), "Sample");
    EXPECT_EQ(s.cell(3, 4), "1");
    // The field is ".5" in the file: a leading dot makes the cell empty.
    EXPECT_EQ(s.cell(3, 5), "");
    EXPECT_EQ(s.cell(3, 6), "a b");   // only a TAB ends a quoted field
    EXPECT_EQ(s.cell(3, 7), "");
    EXPECT_EQ(s.cell(4, 1), "Green");
    EXPECT_EQ(s.cell(4, 2), "X");
    EXPECT_EQ(s.cell(4, 3), "AB");
    EXPECT_EQ(s.cell(4, 5), "3");
    EXPECT_EQ(s.cell(5, 3), "quoted name");
    EXPECT_EQ(s.cell(5, 4), "");
    EXPECT_EQ(s.cell(5, 5), "_x");   // a code only in the first field
  }
}

TEST_F(DataFiles, OlderFormatCutsNamesByCharacters)
{
  // Codes followed by multi-byte characters: the names start after the whole character, and
  // saving and opening again keeps every character.
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, QStringLiteral(QARN_FIXTURES "/fileformats/oldsplit.txt")));
  const QString file = path(QStringLiteral("again.dat"));
  // Saving writes the own format, so the second opening goes through the other reader. The checks
  // below run on both workbooks and cover both readers.
  ASSERT_EQ(writeQarn(b, file, {}), 0);
  Workbook c;
  c.startup();
  ASSERT_TRUE(open(c, file));
  for (const DataSheet* s : {&b.sheet, &c.sheet}) {
    EXPECT_EQ(s->cell(1, 4), "String");
    EXPECT_EQ(s->cell(2, 4), "Species");
    EXPECT_EQ(s->cell(1, 5), "Ordinal");
    EXPECT_EQ(s->cell(2, 5), "Gr\u00f6\u00dfe");
    EXPECT_EQ(s->cell(2, 6), "Plain");
    EXPECT_EQ(s->cell(3, 2), "X");
    EXPECT_EQ(s->cell(3, 3), "Z\u00fcrich");
    EXPECT_EQ(s->cell(3, 5), "\u00e0");
    EXPECT_EQ(s->cell(4, 1), "Yellow");
    EXPECT_EQ(s->cell(4, 3), "K\u00f6ln");
    EXPECT_EQ(s->cell(4, 5), "\u00c5");
  }
  EXPECT_TRUE(scripted().messages.empty());

  // A name keeps at most 256 characters, however many bytes they take.
  LoadedData data = startload(b);
  QString error;
  const QString longname = QString(300, QChar(0x00f6));
  ASSERT_EQ(readoldqarnfile(data, ".\t_1x" + longname.toUtf8() + "\r\n", error), 0);
  // The limit counts characters of the name after its code. 256 of these characters take 512 bytes
  // in UTF-8, so a cut after 256 bytes would leave only 128 of them.
  EXPECT_EQ(data.grid.cell(2, 4), longname.left(256).toStdString());
}

TEST_F(DataFiles, OlderFormatWithByteOrderMarks)
{
  // The older reader takes the marks once the file is offered to it.
  const QString text = QStringLiteral(".\tA\r\n_1xn\t\u00e9\r\n");
  // These encoders write no byte order mark unless asked to, so the marks are put in front by hand
  // below. The last variant has no mark and holds the accented letter as a single byte.
  QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
  const QByteArray variants[] = {"\xEF\xBB\xBF" + text.toUtf8(), "\xFF\xFE" + QByteArray(le(text)),
                                 "\xFE\xFF" + QByteArray(be(text)), text.toLatin1()};
  for (const QByteArray& bytes : variants) {
    Workbook b;
    b.startup();
    LoadedData data = startload(b);
    QString error;
    ASSERT_EQ(readoldqarnfile(data, bytes, error), 0);
    EXPECT_EQ(data.grid.cell(2, 4), "A");
    EXPECT_EQ(data.grid.cell(3, 2), "Plus");
    EXPECT_EQ(data.grid.cell(3, 3), "n");
    EXPECT_EQ(data.grid.cell(3, 4), "\u00e9");
    EXPECT_TRUE(data.notes.isEmpty());
  }
  // Marked as UTF-8 but for a line from an 8-bit file: that line is read as Windows-1252 and named.
  Workbook b;
  b.startup();
  LoadedData data = startload(b);
  QString error;
  ASSERT_EQ(readoldqarnfile(data, "\xEF\xBB\xBF.\tM\xC3\xBCller\r\n_1xn\t\xE9\r\n", error), 0);
  EXPECT_EQ(data.grid.cell(2, 4), "M\u00fcller");
  EXPECT_EQ(data.grid.cell(3, 4), "\u00e9");
  EXPECT_EQ(data.notes, QStringList{"Line 2 is not UTF-8 like the rest of the file and is read as Windows-1252."});
}

TEST_F(DataFiles, MalformedFilesAreRefusedAndChangeNothing)
{
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The UTF-16 cases give their length because they contain zero bytes, at which a plain literal
  // would end. The first has a surrogate followed by an ordinary "A"; the second has 7 bytes, so
  // its last character is cut in half. In the ragged files, 15000 lines by 15000 fields would ask
  // for 225 million cells.
  const Case cases[] = {
      {"decimals not a number", ":\t\r\n<decimals>x\r\n"},
      {"decimals out of range", ":\t\r\n<decimals>9\r\n"},
      {"image number 9", ":\t\r\n<image 9>p.png\r\n"},
      {"image number missing", ":\t\r\n<image\r\n"},
      {"width not a number", ":\t\r\n<colwidths 80 abc >\r\n"},
      {"no closing mark", ":\t\r\n<colwidths 80 90>\r\n"},
      {"polygon cut short", ":\t\r\n<polygon 1 2\r\n"},
      {"chart height not a number", ":\t\r\n<stratchart tall 0 0 0 \"F\" 9 11 >\r\n"},
      {"open quote", ":\t\r\n<stratchart 375 0 0 0 \"F 9 11 >\r\n"},
      {"panel index not a number", ":\t\r\n<stratpanel 100 \"t\" x 0 0 0 0 0 100  >\r\n"},
      {"older type code", ".\t_x\r\n"},
      {"older symbol code", ".\tA\r\n_ab\t1\r\n"},
      {"older format, not UTF-8 after its mark", "\xEF\xBB\xBF.\tA\xFF\r\n"},
      {"older format, lone UTF-16 surrogate", QByteArray("\xFF\xFE.\0\t\0\x00\xD8" "A\0", 10)},
      {"older format, UTF-16 cut in a character", QByteArray("\xFE\xFF\0.\0\t\0", 7)},
      {"empty file", ""},
      {"unknown content", "hello\tworld\r\n"},
      // One long line among 15000 short ones: a sheet of their product of cells, from 60 kB.
      {"ragged lines", ":" + QByteArray(15000, '\t') + "\r\n" + QByteArray("x\r\n").repeated(15000)},
      {"older format, ragged lines", ".\t" + QByteArray("a ").repeated(15000) + "\r\n" + QByteArray("x\r\n").repeated(15000)},
  };
  for (const Case& c : cases) {
    Workbook b;
    b.startup();
    // The workbook gets a recognisable value in each place that opening a file would replace, so
    // that a partly applied file shows up whichever part it touched.
    b.sheet.setcell(3, 4, QStringLiteral("42"));
    b.undostore.undosave(false);
    b.landmarkpolygons = {{5}};
    b.sheet.setcaption(QStringLiteral("before.dat"));
    b.PathName = QStringLiteral("/x/before.dat");
    // Grid and undo count are taken after the preparations and before opening; taken earlier they
    // would report the test's own changes.
    const SheetGrid before = b.sheet.grid();
    const std::size_t states = b.undostore.undostatelist.size();
    scripted().clear();
    OpenedFile o;
    EXPECT_FALSE(open(b, put(QStringLiteral("bad.dat"), c.bytes), &o)) << c.name;
    // A file that no reader takes goes to the text import without a word.
    EXPECT_EQ(scripted().messages.size(), o.textimport ? 0u : 1u) << c.name;
    expectsamecells(b.sheet.grid(), before);
    EXPECT_TRUE(b.sheet.dirtyflag) << c.name;
    EXPECT_TRUE(b.undostore.doundo) << c.name;
    EXPECT_EQ(b.undostore.undostatelist.size(), states) << c.name;
    EXPECT_EQ(b.landmarkpolygons, (std::vector<std::vector<int>>{{5}})) << c.name;
    EXPECT_EQ(b.sheet.caption(), "before.dat") << c.name;
    EXPECT_EQ(b.PathName, "/x/before.dat") << c.name;
  }
}

TEST_F(DataFiles, ScrambledFilesReadOrGiveOneMessage)
{
  // Pieces of both formats shuffled together: every file is read, refused with one message or left to
  // the text import.
  const char* const pieces[] = {":", ".", "\t", "\r\n", "\n", "\r", " ", "\"", "\"\"", "<", ">", "<image ", "<decimals>",
                                "<colwidths ", "<stratchart ", "<stratpanel ", "<polygon ", "_", "_1", "_12x", "9", "-1",
                                "1,5", "x", "\xff", "\xc3", "Group", "Red"};
  // A fixed start value gives the same 120 files on each run, so a failure can be repeated. The
  // unsigned arithmetic wraps around by definition.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after few steps, so they are dropped before the
    // value is used with a remainder.
    return state >> 8;
  };
  for (int file = 0; file < 120; ++file) {
    // Even files start like the older format and odd ones like the own format, so that both
    // readers get their share; up to 59 pieces follow.
    QByteArray bytes = file % 2 ? ":" : ".";
    const int n = static_cast<int>(next() % 60);
    for (int k = 0; k < n; ++k) bytes += pieces[next() % std::size(pieces)];
    Workbook b;
    b.startup();
    scripted().clear();
    OpenedFile o;
    const bool read = open(b, put(QStringLiteral("scrambled.dat"), bytes), &o);
    // A file without the corner mark of either format goes to the text import without a word.
    EXPECT_EQ(scripted().messages.size(), read || o.textimport ? 0u : 1u) << bytes.toStdString();
    // The raw bytes are put to both format checks again: the text import may be chosen only when
    // neither takes the file.
    EXPECT_EQ(o.textimport, !isqarnfile(bytes) && !isoldqarnfile(bytes)) << bytes.toStdString();
    EXPECT_TRUE(b.undostore.doundo);
  }
}

TEST_F(DataFiles, FilesThatCannotBeOpened)
{
  // One path does not exist and the other is a folder, which exists but cannot be read as a file.
  // Both give the same message.
  for (const QString& name : {path(QStringLiteral("missing.dat")), dir.path()}) {
    Workbook b;
    b.startup();
    scripted().clear();
    EXPECT_FALSE(open(b, name));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Could not open file")});
  }
}

TEST_F(DataFiles, SavedAreaKeepsAttributesBeyondTheLastDataCell)
{
  Workbook a;
  a.startup();
  DataSheet& s = a.sheet;
  // Larger than anything set below, so the saved area has to be found from the cells and not from
  // the sheet's size. The only data cell is (3, 4); what lies beyond it are attributes and names.
  s.setsize(120, 40);
  fixgrid(s);
  s.setcell(3, 4, QStringLiteral("1"));
  s.setcell(1, 12, QStringLiteral("Group"));
  s.setcell(2, 10, QStringLiteral("late name"));
  // An empty sheet has default column names, so an emptied name must come back empty and not as
  // the default.
  s.setcell(2, 20, QString());   // a name emptied
  s.setcell(2, 35, QStringLiteral("far"));
  // Names the program gives by number (an import's, a grown sheet's) are no names set.
  s.setcell(2, 37, QStringLiteral("34"));
  s.setcell(2, 38, QStringLiteral("38"));
  s.setcell(50, 1, QStringLiteral("Red"));
  s.setcell(70, 2, QStringLiteral("Star"));
  s.setcell(110, 3, QStringLiteral("last row"));
  const QString file = path(QStringLiteral("area.dat"));
  ASSERT_EQ(writeQarn(a, file, {}), 0);
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, file));
  EXPECT_EQ(b.sheet.rowcount(), 111);
  EXPECT_EQ(b.sheet.colcount(), 36);
  for (int r = 1; r <= 110; ++r)
    for (int c = 1; c <= 35; ++c) ASSERT_EQ(b.sheet.cell(r, c), a.sheet.cell(r, c)) << r << "," << c;

  // The empty sheet still writes just its mark.
  Workbook e;
  e.startup();
  EXPECT_EQ(qarntext(e, {}), ":\t\r\n");
}

TEST_F(DataFiles, PicturesOnlyFromLocalFilesBesideTheDataFile)
{
  QImage img(3, 2, QImage::Format_ARGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pics")));
  ASSERT_TRUE(img.save(path(QStringLiteral("pics/p.png"))));
  const QString absolute = path(QStringLiteral("pics/p.png"));
  struct Case {
    QString name;
    bool loads;
  };
  const Case cases[] = {
      {QStringLiteral("pics/p.png"), true},   // relative to the data file, not the working folder
      {absolute, true},
      {"/" + absolute, false},                // two slashes: a network name
      {QStringLiteral("\\\\server\\share\\p.png"), false},
      {QStringLiteral("http://example.invalid/p.png"), false},
      {"file://" + absolute, false},
      {QStringLiteral("pics"), false},        // a folder
  };
  for (const Case& c : cases) {
    Workbook b;
    b.startup();
    const QString file = put(QStringLiteral("pic.dat"), ":\t\r\n<image 2>" + c.name.toUtf8() + "\r\n");
    // A picture that is refused or missing does not stop the file from opening; it leaves an empty
    // bitmap and clears the name, without a message.
    ASSERT_TRUE(open(b, file)) << c.name.toStdString();
    EXPECT_EQ((*b.symbitmaps)[2].size(), c.loads ? QSize(3, 2) : QSize(0, 0)) << c.name.toStdString();
    // The name stays as the file spells it, so a relative path is still relative when the workbook
    // is saved again.
    EXPECT_EQ(b.symbitmapnames[2], c.loads ? c.name : QString()) << c.name.toStdString();
  }
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(DataFiles, WideFileReadsAtOnce)
{
  // 160,000 columns in two cell lines; the sheet grows once to the file's width.
  const int cols = 160000;
  // Three fields come before the data in both lines, so value c lands in column c + 4. The last
  // one is in column 160003, which makes cols + 4 columns with column 0.
  QByteArray types = ":\t\t\t", values = "Black\tDot\tr\t";
  types.reserve(cols * 2 + 8);
  values.reserve(cols * 2 + 16);
  for (int c = 0; c < cols; ++c) {
    types += c % 2 ? "\t" : "-\t";
    values += QByteArray::number(c % 10) + '\t';
  }
  Workbook b;
  b.startup();
  ASSERT_TRUE(open(b, put(QStringLiteral("wide.dat"), types + "\r\n\t\r\n" + values + "\r\n")));
  EXPECT_EQ(b.sheet.colcount(), cols + 4);
  EXPECT_EQ(b.sheet.cell(3, 4), "0");
  EXPECT_EQ(b.sheet.cell(3, cols + 3), QString::number((cols - 1) % 10));
  EXPECT_EQ(b.sheet.cell(2, 5), "B") << "an empty field keeps the reset value";
  // Column cols + 2 belongs to c = cols - 2, which is even, and even fields were written as "-".
  EXPECT_EQ(b.sheet.cell(1, cols + 2), "-");
  // The name line is short, so a column added by growing stays unnamed, whereas column 5 of the
  // empty sheet keeps its "B".
  EXPECT_EQ(b.sheet.cell(2, cols + 3), "");
}

TEST_F(DataFiles, FailedWriteKeepsTheOldFileAndTheDirtyFlag)
{
  Workbook a;
  a.startup();
  a.sheet.setcell(3, 4, QStringLiteral("1"));
  a.sheet.dirtyflag = true;
  EXPECT_EQ(writeQarn(a, path(QStringLiteral("no/such/folder/x.dat")), {}), 1);
  EXPECT_EQ(scripted().messages.size(), 1u);
  EXPECT_TRUE(a.sheet.dirtyflag);
}

TEST_F(DataFiles, FailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
  Workbook a;
  a.startup();
  // 97 rows of nine characters come to well over 200 bytes, which the second half of the test
  // needs to run into its size limit.
  for (int r = 3; r < 100; ++r) a.sheet.setcell(r, 4, QStringLiteral("new value"));
  a.sheet.dirtyflag = true;
  const QByteArray old("old bytes");
  const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

  // A folder that takes no new file, holding a file anyone may write: no temporary file can be
  // made beside it, and the file itself is not written instead. The write runs as an ordinary
  // user (a thread's file-system identity), so that it fails for root too. Off the user
  // interface's thread its message comes as a library message.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  const QString file = put(QStringLiteral("locked/x.dat"), old);
  // The scratch folder and the file are opened to everyone, so that the missing write permission
  // on the inner folder is the only thing in the way of the other user.
  QFile::setPermissions(dir.path(), open);
  QFile::setPermissions(file, open);
  QFile::setPermissions(path(QStringLiteral("locked")), open & ~(QFileDevice::WriteOwner | QFileDevice::WriteOther));
  int result = -1;
  std::vector<std::string> said;
  // Joined before the results are read, so the thread has finished writing to result and said by
  // then.
  std::thread([&] {
    // The changed identity holds for this thread only and ends with it, so the main thread keeps
    // its rights. Without root the call has no effect, and the write bit taken from the owner
    // still stops the write.
    setfsuid(65534);
    MessageCollector collector;
    result = writeQarn(a, file, {});
    // Copied out while the collector still exists; it goes away at the end of the lambda.
    said = collector.messages();
  }).join();
  // Given back before the checks, since deleting the file inside the folder needs write permission
  // on the folder.
  QFile::setPermissions(path(QStringLiteral("locked")), open);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(content(file), old);
  EXPECT_TRUE(scripted().messages.empty());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(said[0]).startsWith("Could not write x.dat: ")) << said[0];
  EXPECT_TRUE(a.sheet.dirtyflag);

  // A write that stops partway (here at the largest file allowed) gives the system's reason.
  scripted().clear();
  const QString file2 = put(QStringLiteral("y.dat"), old);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // By default this signal ends the process. Once it is ignored, a write past the limit fails with
  // EFBIG instead, so this has to come before the limit is set.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  // Starts as a copy so that the hard limit is unchanged: only the soft limit is lowered, and it
  // can be raised again without special rights.
  rlimit small = before;
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  result = writeQarn(a, file2, {});
  // Limit first, then handler: the other way round, a write in between could end the process. Both
  // come before the checks, whose own output could otherwise meet the limit.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(content(file2), old);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Could not write y.dat: " + qt_error_string(EFBIG)});
  // The listing does not go into subfolders, so x.dat in the inner folder is not in it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"y.dat"}) << "no temporary file is left";
}

TEST_F(DataFiles, FixgridRepairsAttributes)
{
  struct Case {
    int r, c;
    const char* in;
    const char* out;
  };
  // From row 3 on, column 1 is a colour, column 2 a symbol and column 3 a row name; unknown or
  // empty entries get "Black", "Dot" and the row number less 2. Row 1 holds column types, where
  // "group" does not count as "Group" and becomes "-". An empty column name in row 2 is left
  // alone.
  const Case cases[] = {
      {3, 1, "Blak", "Black"}, {4, 1, "", "Black"},      {5, 1, "Red", "Red"},        {6, 1, "#FF00FF00", "#FF00FF00"},
      {3, 2, "dot", "Dot"},    {4, 2, "Star", "Star"},   {5, 2, "", "Dot"},           {3, 3, "", "1"},
      {1, 4, "group", "-"},    {1, 5, "Group", "Group"}, {1, 6, "", "-"},             {2, 4, "", ""},
  };
  SheetGrid g(10, 8);
  for (const Case& c : cases) g.setcell(c.r, c.c, c.in);
  fixgrid(g);
  for (const Case& c : cases) EXPECT_EQ(g.cell(c.r, c.c), c.out) << c.r << "," << c.c;
}

TEST(Nextoken, Tokens)
{
  numberSettings().decimalSeparator = '.';
  const std::string line = "<tag 1,5 \"a b\"  x.y >";
  // Starts just behind "<tag", as a reader does once it has recognised the tag.
  std::size_t pos = 4;
  std::string t;
  std::vector<std::string> got;
  // The closing mark is returned again and again without moving on, so the loop needs its own
  // limit: three values and then ">" for the three calls left.
  for (int k = 0; k < 6 && nextoken(line, pos, t); ++k) got.push_back(t);
  EXPECT_EQ(got, (std::vector<std::string>{"1.5", "a b", "x.y", ">", ">", ">"}));
  pos = 0;
  // A token must be followed by something that ends it; one that runs to the end of the line is
  // refused. This is how a tag line cut short is noticed.
  EXPECT_FALSE(nextoken("abc", pos, t));
  pos = 0;
  EXPECT_FALSE(nextoken("\"abc", pos, t));
  pos = 0;
  EXPECT_FALSE(nextoken("   ", pos, t));
}

} // namespace
