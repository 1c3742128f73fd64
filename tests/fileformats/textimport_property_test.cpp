// Random tables written as R and spreadsheets write delimited text, under every separator the
// import dialog offers, and read back with the import's defaults: every cell lands as written, or
// the import's notes name the line of its row. The tables put quoted texts that start or end with
// separators, quotes and line breaks, numbers grouped in thousands and lines that do not fit (as a
// hand edits them) at any line of the file.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fileformats/textimport.h"

namespace {

struct Table {
  std::vector<std::string> names;   // the row names' column first
  struct Row {
    std::vector<std::string> cells;   // the row name first
    bool odd = false;                 // written as a hand may have edited it: one field more
    std::size_t line = 0;             // of the file, from 1
  };
  std::vector<Row> rows;
  std::size_t grouped = 0;   // the column of numbers grouped in thousands
};

// How a writer writes a table.
struct Writer {
  const char* name;
  TextSeparator sep;
  char decimal;
  enum Quoting { AllTexts, Needed } quoting;
  bool escapes;         // a quote in a text as \" (write.table), else doubled
  bool corner;          // a field over the row names (write.csv, spreadsheets), else none (write.table)
  const char* missing;  // what stands for a missing number
  const char* eol;
  bool bom;
};

const Writer writers[] = {
  {"write.csv", TextSeparator::Comma, '.', Writer::AllTexts, false, true, "NA", "\n", false},
  {"spreadsheet, points", TextSeparator::Comma, '.', Writer::Needed, false, true, "", "\r\n", true},
  {"write.csv2", TextSeparator::Semicolon, ',', Writer::AllTexts, false, true, "NA", "\n", false},
  {"spreadsheet, decimal commas", TextSeparator::Semicolon, ',', Writer::Needed, false, true, "", "\r\n", true},
  {"write.table, TABs", TextSeparator::Tab, '.', Writer::AllTexts, true, false, "NA", "\n", false},
  {"spreadsheet, TABs", TextSeparator::Tab, '.', Writer::Needed, false, true, "", "\r\n", false},
  {"write.table", TextSeparator::Whitespace, '.', Writer::AllTexts, true, false, "NA", "\n", false},
  {"write.table, quotes doubled", TextSeparator::Whitespace, ',', Writer::AllTexts, false, false, "NA", "\r\n", false},
};

char separatorchar(TextSeparator sep)
{
  switch (sep) {
  case TextSeparator::Tab: return '\t';
  case TextSeparator::Whitespace: return ' ';
  case TextSeparator::Comma: return ',';
  case TextSeparator::Semicolon: return ';';
  }
  return ' ';
}

// Texts with separators, quotes, line breaks and blanks at their start and end, alone and inside.
const std::vector<std::string> awkward = {
  "plain", "see also,", "see also;", ",starts", ";starts", "ends,\n", "\nstarts", "see Smith,\nand Jones,",
  ",\nafter a comma", ";\nafter a semicolon", "  \nafter blanks", "\"", "say \"hi\"", "\"quoted\"", "tab\there", "\t",
  "\n", ",", ";", " ", "", "x\ny", " lead", "trail ", "5'11\"", "M\u00fcller", "\t\n", "\"\n", "\n\"", "two\n\nbreaks",
  ", ", " ;",
};

Table generate(std::mt19937& random, const Writer& w)
{
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Table t;
  t.names = {w.corner ? (below(2) ? "Site" : "") : "", "depth (m)", "note, free", "count", "remark; last"};
  t.grouped = 3;
  const std::size_t nrows = 1 + below(40);
  const char group = w.decimal == '.' ? ',' : '.';
  for (std::size_t i = 0; i < nrows; ++i) {
    Table::Row row;
    row.cells.push_back(i % 7 == 3 ? "M\u00fcller, " + std::to_string(i) : "s" + std::to_string(i + 1));
    std::string number = below(8) == 0 ? std::string(w.missing) : std::to_string(below(1000)) + w.decimal + std::to_string(below(100));
    row.cells.push_back(number);
    row.cells.push_back(awkward[below(awkward.size())]);
    row.cells.push_back(std::to_string(1 + below(99)) + group + std::to_string(100 + below(900)));
    row.cells.push_back(below(3) == 0 ? awkward[below(awkward.size())] : "end " + std::to_string(i));
    t.rows.push_back(row);
  }
  // A line that does not fit among ten that do, anywhere: the first row, the last or between.
  if (nrows >= 10)
    for (std::size_t k = 0; k < nrows / 10; ++k) t.rows[k == 0 && below(2) ? 0 : k == 1 ? nrows - 1 : below(nrows)].odd = true;
  return t;
}

bool needsquotes(const std::string& cell, const Writer& w)
{
  const char sep = separatorchar(w.sep);
  return cell.find_first_of(std::string("\"\r\n") + sep) != std::string::npos ||
         (w.sep == TextSeparator::Tab && cell.find('\t') != std::string::npos) ||
         (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ' || cell.front() == '\t' || cell.back() == '\t'));
}

std::string quoted(const std::string& cell, const Writer& w)
{
  std::string out = "\"";
  for (const char c : cell) {
    if (c == '"') out += w.escapes ? "\\" : "\"";
    out += c;
  }
  return out + "\"";
}

// The text the writer makes, and the line each row starts on.
std::string write(Table& t, const Writer& w)
{
  const std::string sep(1, separatorchar(w.sep));
  auto field = [&](const std::string& cell, bool text) {
    if (!text) return cell;
    return w.quoting == Writer::AllTexts || needsquotes(cell, w) ? quoted(cell, w) : cell;
  };
  std::string out = w.bom ? "\xEF\xBB\xBF" : "";
  std::vector<std::string> fields;
  for (std::size_t k = w.corner ? 0 : 1; k < t.names.size(); ++k) fields.push_back(field(t.names[k], true));
  std::size_t line = 1;
  auto writeline = [&](const std::vector<std::string>& f) {
    for (std::size_t k = 0; k < f.size(); ++k) {
      out += (k ? sep : "") + f[k];
      for (const char c : f[k]) line += c == '\n' ? 1 : 0;
    }
    out += w.eol;
    ++line;
  };
  writeline(fields);
  for (Table::Row& row : t.rows) {
    row.line = line;
    fields.clear();
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      const bool number = k == 1;   // NA too, as R writes it
      // The odd row: a text with the separator in it, written without quotes.
      fields.push_back(row.odd && k == 4 ? "Smith" + sep + "J" : field(row.cells[k], !number));
    }
    writeline(fields);
  }
  return out;
}

// The lines the notes name as holding another number of fields than the rest.
std::set<std::size_t> namedlines(const QString& notes)
{
  std::set<std::size_t> lines;
  static const QRegularExpression one(QStringLiteral("^Line (\\d+) holds \\d+ fields? where"));
  static const QRegularExpression each(QStringLiteral("(\\d+) \\(\\d+ fields?\\)"));
  for (const QString& note : notes.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = one.match(note);
    if (m.hasMatch()) lines.insert(m.captured(1).toULongLong());
    if (note.startsWith(QLatin1String("Lines ")) && note.contains(QLatin1String("hold another number of fields"))) {
      EXPECT_FALSE(note.contains(QLatin1String(" more hold"))) << "every line named: " << note.toStdString();
      for (auto it = each.globalMatch(note); it.hasNext();) lines.insert(it.next().captured(1).toULongLong());
    }
  }
  return lines;
}

std::string shown(std::string s)
{
  std::string out;
  for (const char c : s)
    out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

TEST(TextImportProperty, EveryCellLandsAsWrittenOrItsLineIsNamed)
{
  // Every separator the dialog offers has its writers here.
  std::set<TextSeparator> covered;
  for (const Writer& w : writers) covered.insert(w.sep);
  for (const SeparatorButton& b : separatorbuttons) EXPECT_TRUE(covered.count(b.separator)) << b.text << " is not written";

  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    std::mt19937 random(20261214);
    for (int n = 0; n < 200; ++n) {
      Table t = generate(random, w);
      const std::string text = write(t, w);
      SCOPED_TRACE("table " + std::to_string(n) + ":\n" + shown(text));
      const TextLines lines(QByteArray::fromStdString(text));
      const TextImportChoice choice = guesschoice(lines.text());
      ASSERT_EQ(choice.separator, w.sep);
      ASSERT_EQ(choice.firstcol, 3);
      ASSERT_EQ(choice.firstrow, 2);
      SheetGrid g;
      QString error, notice;
      ASSERT_TRUE(importtext(lines, choice, g, error, &notice)) << error.toStdString();
      const std::set<std::size_t> named = namedlines(notice);
      ASSERT_EQ(g.rowcount(), static_cast<int>(t.rows.size()) + 3) << "rows joined or split: " << notice.toStdString();
      for (std::size_t k = 0; k < t.names.size(); ++k)
        EXPECT_EQ(shown(std::string(g.cell(2, 3 + static_cast<int>(k)))), shown(t.names[k])) << "name " << k;
      std::set<std::size_t> odd;
      for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const Table::Row& row = t.rows[i];
        if (row.odd) odd.insert(row.line);
        const int r = static_cast<int>(i) + 3;
        bool same = g.cell(r, 3 + static_cast<int>(row.cells.size())).empty();
        for (std::size_t k = 0; k < row.cells.size(); ++k) same = same && g.cell(r, 3 + static_cast<int>(k)) == row.cells[k];
        if (!same && !row.odd) {
          std::string got;
          for (std::size_t k = 0; k <= row.cells.size(); ++k) got += shown(std::string(g.cell(r, 3 + static_cast<int>(k)))) + "|";
          EXPECT_TRUE(named.count(row.line)) << "row " << i + 1 << " (line " << row.line << ") differs unnamed: " << got;
        }
      }
      for (const std::size_t l : odd) EXPECT_TRUE(named.count(l)) << "the odd line " << l << " unnamed: " << notice.toStdString();
      // The numbers grouped in thousands are said.
      EXPECT_TRUE(notice.contains(QStringLiteral("The numbers of column \"count\" look grouped in thousands")))
          << notice.toStdString();
    }
  }
}

} // namespace
