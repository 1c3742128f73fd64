// Random small tables (seeded: tests/fixtures/fileformats/generated/generate.py, 120 seeds a
// writer) as R, data.table, readr, pandas, numpy and Python's csv module write them with their
// options, opened with the import's defaults: each lands as the writer's own reader reads it (or
// as the table was written, where the reader loses it), or the import says what it read otherwise.
// QARN_GENERATED names a folder of the same files over a larger range of seeds.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <string>
#include <vector>

#include "escapedfields.h"
#include "fileformats/textimport.h"

namespace {

struct GeneratedTable {
  int seed = 0;
  bool rownames = false;
  std::string file;
  std::vector<std::vector<std::string>> rows;   // names first; "\N" a missing value
  std::vector<std::vector<std::string>> orig;   // the table as written, "\*" a number, where known
};

std::string generatedunescape(std::string_view s)
{
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    if (c == 'N') out += "\\N";
    else if (c == '*') out += "\\*";
    else out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return out;
}

std::vector<GeneratedTable> generatedtables(const QString& path)
{
  std::vector<GeneratedTable> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& l : f.readAll().split('\n')) {
    if (l.isEmpty()) continue;
    std::vector<std::string> p = escapedfields(l.toStdString(), generatedunescape);
    if (p[0] == "table") {
      out.emplace_back();
      out.back().seed = std::stoi(p[1]);
      out.back().rownames = p[2] == "1";
    } else if (p[0] == "file" && !out.empty()) {
      out.back().file = p.size() > 1 ? p[1] : std::string();
    } else if ((p[0] == "row" || p[0] == "orig") && !out.empty()) {
      const bool orig = p[0] == "orig";
      p.erase(p.begin());
      (orig ? out.back().orig : out.back().rows).push_back(std::move(p));
    }
  }
  return out;
}

std::string shownfield(std::string_view s)
{
  std::string out;
  for (const char c : s) out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

// Where the import knowingly reads otherwise than a writer's reader and the table: between commas
// and semicolons the blanks and TABs at the end of a field written without quotes are cut (as
// hands and loggers pad their columns); a text that is itself in quotes, written without quotes,
// is read as a text in quotes; a backslash doubled by a writer whose escapes nothing else in the
// file shows stays doubled, and so do quotes doubled outside quotes (readr's TSV); in one column,
// which nothing separates, a backslash before a comma is text.
bool knowndifference(std::string_view got, const std::string& want, const TextImportChoice& choice, std::string_view file)
{
  std::string_view w = want;
  if (choice.separator == TextSeparator::Comma || choice.separator == TextSeparator::Semicolon) {
    while (!w.empty() && (w.back() == ' ' || w.back() == '\t')) w.remove_suffix(1);
    if (got == w && w.size() < want.size() && file.find("\"" + want + "\"") == std::string_view::npos) return true;
  }
  if (want.size() >= 2 && want.front() == '"' && want.back() == '"' && got == std::string_view(want).substr(1, want.size() - 2))
    return true;
  if (choice.separator == TextSeparator::Tab && got.find("\\,") != std::string_view::npos) {
    std::string escaped;
    for (const char c : want) escaped += c == ',' ? std::string("\\,") : std::string(1, c);
    if (got == escaped) return true;
  }
  for (const char mark : {'\\', '"'}) {
    std::string doubled;
    for (const char c : want) doubled += c == mark ? std::string(2, c) : std::string(1, c);
    if (doubled != want && got == doubled) return true;
  }
  return false;
}

// Whether the cell is the reading's or the table's (`orig`, where known) or differs knowingly.
bool samecell(std::string_view got, const std::string& want, const std::string* orig, int sheetrow, int sheetcol,
              const TextImportChoice& choice, std::string_view file)
{
  for (const std::string* w : {&want, orig}) {
    if (!w || *w == "\\*") continue;
    // A missing value: the sheet holds it empty or as NA; an empty row name is the row's number.
    if (*w == "\\N" && (got.empty() || got == "NA")) return true;
    if (sheetrow > 2 && sheetcol == 3 && (w->empty() || *w == "\\N") && got == std::to_string(sheetrow - 2)) return true;
    // A column the file names by nothing is named by its number.
    if (sheetrow == 2 && w->empty() && sheetcol >= 4 && got == std::to_string(sheetcol - 3)) return true;
    if (got == *w || knowndifference(got, *w, choice, file)) return true;
  }
  return false;
}

// How the sheet holds `table` (the reading, or the table as written where `orig` is null), the
// table's own cells where `orig` gives them also taken: "" where it does, else the first
// difference.
std::string difference(const SheetGrid& g, const TextImportChoice& choice, const GeneratedTable& t,
                       const std::vector<std::vector<std::string>>& table, const std::vector<std::vector<std::string>>* orig)
{
  if (choice.firstrow != 2) return "no line of names";
  const int c0 = t.rownames ? 3 : choice.firstcol;
  if (t.rownames && choice.firstcol != 3) return "no row names";
  int rows = g.rowcount() - 2;
  // An empty last cell of one column writes an empty last line, which is no row of the sheet.
  if (table.size() > 1 && table[0].size() == 1)
    for (std::size_t r = table.size(); r-- > 1 && rows < static_cast<int>(table.size()) && (table[r][0].empty() || table[r][0] == "\\N");)
      ++rows;
  if (rows != std::max(2, static_cast<int>(table.size()))) return "rows " + std::to_string(rows);
  for (std::size_t r = 0; r < table.size(); ++r) {
    const int sr = 2 + static_cast<int>(r);
    for (std::size_t k = 0; k < table[r].size(); ++k) {
      const int sc = c0 + static_cast<int>(k);
      const std::string_view got = sc < g.colcount() && sr < g.rowcount() ? g.cell(sr, sc) : std::string_view();
      const std::string* own = orig && r < orig->size() && k < (*orig)[r].size() ? &(*orig)[r][k] : nullptr;
      if (!samecell(got, table[r][k], own, sr, sc, choice, t.file))
        return "cell " + std::to_string(r) + "," + std::to_string(k) + ": \"" + shownfield(got) + "\" for \"" + shownfield(table[r][k]) + "\"";
    }
    const int beyond = c0 + static_cast<int>(table[r].size());
    if (r > 0 && beyond < g.colcount() && sr < g.rowcount() && !g.cell(sr, beyond).empty()) return "a field beyond the table on row " + std::to_string(r);
  }
  return {};
}

// As the writer's reader reads the table, or as the table was written. A name over one line of
// two fields is read as R writes a row name and its value without quotes ("c1" over "r1,94.42"),
// which a one-cell table of a text that holds the separator ("c1" over "1,5") is too.
std::string difference(const SheetGrid& g, const TextImportChoice& choice, const GeneratedTable& t)
{
  const std::vector<std::string>& names = t.orig.empty() ? t.rows[0] : t.orig[0];
  if (t.rows.size() == 2 && names.size() == (t.rownames ? 2u : 1u) && g.rowcount() == 4 && !g.cell(3, 4).empty() &&
      g.cell(2, 4) == (names.back().empty() ? "1" : names.back()) && choice.firstcol == 3)
    return {};
  const std::string asread = difference(g, choice, t, t.rows, t.orig.empty() ? nullptr : &t.orig);
  if (asread.empty() || t.orig.empty()) return asread;
  return difference(g, choice, t, t.orig, nullptr).empty() ? std::string() : asread;
}

} // namespace

