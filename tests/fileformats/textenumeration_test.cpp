// Every small table (one to four columns, one to three rows, with and without names and row
// names, one cell or every data cell holding a field of each kind) as R, data.table, pandas and
// Python's csv module write it, read through the import's defaults and compared cell by cell with
// the table and with the writer's own reading (tests/fixtures/fileformats/enumeration).

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "escapedfields.h"
#include "fileformats/textimport.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

QString fixture(const char* name)
{
  return QStringLiteral(QARN_FIXTURES "/fileformats/enumeration/") + QLatin1String(name);
}

std::vector<std::string> filelines(const char* name)
{
  QFile f(fixture(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  std::vector<std::string> out;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (!l.isEmpty()) out.push_back(l.toStdString());
  return out;
}

struct Table {
  bool names = false, rownames = false;
  std::size_t width = 0;   // fields a line, the row name's included
  Rows rows;               // as the lines hold them: names (an empty corner above row names), rows
};

std::map<int, Table> tables()
{
  std::map<int, Table> out;
  for (const std::string& l : filelines("cases.txt")) {
    const std::vector<std::string> f = escapedfields(l);
    Table t;
    t.names = f[1] == "1";
    t.rownames = f[2] == "1";
    t.width = std::stoul(f[3]) + (t.rownames ? 1 : 0);
    for (std::size_t k = 4; k + t.width <= f.size(); k += t.width) t.rows.emplace_back(f.begin() + k, f.begin() + k + t.width);
    out[std::stoi(f[0])] = t;
  }
  return out;
}

// The sheet's cells from the first line's row and column on, as many a row as the table's lines
// hold, and whether a field stands beyond them.
Rows sheetrows(const SheetGrid& g, const TextImportChoice& c, std::size_t width, bool& wider)
{
  Rows out;
  wider = false;
  for (int r = c.firstrow; r < g.rowcount(); ++r) {
    std::vector<std::string> row;
    for (int k = 0; k < static_cast<int>(width); ++k) row.emplace_back(g.cell(r, c.firstcol + k));
    // Beyond the table nothing, but the names the sheet gives its columns.
    const int beyond = c.firstcol + static_cast<int>(width);
    if (beyond < g.colcount() && g.cell(r, beyond) != (r == 2 ? std::to_string(beyond - 3) : std::string())) wider = true;
    out.push_back(std::move(row));
  }
  return out;
}

// The rows as the sheet holds them: an empty row name is the row's number, so is an empty column
// name the column's, and a sheet has four rows at least (empty ones below a short file).
bool sameassheet(const Rows& ours, Rows want, const TextImportChoice& c)
{
  if (c.firstcol == 3)
    for (std::size_t r = 0; r < want.size(); ++r)
      if (c.firstrow + static_cast<int>(r) >= 3 && want[r][0].empty()) want[r][0] = std::to_string(c.firstrow + static_cast<int>(r) - 2);
  // A name the file leaves empty (no field for it) is the column's number.
  if (c.firstrow == 2 && !want.empty() && !ours.empty())
    for (std::size_t k = c.firstcol == 3 ? 1 : 0; k < want[0].size(); ++k)
      if (want[0][k].empty() && ours[0][k] == std::to_string(c.firstcol + static_cast<int>(k) - 3)) want[0][k] = ours[0][k];
  if (ours.size() < want.size()) return false;
  for (std::size_t r = want.size(); r < ours.size(); ++r)
    if (c.firstrow + static_cast<int>(r) >= 4 || std::any_of(ours[r].begin() + (c.firstcol == 3 ? 1 : 0), ours[r].end(), [](const std::string& s) { return !s.empty(); }))
      return false;
  return std::equal(want.begin(), want.end(), ours.begin());
}

// Where the writer's own reader loses the table, the import reads the table: a line holding only
// an empty text, which R takes for a blank line, fread's quotes in files of a few lines, a text
// that pandas reads as a number. Between commas and semicolons the import cuts blanks and TABs at
// the end of a field written without quotes (as hands and loggers pad their columns), which
// fwrite and pandas write so.
Rows cutunquotedends(const Rows& rows, std::string_view file)
{
  Rows out = rows;
  for (auto& row : out)
    for (std::string& cell : row) {
      std::size_t e = cell.size();
      while (e > 0 && (cell[e - 1] == ' ' || cell[e - 1] == '\t')) --e;
      // Written without quotes: the file holds the text followed by its separator or line break.
      if (e < cell.size() && cell.find_first_of(",;\n\"") == std::string::npos && file.find("\"" + cell + "\"") == std::string_view::npos)
        cell.resize(e);
    }
  return out;
}

struct Writer {
  const char* file;
  TextSeparator separator;
};

} // namespace

TEST(TextEnumeration, EverySmallTableReadsAsWritten)
{
  const std::map<int, Table> cases = tables();
  ASSERT_EQ(cases.size(), 7920u);
  const Writer writers[] = {
    {"csv.txt", TextSeparator::Comma},   {"csv2.txt", TextSeparator::Semicolon}, {"tab.txt", TextSeparator::Tab},
    {"fwrite.txt", TextSeparator::Comma}, {"pandas.txt", TextSeparator::Comma}, {"pycsv.txt", TextSeparator::Comma},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.file);
    const std::vector<std::string> lines = filelines(w.file);
    ASSERT_FALSE(lines.empty());
    std::size_t read = 0, aspeer = 0, failed = 0, otherseparator = 0;
    for (std::size_t i = 0; i < lines.size();) {
      const std::vector<std::string> head = escapedfields(lines[i++]);
      ASSERT_EQ(head.size(), 2u) << lines[i - 1];
      const int id = std::stoi(head[0]);
      const std::string& file = head[1];
      Rows peer;
      bool peerfailed = false;
      for (; i < lines.size() && (lines[i].rfind("read\t", 0) == 0 || lines[i] == "error"); ++i) {
        if (lines[i] == "error") peerfailed = true;
        else {
          const std::vector<std::string> f = escapedfields(lines[i]);
          peer.emplace_back(f.begin() + 1, f.end());
        }
      }
      const Table& t = cases.at(id);
      if (peer.empty() && !peerfailed) peer = t.rows;

      const TextLines text(QByteArray::fromStdString(file));
      TextImportChoice choice = guesschoice(text.text());
      // Whether a first line of texts names the columns, and a first column of texts names the
      // rows, the text alone cannot tell: the test says it as the writer was told.
      choice.firstrow = t.names ? 2 : 3;
      choice.firstcol = t.rownames ? 3 : 4;
      bool astable = false, likepeer = false;
      auto readwith = [&](const TextImportChoice& c) {
        SheetGrid g;
        QString error;
        EXPECT_TRUE(importtext(text, c, g, error)) << error.toStdString();
        bool wider = false;
        const Rows ours = sheetrows(g, c, t.width, wider);
        astable = !wider && (sameassheet(ours, t.rows, c) || sameassheet(ours, cutunquotedends(t.rows, file), c));
        likepeer = !wider && !peerfailed && (sameassheet(ours, peer, c) || sameassheet(ours, cutunquotedends(peer, file), c));
        return ours;
      };
      const Rows ours = readwith(choice);
      ++read;
      // A table of a few lines whose texts hold another separator unquoted (fwrite, pandas and
      // Python's csv writer quote only their own) may split as evenly under that one, which the
      // guess takes, and a table of one column (or of lines that all end with a separator, as a
      // logger's) splits under none, so that the dialog's default, TAB, stands: the lines alone
      // cannot tell, and under the writer's separator the import reads the table.
      const bool defaulted = choice.separator == TextSeparator::Tab && !scantext(text.text(), TextSeparator::Tab).fits();
      if (!astable && !likepeer && choice.separator != w.separator && (defaulted || scantext(text.text(), choice.separator).fits())) {
        TextImportChoice own = choice;
        own.separator = w.separator;
        readwith(own);
        if (astable || likepeer) {
          ++otherseparator;
          continue;
        }
      }
      aspeer += likepeer ? 1 : 0;
      if (!astable && !likepeer) {
        ++failed;
        if (failed <= 12) {
          std::string shown;
          for (const auto& row : ours) {
            for (const auto& cell : row) shown += "[" + cell + "]";
            shown += " / ";
          }
          ADD_FAILURE() << "case " << id << " file \"" << file << "\" separator " << static_cast<int>(choice.separator)
                        << " read as " << shown;
        }
      }
    }
    EXPECT_EQ(failed, 0u) << "of " << read << " tables, " << aspeer << " read as the writer's own reader reads them";
    // The tables the guess splits otherwise stay few: the tiny ones alone.
    EXPECT_LE(otherseparator, read / 20);
    EXPECT_EQ(read, cases.size());
  }
}
