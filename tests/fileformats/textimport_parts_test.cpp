// A large text is read in parts on all cores: the judging, the notes and the sheet must be those
// of one pass from the first byte, wherever a cut falls (inside a text in quotes over lines, in a
// run of blank lines, inside a record longer than a part).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <string>

#include "fileformats/datafile.h"
#include "fileformats/filetext.h"
#include "fileformats/textimport.h"
#include "numerics/hotloops.h"

namespace {

// Everything a shape tells but its anchors, which are where the parts began.
void expectsameshape(const TextShape& a, const TextShape& b, const std::string& what)
{
  SCOPED_TRACE(what);
  EXPECT_EQ(a.records, b.records);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.widest, b.widest);
  EXPECT_EQ(a.firstfields, b.firstfields);
  EXPECT_EQ(a.firstline, b.firstline);
  EXPECT_EQ(a.firsttrailing, b.firsttrailing);
  EXPECT_EQ(a.named, b.named);
  EXPECT_EQ(a.below, b.below);
  EXPECT_EQ(a.belowtrailing, b.belowtrailing);
  for (auto [x, y] : {std::pair{&a.stored, &b.stored}, std::pair{&a.held, &b.held}}) {
    ASSERT_EQ(x->size(), y->size());
    for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
      EXPECT_EQ(i->first, j->first);
      EXPECT_EQ(i->second.records, j->second.records);
      EXPECT_EQ(i->second.lines, j->second.lines);
    }
  }
  EXPECT_EQ(a.spanning, b.spanning);
  EXPECT_EQ(a.spanfrom, b.spanfrom);
  EXPECT_EQ(a.spanto, b.spanto);
  EXPECT_EQ(a.aloneopened, b.aloneopened);
  EXPECT_EQ(a.separatorspans, b.separatorspans);
  EXPECT_EQ(a.blanks, b.blanks);
  EXPECT_EQ(a.blanklines, b.blanklines);
  EXPECT_EQ(a.decimalcommas, b.decimalcommas);
  EXPECT_EQ(a.unclosed, b.unclosed);
  EXPECT_EQ(a.reading, b.reading);
  EXPECT_EQ(a.otherrecords, b.otherrecords);
  EXPECT_EQ(a.otheruneven, b.otheruneven);
}

struct Judged {
  TextImportChoice choice;
  TextShape chosen;
  std::array<TextShape, 4> shapes;
  QStringList notes;
  SheetGrid grid;
};

Judged judge(const TextLines& lines)
{
  Judged j;
  j.choice = guesschoice(lines.text(), {}, &j.chosen);
  for (const SeparatorButton& b : separatorbuttons) j.shapes[static_cast<std::size_t>(b.separator)] = scantext(lines, b.separator);
  const TextShape& shape = j.shapes[static_cast<std::size_t>(j.choice.separator)];
  j.notes = importnotes(lines, j.choice, shape);
  QString error;
  EXPECT_TRUE(importtext(lines, j.choice, j.grid, error, nullptr, {}, &shape)) << error.toStdString();
  return j;
}

// A text of `records` records made by `record(k)`, a few blank lines now and then.
template <class Record>
std::string maketext(const std::string& head, std::size_t records, Record record)
{
  std::string t = head;
  for (std::size_t k = 0; k < records; ++k) {
    t += record(k);
    if (k % 4099 == 17) t += k % 2 ? "\n\n\n" : "\n";
  }
  return t;
}

} // namespace

