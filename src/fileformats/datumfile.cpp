/*
 * Parses sections, taxon codes and level ranges token by token, and then paints the ranges into
 * the grid as cells of "1" and "0". Parsing ends before the grid is touched, so a malformed or too
 * large file leaves the cells as they were. Taxon k, counted from 0 in order of first appearance,
 * is held in column k + 5, after the attribute columns and the group column, and data rows start
 * at row 3. The dictionary comes last and splits its lines with the same tokenizer.
 */
#include "fileformats/datumfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "fileformats/exchange.h"
#include "numerics/numbers.h"
#include "workbench/dialogs.h"

namespace {

bool isseparator(char ch)
{
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ',' || ch == '-' || ch == ':' || ch == ';';
}

std::string upper(std::string t)
{
  for (char& ch : t)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return t;
}

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

// Skips separators and comments, then collects up to the next separator or brace: "A-12 {x}B"
// gives "A", "12" and "B". At the end the position stays put, so further calls give "EOF" again.
std::string BgTokenizer::BgToken()
{
  for (;;) {
    while (pos < s.size() && isseparator(s[pos])) ++pos;
    if (pos >= s.size()) return "EOF";
    if (s[pos] != '{') break;
    const std::size_t close = s.find('}', pos);
    pos = close == std::string_view::npos ? s.size() : close + 1;
  }
  const std::size_t b = pos;
  while (pos < s.size() && !isseparator(s[pos]) && s[pos] != '{') ++pos;
  std::string t(s.substr(b, pos - b));
  // A brace stays unread, or the next call would take the comment's words for tokens.
  if (pos < s.size() && s[pos] != '{') ++pos;   // the character that ended the token
  return t;
}

// Searches the raw text, so separators and braces inside a title do no harm. If the second quote
// is the last of 10 characters, q is 9 and the position is held at 10 instead of 11.
void BgTokenizer::skiptitle()
{
  std::size_t q = s.find('"', pos);
  if (q != std::string_view::npos) q = s.find('"', q + 1);
  pos = q == std::string_view::npos ? s.size() : std::min(s.size(), q + 2);
}

bool isbgdatumFile(const QByteArray& content)
{
  // The keyword and the first section, after a title, lie near the start: a large file is not
  // scanned for them. A table whose first column is named Datum has no SECTION after it.
  BgTokenizer t(unmarked(content).substr(0, 65536));
  if (upper(t.BgToken()) != "DATUM") return false;
  std::string key = upper(t.BgToken());
  while (key == "TITLE") {
    t.skiptitle();
    key = upper(t.BgToken());
  }
  return key == "SECTION";
}

// Takes the first token of a line as the code and the rest as the name, and appends both together,
// so the two lists share their indexes. They are emptied before the file is looked for: without a
// dictionary they stay empty.
void readbgdictionary(LoadedData& data, const QString& fname)
{
  data.dictionaryread = true;
  data.dictionarycode.clear();
  data.dictionaryname.clear();
  const QFileInfo info(fname);
  // Cuts at the last dot: "a.b.dat" looks for "a.b.dct".
  QString path = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dct");
  if (!QFileInfo::exists(path)) path = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".DCT");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray text = exchangetext(data, f.readAll(), QFileInfo(path).fileName());
  std::string_view all(text.constData(), static_cast<std::size_t>(text.size()));
  std::size_t b = 0;
  while (b < all.size() && data.dictionarycode.size() < 3000) {
    std::size_t e = all.find('\n', b);
    if (e == std::string_view::npos) e = all.size();
    const std::string_view line = all.substr(b, e - b);
    b = e + 1;
    // A tokenizer for each line keeps an unclosed comment from running into the next line.
    BgTokenizer t(line);
    const std::string code = t.BgToken();
    if (code == "EOF") continue;
    std::string name;
    // The cast keeps UTF-8 bytes, which are negative where char is signed; control characters such
    // as CR are dropped.
    for (char ch : line.substr(std::min(t.position(), line.size())))
      if (static_cast<unsigned char>(ch) >= ' ') name += ch;
    data.dictionarycode << qs(code);
    data.dictionaryname << qs(name);
  }
  dialogs().information(QStringLiteral("Dictionary file found and included"));
}

