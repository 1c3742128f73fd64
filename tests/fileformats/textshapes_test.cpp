// Files in shapes that one reading takes for another (tests/fixtures/fileformats/shapes, each with
// its writer's own reading): opened with the import's defaults, each lands as its writer's reader
// reads it.

#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "escapedfields.h"
#include "fileformats/textimport.h"

namespace {

using ShapeRows = std::vector<std::vector<std::string>>;

QByteArray shapebytes(const std::string& name)
{
  QFile f(QStringLiteral(QARN_FIXTURES "/fileformats/shapes/") + QString::fromStdString(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The writer's reading as the sheet holds it from the line of names on: an empty corner above the
// row names, then the rows.
ShapeRows shapeexpected(const std::string& file, bool& rownames)
{
  ShapeRows out;
  rownames = false;
  for (const QByteArray& l : shapebytes(file + ".expected").split('\n')) {
    if (l.isEmpty()) continue;
    std::vector<std::string> f = escapedfields(l.toStdString());
    if (f[0] == "rownames") {
      rownames = f[1] == "1";
      continue;
    }
    if (f[0] == "names") f.erase(f.begin());
    if (f[0] == "names" || out.empty()) {
      if (rownames) f.insert(f.begin(), std::string());
    }
    out.push_back(std::move(f));
  }
  return out;
}

} // namespace

TEST(TextShapes, EachFileReadsAsItsWriterReadsIt)
{
  const struct {
    const char* file;
    const char* separator;
    int notes;   // how many notes the import gives
  } cases[] = {
    // R's one column with row names and no quotes: the commas separate, no decimal commas.
    {"rownames_onecol.csv", "Comma", 0},
    // A field between TABs that begins with a quoted word is no text in quotes.
    {"tab_quotedword.txt", "Tab", 0},
    // Texts in quotes that are a line break, or begin with one and end with the separator.
    {"onecol_break.csv", "Tab", 1},
    {"break_separator.csv", "Comma", 1},
    {"break_separator_onecol.csv", "Tab", 1},
    // A quoting writer's text over lines: one note, no word of ditto marks.
    {"quoted_lines.csv", "Comma", 1},
    // numpy's header after "# ".
    {"savetxt_blank.txt", "Whitespace", 0},
    {"savetxt_comma.csv", "Comma", 0},
    // pandas without quotes, separators inside texts after a backslash.
    {"quotenone_escape.csv", "Comma", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    bool rownames = false;
    const ShapeRows want = shapeexpected(c.file, rownames);
    ASSERT_FALSE(want.empty());
    const TextLines lines(shapebytes(c.file));
    TextShape shape;
    const TextImportChoice choice = guesschoice(lines.text(), {}, &shape);
    EXPECT_STREQ(separatorbuttons[static_cast<std::size_t>(choice.separator)].text, c.separator);
    EXPECT_EQ(choice.firstrow, 2);
    SheetGrid g;
    QString error, notice;
    ASSERT_TRUE(importtext(lines, choice, g, error, &notice, {}, &shape));
    const QStringList notes = notice.isEmpty() ? QStringList() : notice.split(QLatin1Char('\n'));
    EXPECT_EQ(notes.size(), c.notes) << notice.toStdString();
    // Data columns start at the fourth column; row names stand in the third.
    const int c0 = rownames ? 3 : choice.firstcol;
    if (rownames) {
      EXPECT_EQ(choice.firstcol, 3);
    }
    ASSERT_GE(g.rowcount(), 2 + static_cast<int>(want.size()));
    for (std::size_t r = 0; r < want.size(); ++r)
      for (std::size_t k = 0; k < want[r].size(); ++k)
        EXPECT_EQ(g.cell(2 + static_cast<int>(r), c0 + static_cast<int>(k)), want[r][k]) << r << "," << k;
    // Nothing beyond the table but the numbers the sheet names its columns by.
    const int beyond = c0 + static_cast<int>(want[0].size());
    if (beyond < g.colcount()) {
      EXPECT_TRUE(g.cell(3, beyond).empty());
    }
    EXPECT_EQ(g.rowcount(), std::max(4, 2 + static_cast<int>(want.size())));
  }
}
