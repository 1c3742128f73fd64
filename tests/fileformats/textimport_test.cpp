#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <functional>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/textimport.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/workbook.h"

namespace {

std::vector<std::string> split(const char* line, TextSeparator sep)
{
  std::vector<std::string_view> f;
  std::string unquoted;
  splitfields(line, sep, f, unquoted);
  return {f.begin(), f.end()};
}

using V = std::vector<std::string>;

TEST(TextImport, FieldsBySeparator)
{
  struct Case {
    const char* line;
    TextSeparator sep;
    V fields;
  } cases[] = {
    {"1,2,", TextSeparator::Comma, {"1", "2"}},
    {"1,,2", TextSeparator::Comma, {"1", "", "2"}},
    {" a ,b  ", TextSeparator::Comma, {" a", "b"}},   // leading blanks stay, trailing ones go
    {"a\tb\t", TextSeparator::Tab, {"a", "b"}},
    {"\t", TextSeparator::Tab, {""}},
    {"a,b\tc", TextSeparator::Tab, {"a,b", "c"}},
    {"   1.5 \t  2  ", TextSeparator::Whitespace, {"1.5", "2"}},
    {" \t ", TextSeparator::Whitespace, {}},
    {"", TextSeparator::Tab, {}},
    // Fields in double quotes lose them; a doubled quote is one, a separator inside stays.
    {"\"q, r\",2", TextSeparator::Comma, {"q, r", "2"}},
    {"\"\",\"Sepal.Length\",\"setosa\"", TextSeparator::Comma, {"", "Sepal.Length", "setosa"}},
    {"\"a \"\"b\"\" c\",\"\"\"\"", TextSeparator::Comma, {"a \"b\" c", "\""}},
    {"a, \"b\" \t,c", TextSeparator::Comma, {"a", "b", "c"}},
    {"\"x\ty\"\tz\t\"\"", TextSeparator::Tab, {"x\ty", "z", ""}},
    {"\"1\" 5.1  \"Iris setosa\"", TextSeparator::Whitespace, {"1", "5.1", "Iris setosa"}},
    // A quote that opens no quoted field stays as written.
    {"5\",6", TextSeparator::Comma, {"5\"", "6"}},
    {"\"open,7", TextSeparator::Comma, {"\"open", "7"}},
    {"\"a\"b,c", TextSeparator::Comma, {"\"a\"b", "c"}},
    {"\"a\"\"", TextSeparator::Tab, {"\"a\"\""}},
    {"\"a\"b c", TextSeparator::Whitespace, {"\"a\"b", "c"}},
    // A field in quotes goes on over line breaks, which it holds as LF; the line break after it
    // ends the record.
    {"\"one\ntwo\",3\nnext,4", TextSeparator::Comma, {"one\ntwo", "3"}},
    {"\"one\r\ntwo\"\t\"x\ry\"\t\"a\n\"\r\nnext", TextSeparator::Tab, {"one\ntwo", "x\ny", "a\n"}},
    {"\"S1\" \"two\nlines\" 12\n\"S2\"", TextSeparator::Whitespace, {"S1", "two\nlines", "12"}},
    {"1,2,\r\n3", TextSeparator::Comma, {"1", "2"}},
    // Between blanks, as R writes them, a backslash makes the quote after it text; elsewhere a
    // backslash is text.
    {"\"G. \\\"ruber\\\" white\" NA", TextSeparator::Whitespace, {"G. \"ruber\" white", "NA"}},
    {"\"C:\\\",x", TextSeparator::Comma, {"C:\\", "x"}},
    // A quote that nothing closes stays as written, and its line ends the record.
    {"a,\"open\nb,2\n", TextSeparator::Comma, {"a", "\"open"}},
    {"\"a\nb\"c,1\n", TextSeparator::Comma, {"\"a"}},
    // write.table's escapes whatever the separator, where the field closes only with them.
    {"\"say \\\"hi\\\" there\"\t2", TextSeparator::Tab, {"say \"hi\" there", "2"}},
    {"\"say \\\"hi\\\" there\",2", TextSeparator::Comma, {"say \"hi\" there", "2"}},
    {"\"a \\\" b\" 2", TextSeparator::Whitespace, {"a \" b", "2"}},
    // A record read alone takes its quotes by the rule: a quote at the start of a field opens a
    // text that runs to the quote that closes it, over separators and lines, however alone it
    // looks (a ditto mark where the whole table reads better so: see the import's tests). Inch
    // marks are text.
    {"a,\",3\nb,\",4\n", TextSeparator::Comma, {"a", ",3\nb,", "4"}},
    {"x,\",\",y", TextSeparator::Comma, {"x", ",", "y"}},   // on its own line a quote closes a text
    {"a\t\"\nb\t\"\n", TextSeparator::Tab, {"a", "\nb\t"}},
    {"a \" 5\nb \" 6\n", TextSeparator::Whitespace, {"a", " 5\nb ", "6"}},
    {"\" \" 5", TextSeparator::Whitespace, {" ", "5"}},
    {"\",a\",1", TextSeparator::Comma, {",a", "1"}},   // a text that starts with a separator
    {"\",8\nAl,5'11\",tall\n", TextSeparator::Comma, {",8\nAl,5'11", "tall"}},
    {"Al,5'11\",tall\nBo,6'2\",\n", TextSeparator::Comma, {"Al", "5'11\"", "tall"}},
    // Any quote followed by its separator closes a text, and a quote followed by other text ends
    // nothing: the record the rule cannot read is its line as written.
    {"a,\"open\nb,\",4\n", TextSeparator::Comma, {"a", "open\nb,", "4"}},
    {"\",a\n\",b\n", TextSeparator::Comma, {",a\n", "b"}},   // in the first column
    {"a\t\"\n\"\t2\n", TextSeparator::Tab, {"a", "\n", "2"}},
    {"a\t\"\n\"b\"\t2\n", TextSeparator::Tab, {"a", "\""}},
    {"\"x\"y,1\n", TextSeparator::Comma, {"\"x\"y", "1"}},
    {"a,\"x\ty\",1\n", TextSeparator::Comma, {"a", "x\ty", "1"}},
    {"a,\"open\nb,5'11\",7\n", TextSeparator::Comma, {"a", "open\nb,5'11", "7"}},
    // A quoted text that ends with a separator or starts with a line break, as R writes it.
    {"\"see also,\",2", TextSeparator::Comma, {"see also,", "2"}},
    {"\"see also;\";2", TextSeparator::Semicolon, {"see also;", "2"}},
    {"x\t\"tab\t\"\t2", TextSeparator::Tab, {"x", "tab\t", "2"}},
    {"1,\"\nafter a break\",2", TextSeparator::Comma, {"1", "\nafter a break", "2"}},
    // Semicolons end fields, commas stay in numbers; a separator with blanks after it ends a line.
    {"A;1.234,5;12,5%", TextSeparator::Semicolon, {"A", "1.234,5", "12,5%"}},
    {"a; b ;", TextSeparator::Semicolon, {"a", " b"}},
    {"0, 12.5, ", TextSeparator::Comma, {"0", " 12.5"}},
    // Between TABs cells keep their blanks, as the clipboard's do.
    {"x \t y\t  ", TextSeparator::Tab, {"x ", " y", "  "}},
    {"   ", TextSeparator::Tab, {"   "}},
    // Elsewhere a line of blanks holds no field.
    {" \t ", TextSeparator::Comma, {}},
    {"  ", TextSeparator::Semicolon, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.line, c.sep), c.fields) << c.line;
}

TextLines lines(const char* text) { return TextLines(QByteArray(text)); }

SheetGrid imported(const TextLines& l, const TextImportChoice& choice)
{
  SheetGrid g;
  QString error;
  EXPECT_TRUE(importtext(l, choice, g, error)) << error.toStdString();
  return g;
}

TEST(TextImport, NamesAndDataFillTheSheetFromTheNameRow)
{
  const SheetGrid g = imported(lines("\tx\ty\r\nr1\t1\t2\nr2\t3\t4\rr3\t5\r\nr4\t7\t8\t9\n"), {});
  EXPECT_EQ(g.rowcount(), 7);   // the lines from the name row on
  EXPECT_EQ(g.cell(2, 4), "x");
  EXPECT_EQ(g.cell(2, 5), "y");
  EXPECT_EQ(g.cell(2, 6), "3");   // unnamed columns are named by their number
  EXPECT_EQ(g.cell(3, 3), "r1");
  EXPECT_EQ(g.cell(5, 3), "r3");
  EXPECT_EQ(g.cell(5, 5), "");
  EXPECT_EQ(g.cell(6, 6), "9");
  EXPECT_EQ(g.cell(0, 0), "");
  EXPECT_EQ(g.cell(1, 4), "-");
}

// R writes its row names without a field for the corner above them, so its first line has one
// field fewer than the lines below: each name still goes over its own column.
TEST(TextImport, AFirstLineWithoutTheCornerFieldNamesItsOwnColumns)
{
  const char* r = "Sepal.Length\tSpecies\n1\t5.1\tsetosa\n\n2\t4.9\tsetosa\n";
  SheetGrid g = imported(lines(r), {});
  EXPECT_EQ(g.cell(2, 3), "");
  EXPECT_EQ(g.cell(2, 4), "Sepal.Length");
  EXPECT_EQ(g.cell(2, 5), "Species");
  EXPECT_EQ(g.cell(2, 6), "3");
  EXPECT_EQ(g.cell(3, 3), "1");
  EXPECT_EQ(g.cell(3, 5), "setosa");
  EXPECT_EQ(g.cell(4, 4), "4.9");   // the blank line is no row
  // With symbols before the names the one missing field is still the corner's.
  g = imported(lines("Dot\tx\nStar\tr1\t2\n"), {2, 2, TextSeparator::Tab});
  EXPECT_EQ(g.cell(2, 3), "Dot");
  EXPECT_EQ(g.cell(2, 4), "x");
  EXPECT_EQ(g.cell(3, 4), "2");

  // Nothing moves where the lines hold no row names or no line of names, or where the lines below
  // are not all one field longer.
  struct Case {
    const char* text;
    TextImportChoice choice;
    const char* at24;   // cell (2, 4)
    const char* at34;   // cell (3, 4)
  } cases[] = {
    {r, {4, 2, TextSeparator::Tab}, "Sepal.Length", "1"},
    {r, {3, 3, TextSeparator::Tab}, "1", "Species"},
    {"a\tb\nr\t1\t2\nr\t1\t2\t3\n", {}, "b", "1"},
    {"a\tb\nr\t1\t2\t3\n", {}, "b", "1"},
    {"\tb\nr\t1\n", {}, "b", "1"},
    {"\tb\t\nr\t1\t2\n", {}, "b", "1"},   // the corner is there, the last name is empty
    // A spreadsheet names the row names' column and ends the names with a comma when the last
    // column has none: the line is complete, nothing moves.
    {"Site,Temp,\r\nA,1,2\r\n", {3, 2, TextSeparator::Comma}, "Temp", "1"},
    {"Site\tTemp\t\nA\t1\t2\nB\t3\t\n", {}, "Temp", "1"},
    {"Site,Temp,\nA,1,2,\n", {3, 2, TextSeparator::Comma}, "Site", "1"},   // each line one longer
    // A separator that ends every line below adds no field there, and none on the line of names:
    // a logger's lines under names with or without one.
    {"site,temp\nA,1,\nB,2,\n", {3, 2, TextSeparator::Comma}, "temp", "1"},
    {"site,temp,\nA,1,\nB,2,\n", {3, 2, TextSeparator::Comma}, "temp", "1"},
    {"a,b\nr,1,2,\n", {3, 2, TextSeparator::Comma}, "a", "1"},
    // Where only some end with one, it ends an empty last field: R's layout with an empty value.
    {"a,b\nr,1,\ns,2,3\n", {3, 2, TextSeparator::Comma}, "a", "1"},
  };
  for (const Case& c : cases) {
    g = imported(lines(c.text), c.choice);
    EXPECT_EQ(g.cell(2, 4), c.at24) << c.text;
    EXPECT_EQ(g.cell(3, 4), c.at34) << c.text;
  }
}

TEST(TextImport, SheetSizeFollowsTheFile)
{
  std::string many;
  for (int i = 1; i <= 150; ++i) many += std::to_string(i * 10) + "\n";
  TextImportChoice data{4, 3, TextSeparator::Tab};
  SheetGrid g = imported(TextLines(QByteArray::fromStdString(many)), data);
  EXPECT_EQ(g.rowcount(), 153);
  EXPECT_EQ(g.cell(3, 3), "1");
  EXPECT_EQ(g.cell(152, 3), "150");
  EXPECT_EQ(g.cell(152, 4), "1500");
  EXPECT_EQ(g.cell(152, 1), "Black");

  // Five lines with names: rows 0 to 6.
  g = imported(lines("a\nb\nc\nd\ne\n"), {3, 2, TextSeparator::Tab});
  EXPECT_EQ(g.rowcount(), 7);
  std::string wide = "n";
  for (int k = 1; k <= 27; ++k) wide += "\t" + std::to_string(k);
  g = imported(TextLines(QByteArray::fromStdString(wide)), {3, 3, TextSeparator::Tab});
  ASSERT_EQ(g.colcount(), 31);
  EXPECT_EQ(g.cell(2, 30), "27");
  EXPECT_EQ(g.cell(1, 30), "-");
  EXPECT_EQ(g.cell(3, 30), "27");
}

// One long line among short ones keeps its fields where it stands; among 15000 it would make a
// sheet of their product of cells.
TEST(TextImport, RaggedLinesReadOrAreRefusedWhenTheSheetWouldBeTooLarge)
{
  QByteArray below = QByteArray("1\n").repeated(300);
  below.insert(2 * 200, "r" + QByteArray("\tx").repeated(40) + "\n");
  const SheetGrid h = imported(TextLines(below), {3, 3, TextSeparator::Tab});
  EXPECT_EQ(h.colcount(), 44);
  EXPECT_EQ(h.cell(203, 3), "r");
  EXPECT_EQ(h.cell(203, 43), "x");
  EXPECT_EQ(h.cell(202, 3), "1");
  EXPECT_EQ(h.cell(202, 4), "");
  EXPECT_EQ(h.cell(204, 43), "");
  EXPECT_EQ(h.cell(2, 43), "40");


  const QByteArray text = "n" + QByteArray("\t1").repeated(15000) + "\n" + QByteArray("1\n").repeated(15000);
  SheetGrid g(2, 2);
  g.setcell(1, 1, "kept");
  QString error;
  EXPECT_FALSE(importtext(TextLines(text), {}, g, error));
  EXPECT_EQ(error, "The file makes a sheet of 15003 rows and 15004 columns, more than this program can hold");
  EXPECT_EQ(g.cell(1, 1), "kept");
  // Its preview is the first rows and columns alone.
  const TextLines l(text);
  const TextImportChoice choice{3, 2, TextSeparator::Tab};
  const SheetGrid p = importpreview(l, choice, scantext(l.text(), choice.separator), 6);
  EXPECT_EQ(p.rowcount(), 8);
  EXPECT_EQ(p.colcount(), 30);
  EXPECT_EQ(p.cell(2, 29), "1");
  EXPECT_EQ(p.cell(7, 3), "1");
}

TEST(TextImport, AttributesAreRepaired)
{
  const SheetGrid g = imported(lines("\t\t\tGroup\tgroup\n\t\t\tsite\tx\nRed\tStar\tone\t1\tN\t2\nPlaid\tdot\t\t3\tS\t4\n"),
                                 {1, 1, TextSeparator::Tab});
  EXPECT_EQ(g.cell(1, 4), "Group");
  EXPECT_EQ(g.cell(1, 5), "-");   // types are case-sensitive
  EXPECT_EQ(g.cell(3, 1), "Red");
  EXPECT_EQ(g.cell(3, 2), "Star");
  EXPECT_EQ(g.cell(4, 1), "Black");
  EXPECT_EQ(g.cell(4, 2), "Dot");
  EXPECT_EQ(g.cell(4, 3), "2");
}

TEST(TextImport, EncodingsByMark)
{
  QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  const QByteArray utf16 = le(QStringLiteral("\u00e9t\u00e9,\u20ac\r\n"));
  TextLines l16(utf16);
  EXPECT_EQ(l16.text(), "\u00e9t\u00e9,\u20ac\r\n");
  TextLines l8(QByteArray("\xEF\xBB\xBF\xC3\xA9\n"));
  EXPECT_EQ(l8.text(), "\u00e9\n");
  TextLines l1252(QByteArray("\xE9\x80\n"));   // not UTF-8: Windows-1252
  EXPECT_EQ(l1252.text(), "\u00e9\u20ac\n");
}

struct Cell {
  int r, c;
  const char* text;
};

// A row of the sheet is a record: a field in quotes with line breaks keeps them, and the rows after
// it stay in place. A quote that nothing closes swallows nothing.
TEST(TextImport, AFieldInQuotesSpansLines)
{
  struct Case {
    const char* text;
    TextSeparator sep;
    int rows;
    std::vector<Cell> cells;
  } cases[] = {
    {",x,y\nr1,\"one\ntwo\",2\nr2,3,4\n", TextSeparator::Comma, 5,
     {{3, 4, "one\ntwo"}, {3, 5, "2"}, {4, 3, "r2"}, {4, 4, "3"}, {4, 5, "4"}}},
    {",x,y\r\nr1,\"one\r\ntwo\",2\r\nr2,3,4\r\n", TextSeparator::Comma, 5,
     {{3, 4, "one\ntwo"}, {3, 5, "2"}, {4, 3, "r2"}, {4, 4, "3"}, {4, 5, "4"}}},
    // An empty line inside the quotes is text; R's names one short still name their own columns.
    {"x\ty\nr1\t\"one\n\ntwo\"\t2\nr2\t3\t4", TextSeparator::Tab, 5,
     {{2, 4, "x"}, {2, 5, "y"}, {3, 4, "one\n\ntwo"}, {3, 5, "2"}, {4, 4, "3"}}},
    {"\"x\" \"y\"\n\"r1\" \"say \\\"hi\\\"\nbye\" 2\n\"r2\" 3 4\n", TextSeparator::Whitespace, 5,
     {{2, 4, "x"}, {3, 4, "say \"hi\"\nbye"}, {3, 5, "2"}, {4, 3, "r2"}, {4, 5, "4"}}},
    // Never closed, in the middle and at the very end of the file.
    {",x,y\nr1,\"open,2\nr2,3,4\n", TextSeparator::Comma, 5, {{3, 4, "\"open"}, {3, 5, "2"}, {4, 3, "r2"}, {4, 5, "4"}}},
    {",x\nr1,1\nr2,\"2\n", TextSeparator::Comma, 5, {{3, 4, "1"}, {4, 3, "r2"}, {4, 4, "\"2"}}},
    {",x\nr1,\"", TextSeparator::Comma, 4, {{3, 3, "r1"}, {3, 4, "\""}}},
  };
  for (const Case& c : cases) {
    const SheetGrid g = imported(lines(c.text), {3, 2, c.sep});
    EXPECT_EQ(g.rowcount(), c.rows) << c.text;
    for (const Cell& cell : c.cells) EXPECT_EQ(g.cell(cell.r, cell.c), cell.text) << c.text << " at " << cell.r << "," << cell.c;
  }

  // A quote opened on every line of a long file, ditto marks on every line: each line reads as
  // written.
  const SheetGrid g = imported(TextLines(QByteArray("\"open,1,\"\"x\n").repeated(20000)), {4, 3, TextSeparator::Comma});
  ASSERT_EQ(g.rowcount(), 20003);
  for (const int r : {3, 10000, 20002}) {
    EXPECT_EQ(g.cell(r, 4), "\"open");
    EXPECT_EQ(g.cell(r, 5), "1");
    EXPECT_EQ(g.cell(r, 6), "\"\"x");
  }
  const SheetGrid d = imported(TextLines(QByteArray("\",y,2\n").repeated(20000)), {4, 3, TextSeparator::Comma});
  ASSERT_EQ(d.rowcount(), 20003);
  for (const int r : {3, 20002}) {
    EXPECT_EQ(d.cell(r, 4), "\"");
    EXPECT_EQ(d.cell(r, 5), "y");
    EXPECT_EQ(d.cell(r, 6), "2");
  }
}

// Records that take several lines of the file are named once, with the lines of the first:
// rightly a text of several lines, wrongly a quote left open that a quote far below closes; and
// the rows the lines would give read one by one.
TEST(TextImport, TheImportSaysWhichRecordsSpanLines)
{
  struct Case {
    QByteArray text;
    TextSeparator sep;
    const char* notice;
  } cases[] = {
    {",x\nr1,\"one\r\ntwo\"\nr2,2\n", TextSeparator::Comma,
     "The file's 4 lines are read as 3 rows: one text in quotes runs from line 2 to line 3.\n"
     "Read line by line, a quote alone in its field as a ditto mark, the file would give 4 rows, 1 of them with another "
     "number of fields than the rest."},
    {",x\nr1,\"a\n\nb\"\nr2,\"c\rd\"\n", TextSeparator::Comma,
     "The file's 6 lines are read as 3 rows: texts in quotes run over several lines in 2 rows, the first from line 2 to line 4.\n"
     "Read line by line, a quote alone in its field as a ditto mark, the file would give 5 rows, 2 of them with another "
     "number of fields than the rest."},
    {",x\nr1,\"open\nr2,2\n", TextSeparator::Comma, ""},   // a quote left open joins nothing
    {",x\nr1,\"one\ntwo\"\n", TextSeparator::Tab, ""},
    {"", TextSeparator::Tab, ""},
  };
  for (const Case& c : cases) {
    SheetGrid g;
    QString error, notice = QStringLiteral("old");
    ASSERT_TRUE(importtext(TextLines(c.text), {3, 2, c.sep}, g, error, &notice));
    EXPECT_EQ(notice, QString::fromLatin1(c.notice)) << c.text.toStdString();
  }
}

// The dialog's preselection: what the first lines show without doubt, else the defaults (Tab,
// names in the first column).
TEST(TextImport, TheChoicesTheTextShows)
{
  constexpr TextSeparator tab = TextSeparator::Tab, comma = TextSeparator::Comma, blank = TextSeparator::Whitespace,
                          semicolon = TextSeparator::Semicolon;
  struct Case {
    const char* text;
    TextSeparator sep;
    int firstcol = 3;
    int firstrow = 2;
  } cases[] = {
    {"a\tb\n1\t2\n", tab, 4},
    {"\"\",\"x\"\n\"r1\",1\n\"r2\",2\n", comma},
    {"x y\nr1 1 2\nr2 3 4\n", blank},   // names one short, as R writes them
    {"Site,Temp,\r\nA,1,2\r\nB,,\r\n", comma},
    {"a, b, c\n1, 2, 3\n", comma, 4},   // blanks split these too: the comma comes first
    {"x\tname\nr1\tIris setosa\n", tab},
    {"x y\n1,5 2,3\n4,1 5\n", blank, 4},   // decimal commas split unequally
    {"\"a\",\"b\"\n\"one\ntwo\",2\n3,4\n", comma},   // a record over two lines counts once
    {"\n\nx,y\n\n1,2\n", comma, 4},   // empty lines count for nothing
    {"x,y\n1,2\n3,4\n", comma, 4},
    {"one line, two fields", comma},
    {"words on one line", blank},
    {"1\n2\n3\n", tab, 4, 3},   // one column of numbers: nothing splits, nothing names
    {"", tab},
    // Nothing splits every line alike: the defaults.
    {"x,y\n1,2,3\n4\n5,6\n", tab},
    {"# site: Upper lake\ntime,temp\n2024-05-01 12:00,12.5\n2024-05-01 12:10,12.75\n", tab},
    {"x;y\n1,5;2,3\n4,0;5,5\n", semicolon, 4},
    // A decimal comma or a thousands separator never splits a number.
    {"value\n1,5\n2,25\n0,75\n", tab, 4},
    // but after R's row numbers, under a name one short, commas separate.
    {"n\n1,23096\n2,5018\n3,23164\n", comma},
    {"Name Pop\nA 1,234\nB 56,789\n", blank},
    {"a;b\n1,5;2\n3,5;4\n", semicolon, 4},
    {"x,y\n1,2\n", comma, 4},   // a name that holds a comma is no number: the comma separates
    {"\"x\",\"y\"\n1,2\n", comma, 4},
    {"x\n1,5.1\n2,4.9\n", comma},   // R's one-column table with row names, no number cut
    // A first column named in the first line and holding numbers stays data; texts, a name
    // that is a number or an empty corner keep the names.
    {"Body mass\n12.5\n13.1\n", tab, 4},
    {"Ozone,Wind\n41,7.4\nNA,8\n\n?,9\n", comma, 4},
    {"site,temp\nA,1\nB,2\n", comma},
    {"1990,1991\n1,2\n3,4\n", tab, 4, 3},   // every comma may be a decimal comma: a column of numbers
    {",x\n1,2\n", comma},
    {"id,x\nNA,2\n", comma},   // no number at all
    {"base,x\nA,1\nT,2\n", comma},   // bases are names here
  };
  for (const Case& c : cases) {
    const TextImportChoice choice = guesschoice(c.text);
    EXPECT_EQ(choice.separator, c.sep) << c.text;
    EXPECT_EQ(choice.firstcol, c.firstcol) << c.text;
    EXPECT_EQ(choice.firstrow, c.firstrow) << c.text;
  }
}

// 100 lines: `first`, then data lines made by `line` (from 1) but for line 80 of the file.
std::string hundred(const std::string& first, const std::function<std::string(int)>& line, const std::string& line80)
{
  std::string text = first + "\n";
  for (int i = 1; i < 100; ++i) text += (i + 1 == 80 ? line80 : line(i)) + "\n";
  return text;
}

// Every line counts, not the first ones: one line far down that does not fit is named before
// anything lands, the others keep their names; blank lines are no rows; the choice fits the whole
// text.
TEST(TextImport, TheWholeFileIsJudged)
{
  constexpr TextSeparator comma = TextSeparator::Comma, blank = TextSeparator::Whitespace, semicolon = TextSeparator::Semicolon;
  auto num = [](int i) { return std::to_string(i); };
  struct Case {
    const char* what;
    std::string text;
    TextImportChoice choice;
    std::vector<Cell> cells;
    QStringList notes;
  } cases[] = {
    {"blank-aligned, a value missing", hundred("x     y     z", [&](int i) { return "r" + num(i) + "   1.5   2.5   " + num(i); }, "r79   1.5         79"),
     {3, 2, blank}, {{2, 4, "x"}, {2, 6, "z"}, {3, 6, "1"}, {80, 6, "78"}, {81, 5, "79"}, {81, 6, ""}, {82, 6, "80"}},
     {"Line 80 holds 3 fields where the other lines hold 4; its fields stand in order from the first column."}},
    {"a name with a comma", hundred("name,score", [&](int i) { return "A" + num(i) + "," + num(i); }, "Smith, J,79"),
     {3, 2, comma}, {{2, 3, "name"}, {2, 4, "score"}, {81, 4, " J"}, {82, 3, "A80"}},
     {"Line 80 holds 3 fields where the other lines hold 2; its fields stand in order from the first column."}},
    {"thousands without quotes", hundred("site,count", [&](int i) { return "S" + num(i) + "," + num(i); }, "S79,1,234"),
     {3, 2, comma}, {{2, 4, "count"}, {81, 4, "1"}, {81, 5, "234"}},
     {"Line 80 holds 3 fields where the other lines hold 2; its fields stand in order from the first column."}},
    {"R's names one short, a longer line", hundred("x y", [&](int i) { return num(i) + " 0.5 " + num(i); }, "79 0.5 79 extra"),
     {3, 2, blank}, {{2, 3, ""}, {2, 4, "x"}, {2, 5, "y"}, {81, 6, "extra"}, {101, 5, "99"}},
     {"Line 80 holds 4 fields where the other lines hold 3; its fields stand in order from the first column."}},
    {"a logger's comma and blank", "time,temp\n0,12.5, \n10,12.75, \n20,13, \n", {4, 2, comma},
     {{2, 4, "time"}, {2, 5, "temp"}, {3, 5, "12.5"}, {2, 6, "3"}}, {}},
    {"blank lines", "\n\n  \nx,y\nA,1\n\nB,2\n\n", {3, 2, comma},
     {{2, 3, "x"}, {2, 4, "y"}, {3, 3, "A"}, {4, 3, "B"}, {4, 4, "2"}}, {"Blank line 6 between the rows is left out."}},
    {"numbers without names", "1,2,3\n4,5,6\n", {4, 3, comma}, {{3, 4, "1"}, {4, 6, "6"}, {2, 4, "1"}}, {}},
    // Decimal commas between semicolons; numbers that look grouped in thousands are said.
    {"semicolons", "Art;Gewicht;Anteil\nA;1.234,5;12,5%\nB;7,25;3%\n", {3, 2, semicolon},
     {{2, 4, "Gewicht"}, {3, 4, "1.234,5"}, {3, 5, "12,5%"}, {4, 4, "7,25"}},
     {"The numbers of column \"Gewicht\" look grouped in thousands, as \"1.234,5\" on line 2: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"1.234,5\" is no number there."}},
    {"a quoted thousand", "site,count\nA,\"1,234\"\nB,12.5\n", {3, 2, comma}, {{3, 4, "1,234"}},
     {"The numbers of column \"count\" look grouped in thousands, as \"1,234\" on line 2: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"1,234\" is 1.234 there."}},
    {"a point in decimal commas", "a;b\nx;1.234\ny;2,5\n", {3, 2, semicolon}, {{3, 4, "1.234"}},
     {"The numbers of column \"b\" look grouped in thousands, as \"1.234\" on line 2: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"1.234\" is 1.234 there."}},
    {"decimals of three digits", "a;b\nx;0,125\ny;2,5\nz;1,375\n", {3, 2, semicolon}, {{5, 4, "1,375"}}, {}},
    // Between blanks and TABs either mark may be a decimal mark: numbers with one mark and three
    // digits after it are said too, beside decimal commas or not.
    {"thousands between blanks", "Name Pop\nA 1,234\nB 56,789\n", {3, 2, blank}, {{3, 4, "1,234"}},
     {"The numbers of column \"Pop\" look grouped in thousands, as \"1,234\" on line 2: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"1,234\" is 1.234 there."}},
    {"points between TABs beside decimal commas", "site\tweight\tcount\nA\t1,5\t3.500\nB\t2,25\t12.750\nC\t1.234,5\t7\n",
     {3, 2, TextSeparator::Tab}, {{3, 5, "3.500"}, {4, 5, "12.750"}},
     {"The numbers of column \"weight\" look grouped in thousands, as \"1.234,5\" on line 4: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"1.234,5\" is no number there.",
      "The numbers of column \"count\" look grouped in thousands, as \"3.500\" on line 2: the sheet reads a point or a "
      "comma in a number as its decimal mark, so \"3.500\" is 3.5 there."}},
    // Three digits after the mark but more than three before it are no thousands.
    {"long numbers with three decimals", "a\tb\nx\t1234.125\ny\t2345.375\n", {3, 2, TextSeparator::Tab}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextLines text(QByteArray::fromStdString(c.text));
    const TextImportChoice choice = guesschoice(text.text());
    EXPECT_EQ(choice.separator, c.choice.separator);
    EXPECT_EQ(choice.firstcol, c.choice.firstcol);
    EXPECT_EQ(choice.firstrow, c.choice.firstrow);
    EXPECT_EQ(importnotes(text, choice, scantext(text, choice.separator)), c.notes);
    SheetGrid g;
    QString error, notice;
    ASSERT_TRUE(importtext(text, choice, g, error, &notice));
    EXPECT_EQ(notice, c.notes.join(QLatin1Char('\n')));
    for (const Cell& cell : c.cells) EXPECT_EQ(g.cell(cell.r, cell.c), cell.text) << cell.r << "," << cell.c;
  }
}

// A UTF-8 file with a line from an 8-bit file keeps its UTF-8 and says which line it read
// otherwise; a file of 8-bit text is read as such throughout.
TEST(TextImport, EightBitLinesInAUtf8File)
{
  const TextLines mixed(QByteArray("name\nM\xC3\xBCller\nM\xFCller, q\n\xC3\xA9t\xC3\xA9\r\n\xE9t\xE9\n"));
  EXPECT_EQ(mixed.text(), "name\nM\u00fcller\nM\u00fcller, q\n\u00e9t\u00e9\r\n\u00e9t\u00e9\n");
  EXPECT_EQ(mixed.eightbitlines().first, (std::vector<std::size_t>{3, 5}));
  const TextImportChoice choice{3, 2, TextSeparator::Tab};
  EXPECT_EQ(importnotes(mixed, choice, scantext(mixed, choice.separator)),
            QStringList{"Lines 3 and 5 are not UTF-8 like the rest of the file and are read as Windows-1252."});
  const TextLines marked(QByteArray("\xEF\xBB\xBFx\n\xE9\n"));
  EXPECT_EQ(marked.text(), "x\n\u00e9\n");
  EXPECT_EQ(marked.eightbitlines().count, 1u);
  const TextLines old(QByteArray("M\xFCller\n\xE9t\xE9\nplain\n"));
  EXPECT_EQ(old.text(), "M\u00fcller\n\u00e9t\u00e9\nplain\n");
  EXPECT_EQ(old.eightbitlines().count, 0u);
}

QString fixture(const char* name) { return QStringLiteral(QARN_FIXTURES "/fileformats/") + QLatin1String(name); }

// R's tables and a spreadsheet's text (tests/fixtures/fileformats/rnotes.R), read with the
// separator they show and the dialog's other defaults: every name over its column, every value in
// its cell, texts with their line breaks, quotes and commas, the missing values where R has them.
TEST(TextImport, TablesOfRAndSpreadsheetsImportExactly)
{
  const std::vector<std::vector<const char*>> notes = {
    {"", "Depth", "Taxon", "Count"},
    {"S1", "1.5", "two\nlines", "12"},
    {"S2", "2.25", "G. \"ruber\" white", "NA"},
    {"S3", "NA", "NA", "7"},
    {"S 4", "4", "Orbulina, large", "0"},
    {"S5", "5.125", "", "3"},
  };
  const std::vector<std::vector<const char*>> sitetemp = {
    {"Site", "Temp", "2"},   // the unnamed column keeps its number
    {"A", "12.5", "3"},
    {"B", "", "4"},
    {"C, north", "7.25", "first line\nsecond \"quoted\" line"},
    {"D", "8", ""},
  };
  struct Case {
    const char* file;
    TextSeparator sep;
    const std::vector<std::vector<const char*>>* cells;   // null: the separator only
  } cases[] = {
    {"r_notes.csv", TextSeparator::Comma, &notes},
    {"r_notes_crlf.csv", TextSeparator::Comma, &notes},
    {"r_notes.txt", TextSeparator::Whitespace, &notes},
    {"r_notes_tab.txt", TextSeparator::Tab, &notes},
    {"r_notes_escape_tab.txt", TextSeparator::Tab, &notes},
    {"r_notes_escape.csv", TextSeparator::Comma, &notes},
    {"sheet_sitetemp.csv", TextSeparator::Comma, &sitetemp},
    {"r_iris.csv", TextSeparator::Comma, nullptr},
    {"r_iris_tab.txt", TextSeparator::Tab, nullptr},
    {"r_iris_norownames.txt", TextSeparator::Whitespace, nullptr},
    {"r_airquality.csv", TextSeparator::Comma, nullptr},
    {"r_airquality_tab.txt", TextSeparator::Tab, nullptr},
    {"r_airquality_norownames.txt", TextSeparator::Whitespace, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QFile f(fixture(c.file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TextLines text(f.readAll());
    EXPECT_EQ(guesschoice(text.text()).separator, c.sep);
    if (!c.cells) continue;
    const auto& cells = *c.cells;
    const SheetGrid g = imported(text, {3, 2, c.sep});
    const int width = static_cast<int>(cells[0].size());
    ASSERT_EQ(g.rowcount(), static_cast<int>(cells.size()) + 2);
    for (int r = 2; r < g.rowcount(); ++r)
      for (int k = 0; k <= width; ++k) {
        const auto& row = cells[static_cast<std::size_t>(r - 2)];
        // One column beyond: nothing there, its name its number.
        const std::string want = k < width ? row[static_cast<std::size_t>(k)] : r == 2 ? std::to_string(width) : "";
        EXPECT_EQ(g.cell(r, 3 + k), want) << r << "," << 3 + k;
      }
  }
}

// Quotes by the rule R, pandas and spreadsheets write by, through the import's defaults: a text
// in quotes runs over separators and lines however the lines look alone, ditto marks where the
// rule cannot read a line or leaves the table less even, and the dialog says the reading taken
// and names the other.
TEST(TextImport, QuotesByTheRuleAndDittoMarksWhereItCannotRead)
{
  constexpr TextSeparator tab = TextSeparator::Tab, comma = TextSeparator::Comma;
  struct Case {
    const char* what;
    std::string text;
    TextSeparator sep;
    std::vector<std::vector<std::string>> rows;   // from the name row and the name column
    const char* note;                             // a note the import gives ("" none of quotes)
  } cases[] = {
    {"a text whose closing line alone fits", "\"site\",\"note\",\"n\"\n\"A\",\"sand,\nclay,\",1\n\"B\",\"silt\",2\n", comma,
     {{"site", "note", "n"}, {"A", "sand,\nclay,", "1"}, {"B", "silt", "2"}}, ""},
    {"a text ending with a line break", "\"site\",\"who\",\"n\"\n\"A\",\"Smith, J.\n\",1\n\"B\",\"Li\",2\n", comma,
     {{"site", "who", "n"}, {"A", "Smith, J.\n", "1"}, {"B", "Li", "2"}}, nullptr},
    {"a text beginning with the separator", "site;who;n\r\nA;\";y\r\n;z\";1\r\nB;Li;2\r\n", TextSeparator::Semicolon,
     {{"site", "who", "n"}, {"A", ";y\n;z", "1"}, {"B", "Li", "2"}}, nullptr},
    {"every record with such a text", "site,note,n\nA,\"x,\ny,\",1\nB,\"u,\nv,\",2\nC,\"s,\nt,\",3\n", comma,
     {{"site", "note", "n"}, {"A", "x,\ny,", "1"}, {"B", "u,\nv,", "2"}, {"C", "s,\nt,", "3"}}, nullptr},
    // A quote alone in its field and a line that begins with a quoted text: two rows.
    {"a ditto mark over a quoted text", "genus\tspecies\tn\nAbra\talba\t12\n\"\tnitida\t3\n\"Abra x\"\tprismatica\t4\n", tab,
     {{"genus", "species", "n"}, {"Abra", "alba", "12"}, {"\"", "nitida", "3"}, {"Abra x", "prismatica", "4"}}, ""},
    {"three ditto marks side by side", "a\tb\tc\nx\ty\t1\n\"\t\"\t\"\n", tab, {{"a", "b", "c"}, {"x", "y", "1"}, {"\"", "\"", "\""}}, ""},
    {"ditto marks that quotes would pair", "a\tb\tc\nx\ty\t1\n\"\t\"\t2\n\"\t\"\t3\n", tab,
     {{"a", "b", "c"}, {"x", "y", "1"}, {"\"", "\"", "2"}, {"\"", "\"", "3"}},
     "Each line is read as a row, a quote alone in its field as a ditto mark; read as texts in quotes over lines, the "
     "file would give 4 rows, 2 of them with another number of fields than the rest."},
    // A text's blanks and TABs at its end are its own.
    {"blanks at the end of a quoted text", "x,y\n\"ok b c\t\",\"d \"\n", comma, {{"x", "y"}, {"ok b c\t", "d "}}, ""},
    {"blanks at the end between blanks", "x y\n\"ok b c\t\" \"d \"\n", TextSeparator::Whitespace, {{"x", "y"}, {"ok b c\t", "d "}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextLines text(QByteArray::fromStdString(c.text));
    TextImportChoice choice = guesschoice(text.text());
    EXPECT_EQ(choice.separator, c.sep);
    EXPECT_EQ(choice.firstrow, 2);
    choice.firstcol = 3;
    SheetGrid g;
    QString error, notice;
    ASSERT_TRUE(importtext(text, choice, g, error, &notice));
    EXPECT_EQ(g.rowcount(), std::max<int>(static_cast<int>(c.rows.size()) + 2, 4));
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      for (std::size_t k = 0; k <= c.rows[r].size(); ++k)
        EXPECT_EQ(g.cell(static_cast<int>(r) + 2, static_cast<int>(k) + 3),
                  k < c.rows[r].size() ? c.rows[r][k] : r == 0 ? std::to_string(k) : std::string())
            << r << "," << k;
    if (c.note && *c.note) {
      EXPECT_TRUE(notice.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.note))) << notice.toStdString();
    } else if (c.note) {
      EXPECT_FALSE(notice.contains(QLatin1String("ditto"))) << notice.toStdString();
    }
  }
}

// The program's own text export is known by its empty corner, never by the number of fields: a
// table of three columns whose rows hold a colour and a symbol is a table.
TEST(TextImport, TheOwnLayoutByItsCorner)
{
  const char* table = "colour\tshape\tn\nRed\tSquare\t3\nBlue\tCircle\t5\nRed\tStar\t2\n";
  EXPECT_FALSE(isownlayout(table));
  const TextLines text{QByteArray(table)};
  const TextImportChoice choice = guesschoice(text.text());
  EXPECT_EQ(choice.firstrow, 2);
  EXPECT_GE(choice.firstcol, 3);
  const SheetGrid g = imported(text, choice);
  const int c0 = choice.firstcol;
  EXPECT_EQ(g.cell(2, c0), "colour");
  EXPECT_EQ(g.cell(2, c0 + 2), "n");
  EXPECT_EQ(g.cell(3, c0 + 1), "Square");
  EXPECT_EQ(g.cell(5, c0 + 2), "2");
  EXPECT_TRUE(isownlayout("\t\t\r\n\t\tSite\r\nRed\tStar\t1\r\n"));
}

// Text that is no UTF-8 nor 8-bit text by its bytes: UTF-16 without a byte-order mark as R writes
// it, a logger's few NUL bytes; binary data stays refused.
TEST(TextImport, Utf16WithoutItsMarkAndAFewNulBytes)
{
  QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
  const QString table = QStringLiteral("site,t\u00e9\nA,1.5\nB,2\n");
  for (const QByteArray& raw : {QByteArray(le(table)), QByteArray(be(table))}) {
    EXPECT_TRUE(binarycontent(raw).isEmpty());
    const TextLines text(raw);
    EXPECT_EQ(text.text(), table.toStdString());
  }
  QByteArray logger = "time,temp\n", clean = logger;
  for (int i = 0; i < 40; ++i) {
    const QByteArray line = QByteArray::number(i * 10) + ",12." + QByteArray::number(i % 10) + "\n";
    logger += i == 20 ? line.chopped(1) + QByteArray(2, '\0') + "\n" : line;
    clean += line;
  }
  EXPECT_TRUE(binarycontent(logger).isEmpty());
  const TextLines text(logger);
  EXPECT_EQ(text.text(), clean.toStdString());
  const TextImportChoice choice = guesschoice(text.text());
  EXPECT_EQ(importnotes(text, choice, scantext(text, choice.separator)), QStringList{"The file holds 2 NUL bytes, which are left out."});
  QByteArray binary(4096, '\0');
  for (int i = 0; i < binary.size(); i += 3) binary[i] = static_cast<char>(i * 7 + 1);
  EXPECT_EQ(binarycontent(binary), "binary data");
}

// Decimals written with three digits ("%.3f") are decimals where the text writes its point as a
// decimal mark elsewhere.
TEST(TextImport, ThreeDecimalsBesideDecimalsAreNoThousands)
{
  const TextLines text(QByteArray("x\ty\tz\nA\t1.250\t0.125\nB\t2.500\t12.5\nC\t3.750\t0.5\n"));
  const TextImportChoice choice = guesschoice(text.text());
  EXPECT_TRUE(importnotes(text, choice, scantext(text, choice.separator)).isEmpty());
}

class TextImportOpen : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override { scripted().clear(); }
};

TEST_F(TextImportOpen, AFileNoReaderTakesGoesToTheImportUnchanged)
{
  Workbook wb;
  wb.startup();
  wb.sheet.setcell(3, 4, QStringLiteral("kept"));
  OpenedFile opened;
  EXPECT_FALSE(opendatafile(wb, put(QStringLiteral("a.txt"), "1\t2\n"), opened));
  EXPECT_TRUE(opened.textimport);
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("kept"));
  // Capitals in the extension are not a spreadsheet.
  opened = {};
  EXPECT_FALSE(opendatafile(wb, put(QStringLiteral("b.XLS"), "x y\n"), opened));
  EXPECT_TRUE(opened.textimport);

  const QString file = put(QStringLiteral("c.csv"), "\"n\",v\nr,1.5\n");
  committextimport(wb, file, imported(TextLines(content(file)), {3, 2, TextSeparator::Comma}));
  EXPECT_EQ(wb.sheet.cell(2, 3), QStringLiteral("n"));
  EXPECT_EQ(wb.sheet.cell(3, 4), QStringLiteral("1.5"));
  EXPECT_EQ(wb.PathName, file);
  EXPECT_EQ(wb.sheet.caption(), QStringLiteral("c.csv"));
  EXPECT_FALSE(wb.pathisqarn);   // "Save" asks for a name and a type
  EXPECT_FALSE(wb.sheet.dirtyflag);
  EXPECT_TRUE(wb.undostore.doundo);
}

} // namespace