int ReadBgDatumFile(LoadedData& data, const QByteArray& content, QString& error)
{
  // Decoded like every data file, so that names reach the sheet (and later files) as the
  // characters they were.
  const QByteArray text = exchangetext(data, content);
  BgTokenizer tk(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  if (upper(tk.BgToken()) != "DATUM") return readdeclined;

  struct Entry {
    int column;
    long first, last;
  };
  struct Section {
    std::string name;
    long first = 0, last = 0;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections;
  std::vector<std::string> codes;
  std::unordered_map<std::string, int> columnof;
  QStringList warnings;
  long long rows = 0;

  auto integer = [&](const std::string& t, long& v, const std::string& section) {
    int i = 0;
    if (t != "EOF" && parseinteger(t, i)) {
      v = i;
      return true;
    }
    error = t == "EOF" ? QStringLiteral("The file ends inside section %1").arg(qs(section))
                       : QStringLiteral("Level \"%1\" in section %2 is not a whole number").arg(qs(t), qs(section));
    return false;
  };

  std::string t = tk.BgToken();
  // `t` holds a token that is read but not yet dealt with: the taxon loop stops at the next
  // "SECTION" and leaves it for this loop.
  while (t != "EOF") {
    const std::string key = upper(t);
    if (key == "TITLE") {
      tk.skiptitle();
      t = tk.BgToken();
      continue;
    }
    if (key != "SECTION") {
      error = QStringLiteral("\"%1\" stands where a section should begin").arg(qs(t));
      return 1;
    }
    Section sec;
    sec.name = tk.BgToken();
    if (sec.name == "EOF") {
      error = QStringLiteral("The file ends inside a section");
      return 1;
    }
    // The word before each level is passed over, whatever it is: "SECTION A x 3 y 12" gives levels
    // 3 to 12.
    tk.BgToken();
    if (!integer(tk.BgToken(), sec.first, sec.name)) return 1;
    tk.BgToken();
    if (!integer(tk.BgToken(), sec.last, sec.name)) return 1;
    if (sec.last < sec.first) {
      error = QStringLiteral("Section %1 ends at level %2, below its first level %3").arg(qs(sec.name)).arg(sec.last).arg(sec.first);
      return 1;
    }
    if (sec.last - sec.first + 1 > maxdatumspan) {
      error = QStringLiteral("Section %1 spans %2 levels; at most %3 can be read")
                  .arg(qs(sec.name)).arg(sec.last - sec.first + 1).arg(maxdatumspan);
      return 1;
    }
    rows += sec.last - sec.first + 1;
    for (t = tk.BgToken(); t != "EOF" && upper(t) != "SECTION"; t = tk.BgToken()) {
      // Codes keep their case, unlike the keywords; a code met before gets its old column back.
      auto [it, added] = columnof.try_emplace(t, static_cast<int>(codes.size()) + 5);
      if (added) codes.push_back(t);
      Entry e{it->second, 0, 0};
      if (!integer(tk.BgToken(), e.first, sec.name) || !integer(tk.BgToken(), e.last, sec.name)) return 1;
      if (e.last < e.first)
        warnings << QStringLiteral("Reversed FAD-LAD: taxon %1 in section %2").arg(qs(t), qs(sec.name));
      sec.entries.push_back(e);
    }
    sections.push_back(std::move(sec));
    // Checked after each section, so a huge file stops early. With at least 5 columns the rows
    // stay within 4 million, which keeps the int casts below in range.
    if ((rows + 3) * static_cast<long long>(codes.size() + 5) > maxdatumcells) {
      error = QStringLiteral("The file makes a sheet of more than %1 cells").arg(maxdatumcells);
      return 1;
    }
  }
  // Held back until now, so that a refused file shows its error alone.
  for (const QString& w : warnings) dialogs().warning(w);

  SheetGrid& g = data.grid;
  const int nrows = static_cast<int>(rows) + 3, ncols = static_cast<int>(codes.size()) + 5;
  g.resize(std::max(g.rowcount(), nrows), std::max(g.colcount(), ncols));
  g.setcell(1, 4, "Group");
  g.setcell(2, 4, "Section");
  g.setcell(0, 4, "Section");
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const int c = static_cast<int>(k) + 5;
    g.setcell(0, c, codes[k]);
    g.setcell(1, c, "-");
    g.setcell(2, c, codes[k]);
  }
  // Row attributes, names and the section column, row by row.
  std::vector<int> firstrow(sections.size());
  int r = 3;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    firstrow[s] = r;
    // Levels run downward: a section of levels 3 to 5 that starts at row 3 has level 5 in row 3
    // and level 3 in row 5.
    for (long level = sections[s].last; level >= sections[s].first; --level, ++r) {
      g.setcell(r, 1, "Black");
      g.setcell(r, 2, "Dot");
      g.setcell(r, 3, sections[s].name + "-" + std::to_string(level));
      g.setcell(r, 4, sections[s].name);
    }
  }
  // The ranges of each taxon, then each taxon column at once.
  struct Range {
    std::size_t section;
    long first, last;
  };
  std::vector<std::vector<Range>> ranges(codes.size());
  for (std::size_t s = 0; s < sections.size(); ++s)
    for (const Entry& e : sections[s].entries) ranges[static_cast<std::size_t>(e.column - 5)].push_back({s, e.first, e.last});
  constexpr int blockrows = SheetGrid::blockrows;
  std::vector<std::string_view> texts(blockrows);
  // How many ranges cover each row, as differences: a range costs two entries however many rows
  // it spans, and a taxon given the same long range many times stays quick.
  std::vector<long> starts(static_cast<std::size_t>(nrows) + 1);
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const int c = static_cast<int>(k) + 5;
    std::fill(starts.begin(), starts.end(), 0);
    for (const Range& rg : ranges[k]) {
      const Section& sec = sections[rg.section];
      // Rows run from the section's last level down to its first.
      const long top = std::min(rg.last, sec.last), bottom = std::max(rg.first, sec.first);
      // A range outside its section, or a reversed one, ends up here and paints nothing; the taxon
      // still has its column.
      if (top < bottom) continue;
      // In a section of levels 3 to 12 from row 3, a taxon found from 5 to 8 adds 1 at row 7 and
      // takes 1 off at row 11, so the running sum marks rows 7 to 10. A range that reaches the
      // last row uses the extra entry at nrows.
      ++starts[static_cast<std::size_t>(firstrow[rg.section] + (sec.last - top))];
      --starts[static_cast<std::size_t>(firstrow[rg.section] + (sec.last - bottom)) + 1];
    }
    long cover = 0;
    for (int blk = 0; blk * blockrows < nrows; ++blk) {
      for (int i = 0; i < blockrows; ++i) {
        const int row = blk * blockrows + i;
        if (row < nrows) cover += starts[static_cast<std::size_t>(row)];
        // A block is written whole, so the heading rows and the rows past the data are handed back
        // as they are.
        if (row < 3 || row >= nrows) texts[static_cast<std::size_t>(i)] = g.cell(row, c);
        else texts[static_cast<std::size_t>(i)] = cover > 0 ? "1" : "0";
      }
      g.setblock(c, blk, texts.data());
    }
  }
  readbgdictionary(data, data.path);
  return 0;
}