TEST(TextImportParts, PartsReadAsOnePass)
{
  const std::string longtext(1'500'000, 'x');
  const struct {
    const char* what;
    std::string text;
    const char* separator = nullptr;   // the separator button the text is judged to, where checked
  } cases[] = {
    // Texts in quotes over lines in every third record: many cuts fall inside one.
    {"comma, texts over lines", maketext("\"\",\"a\",\"note\",\"n\"\n", 90000,
                                         [](std::size_t k) {
                                           const std::string note = k % 3 ? "\"plain\"" : "\"sand,\nclay,\n\"\"x\"\"\"";
                                           return "\"" + std::to_string(k) + "\"," + std::to_string(k * 0.25) + "," + note + "," +
                                                  (k % 5000 == 7 ? std::string("1,2") : std::to_string(k % 97)) + "\n";
                                         })},
    // Semicolons between decimal commas, CR LF, grouped thousands far down.
    {"semicolon, CR LF", maketext("site;depth;count\r\n", 200000,
                                  [](std::size_t k) {
                                    return "s" + std::to_string(k % 50) + ";" + std::to_string(k % 1000) + "," +
                                           std::to_string(k % 10) + ";" + (k == 120000 ? std::string("1.234") : std::to_string(k)) +
                                           "\r\n";
                                  })},
    // Ditto marks between TABs: the lines are read one by one.
    {"tab, ditto marks", maketext("taxon\tplace\tn\n", 300000,
                                  [](std::size_t k) {
                                    return std::string(k % 4 ? "\"" : "Abies") + "\t" + (k % 7 ? "\"" : "lake") + "\t" +
                                           std::to_string(k) + "\n";
                                  })},
    // Blanks with write.table's escapes, and a first column of numbers (data, not names).
    {"whitespace, escapes", maketext("x y label\n", 200000,
                                     [](std::size_t k) {
                                       return std::to_string(k) + " " + std::to_string(k % 13) + " \"a \\\"q\\\" " +
                                              std::to_string(k % 3) + "\"\n";
                                     })},
    // Numbers between blanks: no separator but blanks fits, the others are left early.
    {"blanks", maketext("x y z\n", 300000,
                        [](std::size_t k) { return std::to_string(k) + " " + std::to_string(k % 7) + ".5 \"s" + std::to_string(k % 3) + "\"\n"; }),
     "Whitespace"},
    // Lines of any number of words, commas and semicolons: nothing fits, and the TABs' reading
    // stands whole.
    {"ragged", maketext("notes\n", 250000,
                        [](std::size_t k) {
                          std::string line;
                          for (std::size_t w = 0; w <= k % 6; ++w) line += (w % 2 ? "," : w % 3 ? ";" : " ") + std::to_string(k + w);
                          return line + "\n";
                        }),
     "Tab"},
    // One text in quotes over 600,000 lines, longer than a part: the parts cut inside it hold
    // lines of one field alone, which are no records of the text.
    {"comma, one text over many lines", maketext("id,note,n\n", 200000,
                                                [](std::size_t k) {
                                                  std::string note = "plain";
                                                  if (k == 40000)
                                                    for (int l = 0; l < 600000; ++l) note += "\nw" + std::to_string(l % 10);
                                                  return std::to_string(k) + ",\"" + note + "\"," + std::to_string(k % 7) + "\n";
                                                }),
     "Comma"},
    // One record longer than a part.
    {"a record over parts", maketext("a,b\n", 60000,
                                     [&longtext](std::size_t k) {
                                       return std::to_string(k) + "," + (k == 20000 ? "\"" + longtext + "\n" + longtext + "\"" : "z") + "\n";
                                     })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.text.size(), std::size_t{3} << 20);
    const TextLines lines(QByteArray::fromStdString(c.text));
    setworkerthreads(1);
    const Judged one = judge(lines);
    setworkerthreads(8);
    const Judged parts = judge(lines);
    setworkerthreads(0);
    EXPECT_EQ(one.choice.separator, parts.choice.separator);
    if (c.separator) {
      EXPECT_STREQ(separatorbuttons[static_cast<std::size_t>(parts.choice.separator)].text, c.separator);
    }
    EXPECT_EQ(one.choice.firstcol, parts.choice.firstcol);
    EXPECT_EQ(one.choice.firstrow, parts.choice.firstrow);
    expectsameshape(one.chosen, parts.chosen, "chosen");
    expectsameshape(parts.shapes[static_cast<std::size_t>(parts.choice.separator)], parts.chosen, "chosen, read whole");
    for (const SeparatorButton& b : separatorbuttons)
      expectsameshape(one.shapes[static_cast<std::size_t>(b.separator)], parts.shapes[static_cast<std::size_t>(b.separator)], b.text);
    EXPECT_EQ(one.notes, parts.notes);
    ASSERT_EQ(one.grid.rowcount(), parts.grid.rowcount());
    ASSERT_EQ(one.grid.colcount(), parts.grid.colcount());
    int differ = 0;
    for (int col = 0; col < one.grid.colcount(); ++col)
      one.grid.eachcell(col, 0, one.grid.rowcount() - 1, [&](int r, std::string_view t) {
        if (t != parts.grid.cell(r, col) && differ++ < 3) ADD_FAILURE() << "cell " << r << ", " << col;
      });
    EXPECT_EQ(differ, 0);
  }
}

// A stop asked for while the parts are read ends the pass soon, and the import leaves the grid.
TEST(TextImportParts, StopEndsEveryPart)
{
  const std::string text = maketext("a,b,c\n", 300000, [](std::size_t k) { return std::to_string(k) + ",1.5,\"t\"\n"; });
  const TextLines lines(QByteArray::fromStdString(text));
  setworkerthreads(8);
  int asked = 0;
  SheetGrid grid(5, 5);
  grid.setcell(4, 4, "kept");
  QString error;
  const TextImportChoice choice = guesschoice(lines.text());
  EXPECT_FALSE(importtext(lines, choice, grid, error, nullptr, [&asked](double) { return ++asked < 2; }));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(grid.cell(4, 4), "kept");
  asked = 0;
  const TextShape cut = scantext(lines, TextSeparator::Comma, [&asked](double) { return ++asked < 2; });
  EXPECT_LT(cut.records, std::size_t{300001});
  setworkerthreads(0);
}

// A large text is checked for UTF-8 in parts: a character across a cut is whole, a byte that is
// no UTF-8 anywhere makes its line Windows-1252.
TEST(TextImportParts, LargeTextsDecodeAsOnePass)
{
  std::string text;
  while (text.size() < (std::size_t{12} << 20)) text += "\xC3\xA9t\xC3\xA9,\xE2\x82\xAC" "5\n";
  const QByteArray raw = QByteArray::fromStdString(text);
  EightBitLines eightbit;
  EXPECT_EQ(datafiletext(raw, &eightbit), raw);
  EXPECT_EQ(eightbit.count, 0u);
  for (const std::size_t at : {std::size_t{4} << 20, text.size() / 2, text.size() - 3}) {
    QByteArray bad = raw;
    bad[static_cast<qsizetype>(at)] = '\xFF';
    EightBitLines lines;
    EXPECT_NE(datafiletext(bad, &lines), bad);
    EXPECT_EQ(lines.count, 1u) << at;
  }
}

// A large file is read in parts side by side: every byte lands where it stands in the file.
TEST(TextImportParts, LargeFilesReadWhole)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("large.csv"));
  std::string bytes;
  for (std::size_t k = 0; bytes.size() < (std::size_t{37} << 20) + 11; ++k) bytes += std::to_string(k * 7919 % 100003) + (k % 9 ? "," : "\n");
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  f.close();
  const FileRead read = readdatafile(name, LoadedData(), true);
  EXPECT_TRUE(read.textimport);
  EXPECT_TRUE(read.content == QByteArray::fromStdString(bytes));
}
