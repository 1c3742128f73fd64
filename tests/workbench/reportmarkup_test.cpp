#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>

#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"
#include "workbench/reportdocument.h"
#include "workbench/reportmarkup.h"

namespace {

TEST(StripMarkup, TagsBreaksIndentsAndEntities)
{
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x<br>y", "x\r\ny"},
      {"<ind x=120>Mean", "\tMean"},
      {"<p align=center><font color=#FF0000>red</font></p>", "red\r\n"},
      // Entities give what the report view shows.
      {"a &LT; b &lt; c &gt; d &amp; e &quot;f&quot; &amp;lt;", "a < b < c > d & e \"f\" &lt;"},
      {"no tags", "no tags"},
      {"", ""},
      {"1 < 2 and more", "1 < 2 and more"}, // an unclosed "<" stays text
      {"x<sup>2</sup>", "x2"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripmarkup(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The copy breaks its lines wherever the report view does, and only there: each line of the view
// is a line of the copy with the same texts.
TEST(StripMarkup, BreaksLinesWhereTheViewDoes)
{
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x<BR>y", "x\r\ny"},
      {"x<br/>y<br />z", "x\r\ny\r\nz"},
      {"a</br>b", "a\r\nb"},
      {"<b>N</b>:<ind x=100>12<br><hr><i>p</i> (same)", "N:\t12\r\n\r\np (same)"},
      {"a<hr>b", "a\r\n\r\nb"},
      {"Title<p>first</p><P align=center>second</p>third", "Title\r\nfirst\r\nsecond\r\nthird"},
      {"<center>mid</center>after", "mid\r\nafter"},
      {"<p>one<br><p>two", "one\r\ntwo"},
      // A TAB or a line break in the text is a blank, in the view and in the copy.
      {"a\tb\nc\r\nd<ind x=100>e\rf", "a b c d\te f"},
  };
  for (const auto& c : cases) {
    const QString in = QString::fromUtf8(c.in);
    EXPECT_EQ(stripmarkup(in), QString::fromUtf8(c.out)) << c.in;
    QTextDocument doc;
    buildreportdocument(doc, in);
    const QStringList copied = stripmarkup(in).split(QStringLiteral("\r\n"));
    ASSERT_EQ(doc.blockCount(), copied.size()) << c.in;
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i)
      EXPECT_EQ(b.text().remove(QLatin1Char('\t')), QString(copied[i]).remove(QLatin1Char('\t'))) << c.in << ", line " << i;
  }
}

// Each text of a table keeps the column of its indent: a heading over a skipped column, a row
// that leaves a column empty and a row whose label sits right of the line's start all land where
// they stand on screen. A line of text without indents (a title) starts the next table, unless
// the two share a column.
TEST(StripMarkup, TextsKeepTheColumnsOfTheirIndents)
{
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"two samples: the second name stands over the second sample's labels",
       "<i><b>1</b></i><ind x=\"200\"><i><b>0</b></i><br><b>N:</b><ind x=\"100\">13<ind x=\"200\"><b>N:</b><ind x=\"310\">19",
       "1\t\t0\r\nN:\t13\tN:\t19"},
      {"a row that leaves the middle columns empty",
       "<ind x=100>SS<ind x=200>df<ind x=350>F<ind x=450>p<br>Between:<ind x=100>5<ind x=200>2<ind x=350>7<ind x=450>0.01<br>"
       "Total:<ind x=100>9<ind x=200>3<br>Perm. p:<ind x=450>0.02",
       "\tSS\tdf\tF\tp\r\nBetween:\t5\t2\t7\t0.01\r\nTotal:\t9\t3\r\nPerm. p:\t\t\t\t0.02"},
      {"a label indented less than the values",
       "Slope:<ind x=100>2<ind x=200>se:<ind x=300>0.1<br><ind x=50>t:<ind x=100>20<ind x=200>p:<ind x=300>0.001",
       "Slope:\t\t2\tse:\t0.1\r\n\tt:\t20\tp:\t0.001"},
      {"a blank line stays inside the table",
       "A<ind x=200>B<br><br>x:<ind x=100>1<ind x=200>y:<ind x=310>2",
       "A\t\tB\r\n\r\nx:\t1\ty:\t2"},
      {"a title starts a table of its own columns",
       "a:<ind x=100>1<ind x=250>b:<ind x=450>2<br>Title<br>c:<ind x=350>3<ind x=400>4",
       "a:\t1\tb:\t2\r\nTitle\r\nc:\t3\t4"},
      {"tables on both sides of a title that share a column are one table",
       "a:<ind x=100>1<ind x=250>b:<ind x=450>2<br>Title<br>c:<ind x=350>3<ind x=450>4",
       "a:\t1\tb:\t\t2\r\nTitle\r\nc:\t\t\t3\t4"},
      {"a shared column joins tables across one that shares none",
       "<ind x=100>SS<ind x=450>p<br>T1<br>x<ind x=200>1<ind x=300>2<br>T2<br>y<ind x=350>3<ind x=450>4",
       "\tSS\t\tp\r\nT1\r\nx\t1\t2\r\nT2\r\ny\t\t3\t4"},
      {"an indent left of the text before it still moves on by one",
       "<ind x=300>a<ind x=100>b<br><ind x=100>c", "\t\ta\tb\r\n\tc"},
      {"unreadable and repeated columns", "a<ind>b<ind x=zz>c<br>d<ind x=0>e", "a\tb\tc\r\nd\te"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripmarkup(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.name;
}

// Only the tags the report view knows are markup: any other "<" is text, on screen and in the
// copy; user texts written through markuptext come back as typed, whatever they hold.
TEST(StripMarkup, TextThatIsNotMarkupStaysText)
{
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Normal approximation inaccurate (N<6)</br><br><b>Given median:</b><ind x=120>0",
       "Normal approximation inaccurate (N<6)\r\n\r\nGiven median:\t0"},
      {"<b>a<b:</b><ind x=100>R&D<br>p<0.05", "a<b:\tR&D\r\np<0.05"},
      {"<x> <bold> <br <i>i</i> a<<b>b</b>", "<x> <bold> <br i a<b"},
      {"<IND x=100>1<Sup>2</SUP>", "\t12"},
      {"x <= 2 & y >= 3", "x <= 2 & y >= 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripmarkup(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

  // A line break or a TAB of a name is a blank: the name neither splits its row nor adds a column.
  const struct {
    const char* typed;
    const char* shown;
  } names[] = {{"a<b", "a<b"},   {"R&D", "R&D"}, {"<b>x</b>", "<b>x</b>"},   {"&lt;", "&lt;"},
               {"x<br>y", "x<br>y"}, {"a>b", "a>b"}, {"<ind x=5>", "<ind x=5>"}, {"&amp;", "&amp;"},
               {"plain", "plain"}, {"line\nbreak", "line break"}, {"tab\there", "tab here"},
               {"cr lf\r\nend\r", "cr lf end "}};
  for (const auto& n : names) {
    const QString name = QString::fromUtf8(n.typed), shown = QString::fromUtf8(n.shown);
    EXPECT_EQ(stripmarkup(QStringLiteral("<b>") + markuptext(name) + QStringLiteral(":</b><ind x=100>1<br>")),
              shown + QStringLiteral(":\t1\r\n"))
        << n.typed;
    EXPECT_EQ(stripmarkup(QString::fromStdString("<i>" + markuptext(std::string(n.typed)) + "</i>")), shown) << n.typed;
    EXPECT_EQ(onelinetext(name), shown) << n.typed;
  }
}

using Block = std::vector<QStringList>;

QString blocktext(const Block& b, bool lastbreak = true)
{
  const int cols = b.empty() ? 0 : static_cast<int>(b[0].size());
  return gridtotext(static_cast<int>(b.size()), cols, [&](int r, int c) { return b[static_cast<std::size_t>(r)][c]; }, lastbreak);
}

// Cells as spreadsheets write and read them: plain cells as they are, a cell with a TAB, a line
// break or a quote in quotes with its quotes doubled; read back, every block is the one written.
TEST(GridToText, WritesAndReadsCellsAsSpreadsheetsDo)
{
  const struct {
    const char* name;
    Block cells;
    const char* text;
  } cases[] = {
      {"plain cells", {{"a", "b", "c"}, {"d", "", "f"}}, "a\tb\tc\r\nd\t\tf\r\n"},
      {"a line break", {{"id", "x\ny"}, {"2", "z"}}, "id\t\"x\ny\"\r\n2\tz\r\n"},
      {"a TAB", {{"x\ty", "1"}}, "\"x\ty\"\t1\r\n"},
      {"quotes", {{"say \"hi\"", "5'11\"", "\""}}, "\"say \"\"hi\"\"\"\t\"5'11\"\"\"\t\"\"\"\"\r\n"},
      {"all at once", {{"\"a\"\tb\nc", ""}, {"", "<b>grp</b>"}}, "\"\"\"a\"\"\tb\nc\"\t\r\n\t<b>grp</b>\r\n"},
      {"an empty last row", {{"a"}, {""}}, "a\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = blocktext(c.cells);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_EQ(texttogrid(text), c.cells);
    // Without the last line break (the sheet's Copy) it reads the same.
    EXPECT_EQ(texttogrid(blocktext(c.cells, false)), c.cells);
  }
  EXPECT_EQ(blocktext({}), QString());
  // An empty last row of one column, and one empty cell, stay in the text without its last break.
  EXPECT_EQ(blocktext({{"a"}, {""}}, false), QStringLiteral("a\r\n\"\""));
  EXPECT_EQ(blocktext({{""}}, false), QStringLiteral("\"\""));
  EXPECT_EQ(clipboardfield(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// Text from elsewhere: a spreadsheet's own copy lands as the cells it stands for, quotes
// removed; a quote that nothing closes and quotes inside a field are text.
TEST(GridToText, ReadsTextFromSpreadsheetsAndElsewhere)
{
  const struct {
    const char* text;
    Block cells;
  } cases[] = {
      {"\"a line\"\t\"x\ny\"\r\n3\t4\r\n", {{"a line", "x\ny"}, {"3", "4"}}},
      {"\"x\r\ny\"\n\"\"", {{"x\ny"}, {""}}},     // a line break in a cell is LF
      {"\"a\r\nb\"\t\"c\rd\"\r\n", {{"a\nb", "c\nd"}}},
      {"\"\tx\"\t\"\ny\"\t\"\t\"", {{"\tx", "\ny", "\t"}}},   // cells that begin with a separator
      {"1\t2\r\n3\r\n5\n6\r7\r\n", {{"1", "2"}, {"3"}, {"5"}, {"6"}, {"7"}}},
      {"a\t\tb\t", {{"a", "", "b", ""}}},
      {"x\n\n", {{"x"}, {""}}},
      {"\"unclosed\tb\nc\td", {{"\"unclosed", "b"}, {"c", "d"}}},
      {"a\t\"", {{"a", "\""}}},     // a ditto mark that nothing closes
      {"5'11\"\t\"say \"hi\" now\"\tx", {{"5'11\"", "\"say \"hi\" now\"", "x"}}},
      {"\"a\"b\tc", {{"\"a\"b", "c"}}},
      {"\"\"\"\"\t\"\"", {{"\"", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(texttogrid(QString::fromUtf8(c.text)), c.cells) << c.text;
  EXPECT_TRUE(texttogrid(QString()).empty());
}

// Any block copied and pasted back is the same block: generated blocks of cells with separators,
// quotes, blanks and non-ASCII letters anywhere in them, and empty cells at the ends of rows and
// columns, through the sheet's Copy (no last line break; a large one's bytes alike) and a result
// grid's (CR LF after each row). Only rows that hold a line break in a cell are announced, each once.
TEST(GridToText, CopyThenPasteGivesBackEveryBlock)
{
  const char* const pool[] = {"", "", "", "1", "-2.5e-3", "x y", " lead", "trail ", "\t", "\tx", "x\t", "\n",
                              "\nx", "x\n", "a\nb\nc", "\"", "\"q\"", "5'11\"", "say \"hi\"", "\"\t\"", "\"\"",
                              "M\u00fcller, q", "\u65e5\u672c", "\u00e9\t\u00fc", "\t\n\"", " ", "\ufeffabc"};
  std::uint32_t state = 20261214;
  const auto next = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const int rows = 1 + static_cast<int>(next(6)), cols = 1 + static_cast<int>(next(5));
    Block b(static_cast<std::size_t>(rows));
    std::size_t multiline = 0;
    for (QStringList& row : b) {
      for (int c = 0; c < cols; ++c) row << QString::fromUtf8(pool[next(std::size(pool))]);
      if (trial % 3 == 0) row.back().clear();   // empty cells at the end of every row
      multiline += std::any_of(row.begin(), row.end(), [](const QString& t) { return t.contains(QLatin1Char('\n')); });
    }
    if (trial % 4 == 1) {   // an empty last row
      if (b.back().join(QString()).contains(QLatin1Char('\n'))) --multiline;
      for (QString& t : b.back()) t.clear();
    }
    for (const bool lastbreak : {false, true}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << (lastbreak ? ", result grid" : ", sheet"));
      const QString text = blocktext(b, lastbreak);
      ASSERT_FALSE(text.isEmpty());
      // The large Copy's bytes are the same text.
      QByteArray utf8;
      const QByteArray bytes = gridtoutf8(
          rows, cols,
          [&](int r, int c) {
            utf8 = b[static_cast<std::size_t>(r)][c].toUtf8();
            return std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
          },
          lastbreak);
      EXPECT_EQ(bytes, text.toUtf8());
      PastedLines lines;
      ASSERT_EQ(texttogrid(text, &lines), b) << text.toStdString();
      EXPECT_EQ(lines.spanning, multiline);
      EXPECT_EQ(lines.lines, static_cast<std::size_t>(text.count(QLatin1Char('\n'))) + (lastbreak ? 0 : 1));
    }
    // A result grid's Copy: the grid as its cells are.
    CellGrid grid;
    grid.setSize(rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) grid.setCell(r, c, b[static_cast<std::size_t>(r)][c]);
    EXPECT_EQ(texttogrid(gridtotext(grid)), b) << "trial " << trial;
  }
}

// Rows joined by a text in quotes are named: rightly a cell written over lines, wrongly a quote
// left open that meets an inch mark further down.
TEST(GridToText, SaysWhichLinesBecameOneRow)
{
  PastedLines lines;
  const Block cells = texttogrid(QStringLiteral("\"abc\t1\r\nx\t12\"\r\ny\t3\r\n"), &lines);
  EXPECT_EQ(cells, (Block{{"abc\t1\nx\t12"}, {"y", "3"}}));
  EXPECT_EQ(pastedlinesnotice(lines, cells.size()),
            QStringLiteral("The clipboard's 3 lines are pasted as 2 rows: one text in quotes runs from line 1 to line 2."));
  const Block two = texttogrid(QStringLiteral("h\r\n\"a\nb\"\t\"c\n\nd\"\r\ne\r\n\"f\ng\"\r\n"), &lines);
  EXPECT_EQ(two, (Block{{"h"}, {"a\nb", "c\n\nd"}, {"e"}, {"f\ng"}}));
  EXPECT_EQ(pastedlinesnotice(lines, two.size()),
            QStringLiteral("The clipboard's 8 lines are pasted as 4 rows: texts in quotes run over several lines in 2 rows, the "
                           "first from line 2 to line 5."));
  const Block one = texttogrid(QStringLiteral("\"x\ny\""), &lines);
  EXPECT_EQ(pastedlinesnotice(lines, one.size()),
            QStringLiteral("The clipboard's 2 lines are pasted as one row: one text in quotes runs from line 1 to line 2."));
  texttogrid(QStringLiteral("a\tb\r\n\"c\"\t5'11\"\r\n"), &lines);
  EXPECT_EQ(lines.spanning, 0u);
  EXPECT_TRUE(pastedlinesnotice(lines, 2).isEmpty());
}

// The text of a large grid can be made in a task: it reports its progress and gives up on a stop.
TEST(GridToText, ReportsProgressAndStops)
{
  const auto cell = [](int r, int c) { return QString::number(r * 1000 + c); };
  std::vector<double> heard;
  const QString whole = gridtotext(300, 100, cell, true, [&](double f) {
    heard.push_back(f);
    return true;
  });
  EXPECT_EQ(whole, gridtotext(300, 100, cell));
  ASSERT_FALSE(heard.empty());
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  EXPECT_GT(heard.front(), 0);
  EXPECT_LE(heard.back(), 1);
  int asked = 0;
  EXPECT_TRUE(gridtotext(300, 100, cell, true, [&](double) { return ++asked < 2; }).isEmpty());
  EXPECT_EQ(asked, 2);
}

} // namespace