// Tables the import reads otherwise than the writer's reader without a word, each with its reason.
const struct {
  const char* file;
  int seed;
  const char* why;
} unsaid[] = {
  {"pandas_none.txt", 413,
   "pandas writes a text that is one quote without quotes; at the end of a line of three it counts as a quote left open "
   "under commas, and TABs inside texts split the lines alike"},
  {"r_table_comma_noquote.txt", 413, "as pandas' (above)"},
  {"readr_tsv.txt", 184, "readr writes a text's TAB between TABs as it is: the line holds a field more than its names"},
  {"readr_tsv.txt", 413, "as seed 184"},
  {"readr_tsv.txt", 432, "as seed 184"},
  {"readr_tsv.txt", 165, "a name with a blank over a line of a word and readr's doubled quotes outside quotes: two fields "
                         "between blanks on both lines"},
  {"readr_tsv.txt", 36,
   "readr writes a text's line break between TABs as it is: the lines are no records; readr reads ragged rows, the import "
   "a table whose names are one short under commas"},
};

TEST(TextGenerated, EveryWritersTablesLandAsItsReaderReadsThemOrAreSaid)
{
  const QByteArray larger = qgetenv("QARN_GENERATED");
  const QDir dir(larger.isEmpty() ? QStringLiteral(QARN_FIXTURES "/fileformats/generated") : QString::fromLocal8Bit(larger));
  const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
  // Every writer of the script has its file.
  EXPECT_EQ(files.size(), 23) << files.join(QLatin1Char(' ')).toStdString();
  std::size_t tables = 0, same = 0, said = 0;
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const std::vector<GeneratedTable> all = generatedtables(dir.filePath(name));
    EXPECT_FALSE(all.empty());
    for (const GeneratedTable& t : all) {
      ++tables;
      const TextLines lines(QByteArray::fromStdString(t.file));
      TextShape shape;
      const TextImportChoice choice = guesschoice(lines.text(), {}, &shape);
      SheetGrid g;
      QString error, notice;
      ASSERT_TRUE(importtext(lines, choice, g, error, &notice, {}, &shape)) << error.toStdString();
      const std::string diff = difference(g, choice, t);
      if (diff.empty()) {
        ++same;
      } else if (!notice.isEmpty()) {
        ++said;
      } else if (std::none_of(std::begin(unsaid), std::end(unsaid), [&](const auto& u) { return name == QLatin1String(u.file) && t.seed == u.seed; })) {
        ADD_FAILURE() << "seed " << t.seed << " lands otherwise unsaid (" << separatorbuttons[static_cast<std::size_t>(choice.separator)].text
                      << ", " << choice.firstcol << ", " << choice.firstrow << "): " << diff << "\n" << shownfield(t.file);
      }
    }
  }
  RecordProperty("tables", static_cast<int>(tables));
  RecordProperty("same", static_cast<int>(same));
  RecordProperty("said", static_cast<int>(said));
}
