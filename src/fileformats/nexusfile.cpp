#include "fileformats/nexusfile.h"

#include <algorithm>

#include "fileformats/exchange.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"

namespace {

bool nexusspace(char ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ','; }
bool ispunct(char ch) { return ch == '(' || ch == ')' || ch == ';' || ch == '='; }
bool endsword(char ch) { return nexusspace(ch) || ispunct(ch); }

// The stream of characters with one character of look-ahead, and its tokens.
class Scanner {
public:
  explicit Scanner(std::string_view text) : s(text) {}

  bool eof() const { return pos >= s.size(); }
  char current() const { return eof() ? '\0' : s[pos]; }
  void advance() { ++pos; }
  std::size_t position() const { return pos; }
  std::string_view rest(std::size_t from, std::size_t to) const { return s.substr(from, to - from); }
  void seek(std::size_t to) { pos = to; }
  // The line around position p: where it starts and where it ends (before its line break).
  std::size_t linestart(std::size_t p) const
  {
    const std::size_t b = s.find_last_of("\r\n", p == 0 ? 0 : p - 1);
    return p == 0 || b == std::string_view::npos ? 0 : b + 1;
  }
  std::size_t lineend(std::size_t p) const { return std::min(s.find_first_of("\r\n", p), s.size()); }
  // The line number of position p, from 1.
  long long lineof(std::size_t p) const { return 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(p, s.size())), '\n'); }

  // Reads to the matching "]" (comments nest) and one character beyond.
  void skipcomment()
  {
    int depth = 0;
    while (!eof()) {
      const char ch = s[pos++];
      if (ch == '[') ++depth;
      else if (ch == ']' && --depth == 0) return;
    }
  }
  // The current character once comments are passed over.
  char noncomment()
  {
    while (current() == '[') skipcomment();
    return current();
  }
  // The next token; false at the end of the file.
  bool next(std::string& token)
  {
    token.clear();
    while (!eof() && nexusspace(noncomment())) ++pos;
    if (eof()) return false;
    const char ch = s[pos];
    if (ch == '\'') {
      ++pos;
      while (!eof()) {
        if (s[pos] == '\'') {
          if (pos + 1 < s.size() && s[pos + 1] == '\'') {
            token += '\'';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        token += s[pos++];
      }
      return true;
    }
    if (ispunct(ch)) {
      token = ch;
      ++pos;
      return true;
    }
    while (!eof()) {
      const char c = noncomment();
      if (eof() || endsword(c)) break;
      token += c;
      ++pos;
    }
    return true;
  }
  // Passes tokens up to and including ";" or the end of the file.
  void skiptosemicolon()
  {
    std::string t;
    while (next(t))
      if (t == ";") return;
  }

private:
  std::string_view s;
  std::size_t pos = 0;
};

std::string blankstounderscores(std::string t)
{
  std::replace(t.begin(), t.end(), ' ', '_');
  return t;
}

// The reader's state across the blocks of one file.
struct NexusReader {
  Scanner& in;
  SheetGrid& g;
  StateMatrix states;
  QString& error;
  long long filebytes = 0;
  long long ntax = 0, nchar = 0;
  bool interleave = false, continuous = false, matchgiven = false;
  long long blockwidth = 0;   // the states the first taxon of an interleaved block gave
  std::string missing = "?", gap = "?", matchchar = "\xC2\xA7";
  bool polymorphism = false;
  bool matrixread = false;
  // Names of the taxa (rows from 3) and characters (columns from 4) in the order the file gives
  // them, a later one replacing an earlier; empty: not named. The sheet grows once, at the end.
  std::vector<std::string> taxonnames{}, charnames{};
  std::size_t taxlabels = 0, charlabels = 0;

  bool fail(const QString& why)
  {
    error = why;
    return false;
  }

  static std::string firstchar(const std::string& t)
  {
    return t.substr(0, std::min<std::size_t>(t.size(), static_cast<std::size_t>(utf8length(static_cast<unsigned char>(t[0])))));
  }

  bool dimensions()
  {
    std::string t;
    while (in.next(t) && t != ";") {
      const std::string key = uppercased(t);
      if (key != "NTAX" && key != "NCHAR") continue;
      std::string eq, value;
      long long v = 0;
      if (!in.next(eq) || eq != "=" || !in.next(value) || !wholenumber(value, v) || v < 0)
        return fail(QStringLiteral("The DIMENSIONS command gives no whole number for %1").arg(qtext(key)));
      (key == "NTAX" ? ntax : nchar) = v;
    }
    return true;
  }

  static void name(std::vector<std::string>& names, std::size_t i, std::string text)
  {
    if (names.size() <= i) names.resize(i + 1);
    names[i] = std::move(text);
  }

  void labels(bool taxa)
  {
    std::string t;
    while (in.next(t) && t != ";") {
      if (taxa) name(taxonnames, taxlabels++, blankstounderscores(t));
      else name(charnames, charlabels++, blankstounderscores(t));
    }
  }

  bool format()
  {
    std::string t;
    bool have = in.next(t);
    while (have && t != ";") {
      const std::string key = uppercased(t);
      if (key == "INTERLEAVE") {
        interleave = true;
        have = in.next(t);
        if (have && t == "=") {
          std::string v;
          if (in.next(v) && uppercased(v) == "NO") interleave = false;
          have = in.next(t);
        }
        continue;
      }
      if (key == "TRANSPOSE")
        return fail(QStringLiteral("Transposed matrices (FORMAT TRANSPOSE) are not read: write the matrix with one taxon per row"));
      if (key == "DATATYPE") {
        std::string eq, v;
        have = in.next(eq);
        if (have && eq == "=") {
          if (in.next(v)) continuous = uppercased(v) == "CONTINUOUS";
          have = in.next(t);
        } else {
          t = eq;
        }
        continue;
      }
      if (key == "MISSING" || key == "GAP" || key == "MATCHCHAR") {
        std::string eq, v;
        have = in.next(eq);
        if (have && eq == "=") {
          if (!in.next(v) || v.empty() || v == ";")
            return fail(QStringLiteral("The FORMAT command gives no character for %1").arg(qtext(key)));
          (key == "MISSING" ? missing : key == "GAP" ? gap : matchchar) = firstchar(v);
          matchgiven |= key == "MATCHCHAR";
          have = in.next(t);
        } else {
          t = eq;
        }
        continue;
      }
      have = in.next(t);
    }
    return true;
  }

  // One state of the matrix at the current character (after comments); its text in `state`.
  void readstate(std::string& state)
  {
    const char ch = in.current();
    if (ch == '(' || ch == '{') {
      const std::size_t from = in.position();
      while (!in.eof() && in.current() != ')' && in.current() != '}') in.advance();
      if (!in.eof()) in.advance();
      state.assign(in.rest(from, in.position()));
      polymorphism = true;
      return;
    }
    const std::size_t from = in.position();
    if (continuous) {
      // A continuous character is a number: a word up to a blank.
      while (!in.eof() && !nexusspace(in.current()) && in.current() != ';' && in.current() != '[') in.advance();
    } else {
      const int len = utf8length(static_cast<unsigned char>(ch));
      for (int i = 0; i < len && !in.eof(); ++i) in.advance();
    }
    state.assign(in.rest(from, in.position()));
    if (state == missing || state == gap) state.assign(1, '?');
  }

  // A state that is the MATCHCHAR takes the first taxon's state of its character.
  bool matched(int row, long long k, std::string& state, const std::string& name)
  {
    if (!matchgiven || state != matchchar) return true;
    const std::string_view first = row > 0 ? states.get(0, static_cast<int>(k)) : std::string_view();
    if (first.empty())
      return fail(QStringLiteral("Taxon %1 of the MATRIX matches (MATCHCHAR %2) a character the first taxon does not have")
                      .arg(qtext(name), qtext(matchchar)));
    state.assign(first);
    return true;
  }

  bool matrix(bool& endedatsemicolon)
  {
    long long t = 0, s = 0, taxaread = 0;
    std::string name, state;
    endedatsemicolon = false;
    matrixread = true;
    for (;; ++t) {
      bool have = in.next(name);
      while (have && name != ";" && name.rfind(matchchar, 0) == 0) have = in.next(name);
      if (!have) break;
      if (name == ";") {
        endedatsemicolon = true;
        break;
      }
      // Checked at the first taxon: an empty matrix needs no dimensions.
      if (nchar <= 0) return fail(QStringLiteral("The MATRIX comes without a number of characters (NCHAR) above 0"));
      if (interleave && ntax <= 0) return fail(QStringLiteral("An interleaved MATRIX needs a number of taxa (NTAX) above 0"));
      const long long taxon = interleave ? t % ntax : t;
      if (taxon + 3 >= 2147483647LL - 1) return fail(QStringLiteral("The MATRIX has too many taxa"));
      const int row = static_cast<int>(taxon);
      const std::size_t nameend = in.position();
      NexusReader::name(taxonnames, static_cast<std::size_t>(row), name);
      states.touchrow(row);
      long long k = 0;
      if (!interleave) {
        while (k < nchar) {
          while (!in.eof()) {
            const char ch = in.noncomment();
            if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') in.advance();
            else break;
          }
          if (in.eof() || in.current() == ';') break;
          readstate(state);
          if (!matched(row, k, state, name)) return false;
          states.set(row, static_cast<int>(k), state);
          ++k;
        }
        if (k < nchar)
          return fail(QStringLiteral("Taxon %1 of the MATRIX has %2 of its %3 states").arg(qtext(name)).arg(k).arg(nchar));
        // More on the taxon's line: its name had blanks (unquoted, as some writers leave it), or
        // the taxon has more states than NCHAR.
        while (!in.eof() && (in.noncomment() == ' ' || in.current() == '\t')) in.advance();
        if (!in.eof() && in.current() != '\r' && in.current() != '\n' && in.current() != ';') {
          std::string full;
          std::vector<std::string> line;
          if (!splitname(name, nameend, nchar, full, line))
            return fail(QStringLiteral("Taxon %1 of the MATRIX has more than its %2 states (NCHAR) on line %3")
                            .arg(qtext(name)).arg(nchar).arg(in.lineof(in.position())));
          NexusReader::name(taxonnames, static_cast<std::size_t>(row), full);
          for (std::size_t j = 0; j < line.size(); ++j) {
            if (!matched(row, static_cast<long long>(j), line[j], full)) return false;
            states.set(row, static_cast<int>(j), line[j]);
          }
        }
        ++taxaread;
        if (t + 1 == ntax) {
          // The MATRIX ends with its last taxon: one more would be left out.
          std::string after;
          if (in.next(after) && after != ";")
            return fail(QStringLiteral("The MATRIX holds more than its %1 taxa (NTAX): \"%2\" on line %3 follows the last")
                            .arg(ntax).arg(qtext(after)).arg(in.lineof(in.position())));
          endedatsemicolon = after == ";";
          break;
        }
      } else {
        std::vector<std::string> line;
        for (;;) {
          while (!in.eof()) {
            const char ch = in.noncomment();
            if (ch == ' ' || ch == '\t') in.advance();
            else break;
          }
          if (in.eof() || in.current() == '\r' || in.current() == '\n' || in.current() == ';') break;
          readstate(state);
          line.push_back(state);
        }
        // The taxa of a block give as many states as its first; a taxon that gives more had blanks
        // in its name (unquoted, as some writers leave it).
        std::string full = name;
        if (t % ntax == 0) blockwidth = static_cast<long long>(line.size());
        else if (static_cast<long long>(line.size()) != blockwidth && !splitname(name, nameend, blockwidth, full, line))
          return fail(QStringLiteral("Taxon %1 of the MATRIX has %2 states on line %3, where the first taxon of its block has %4")
                          .arg(qtext(name)).arg(line.size()).arg(in.lineof(nameend)).arg(blockwidth));
        if (s + static_cast<long long>(line.size()) > nchar)
          return fail(QStringLiteral("Taxon %1 of the MATRIX has more than %2 states").arg(qtext(full)).arg(nchar));
        NexusReader::name(taxonnames, static_cast<std::size_t>(row), full);
        for (std::size_t j = 0; j < line.size(); ++j) {
          if (!matched(row, s + static_cast<long long>(j), line[j], full)) return false;
          states.set(row, static_cast<int>(s + static_cast<long long>(j)), line[j]);
        }
        k = static_cast<long long>(line.size());
        if ((t + 1) % ntax == 0) {
          s += k;
          if (s == nchar) break;
        }
      }
    }
    if (interleave && t > 0 && s != nchar)
      return fail(QStringLiteral("The interleaved MATRIX ends after %1 of its %2 characters").arg(s).arg(nchar));
    // A file cut short after a whole taxon.
    if (!interleave && !endedatsemicolon && in.eof() && taxaread < ntax)
      return fail(QStringLiteral("The file ends after %1 of the %2 taxa of its MATRIX").arg(taxaread).arg(ntax));
    if (!interleave && endedatsemicolon && taxaread < ntax)
      return fail(QStringLiteral("The MATRIX holds %1 of its %2 taxa (NTAX)").arg(taxaread).arg(ntax));
    return true;
  }

  // Re-reads the line of a taxon whose name was read as its first word: when the line holds the
  // name, then `count` states after a blank (and nothing else), `full` is the whole name and
  // `line` the states, and the scanner moves to the line's end. False when it does not, or holds
  // comments, quotes or polymorphisms, which leave the split unclear.
  bool splitname(const std::string& name, std::size_t nameend, long long count, std::string& full, std::vector<std::string>& line)
  {
    if (continuous || nameend < name.size() || count <= 0) return false;
    const std::size_t from = in.linestart(nameend), to = in.lineend(nameend);
    std::string_view text = in.rest(from, to);
    const std::size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) text = text.substr(0, semicolon);
    if (nameend - name.size() < from || text.find_first_of("[](){}'") != std::string_view::npos) return false;
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < text.size();) {
      if (text[p] != ' ' && text[p] != '\t') starts.push_back(p);
      p += std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(text[p]))), text.size() - p);
    }
    if (static_cast<long long>(starts.size()) <= count) return false;
    const std::size_t firststate = starts.size() - static_cast<std::size_t>(count), first = starts[firststate];
    const std::string_view whole = trimmed(text.substr(0, first));
    if (text[first - 1] != ' ' && text[first - 1] != '\t') return false;
    if (whole.substr(0, name.size()) != name) return false;
    full.assign(whole);
    line.clear();
    for (std::size_t j = firststate; j < starts.size(); ++j) {
      const std::size_t end = j + 1 < starts.size() ? starts[j + 1] : text.size();
      std::string state(trimmed(text.substr(starts[j], end - starts[j])));
      if (state == missing || state == gap) state.assign(1, '?');
      line.push_back(std::move(state));
    }
    in.seek(from + text.size());
    return true;
  }

  bool datablock()
  {
    in.skiptosemicolon();
    std::string t;
    while (in.next(t)) {
      const std::string cmd = uppercased(t);
      if (cmd == "END" || cmd == "ENDBLOCK") return true;
      if (cmd == ";") continue;
      if (cmd == "DIMENSIONS") {
        if (!dimensions()) return false;
      } else if (cmd == "CHARLABELS") {
        labels(false);
      } else if (cmd == "TAXLABELS") {
        labels(true);
      } else if (cmd == "FORMAT") {
        if (!format()) return false;
      } else if (cmd == "MATRIX") {
        bool semicolon = false;
        if (!matrix(semicolon)) return false;
        if (!semicolon) in.skiptosemicolon();
      } else {
        in.skiptosemicolon();
      }
    }
    return true;
  }

  void otherblock()
  {
    std::string t;
    while (in.next(t)) {
      const std::string cmd = uppercased(t);
      if (cmd == "END" || cmd == "ENDBLOCK") return;
      if (t != ";") in.skiptosemicolon();
    }
  }

  bool read()
  {
    std::string t;
    in.next(t);   // #NEXUS
    for (;;) {
      bool found = false;
      while (in.next(t))
        if (uppercased(t) == "BEGIN") {
          found = true;
          break;
        }
      if (!found || !in.next(t)) break;
      const std::string block = uppercased(t);
      if (block == "DATA" || block == "CHARACTERS" || block == "TAXA") {
        if (!datablock()) return false;
      } else if (block != "TREES") {
        otherblock();
      }
      if (in.eof()) break;
      in.skiptosemicolon();
    }
    if (!matrixread) return fail(QStringLiteral("The Nexus file holds no data matrix (MATRIX)"));
    // The names and states go in last, at once: the sheet grows once, by what the file holds.
    const int firstnew = g.colcount();
    const std::size_t rows = std::max(taxonnames.size(), static_cast<std::size_t>(states.rows()));
    const std::size_t cols = std::max(charnames.size(), static_cast<std::size_t>(states.width()));
    if (!filesheetfits(static_cast<long long>(rows) + 3, static_cast<long long>(cols) + 4, filebytes, error)) return false;
    growgrid(g, static_cast<int>(rows) + 3, static_cast<int>(cols) + 4);
    for (int c = firstnew; c < g.colcount(); ++c) g.setcell(2, c, std::to_string(c - 3));
    for (std::size_t i = 0; i < charnames.size(); ++i)
      if (!charnames[i].empty()) g.setcell(2, static_cast<int>(i) + 4, charnames[i]);
    for (std::size_t i = 0; i < taxonnames.size(); ++i)
      if (!taxonnames[i].empty()) g.setcell(static_cast<int>(i) + 3, 3, taxonnames[i]);
    states.putinto(g, 3, 4);
    return true;
  }
};

bool needsquotes(std::string_view name)
{
  if (name.empty()) return true;
  for (char ch : name)
    if (static_cast<unsigned char>(ch) <= ' ' || std::string_view("()[]{}/\\,;:=*'\"`<>^").find(ch) != std::string_view::npos)
      return true;
  return false;
}

// A cell that the reader gives back as it stands: one character, or a polymorphism in brackets.
bool onestate(std::string_view cell)
{
  if (cell.size() >= 2 && (cell.front() == '(' || cell.front() == '{') && (cell.back() == ')' || cell.back() == '}'))
    return cell.substr(1, cell.size() - 2).find_first_of("()[]{}") == std::string_view::npos;
  if (charcount(cell) != 1) return false;
  const char ch = cell[0];
  return static_cast<unsigned char>(ch) > ' ' && std::string_view("()[]{};'").find(ch) == std::string_view::npos;
}

} // namespace

bool isnexusFile(const QByteArray& content)
{
  Scanner in(asview(content));
  std::string t;
  return in.next(t) && uppercased(t) == "#NEXUS";
}

int ReadNexusFile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = readertext(data, content);
  Scanner in(asview(text));
  SheetGrid g = data.grid;
  NexusReader reader{in, g, {}, error, content.size()};
  if (!reader.read()) return 1;
  data.grid = std::move(g);
  if (reader.polymorphism) dialogs().error(QStringLiteral("Polymorphisms not supported"));
  return 0;
}

bool nexustext(const SheetGrid& g, int maxrow, int maxcol, std::string& out, QString& error)
{
  const int ntax = std::max(maxrow - 2, 0), nchar = std::max(maxcol - 3, 0);
  out.clear();
  out.reserve(static_cast<std::size_t>(ntax) * static_cast<std::size_t>(nchar + nchar / 5 + 16) + 100);
  out += "#NEXUS\nbegin data;\n  dimensions ntax=";
  out += std::to_string(ntax);
  out += " nchar=";
  out += std::to_string(nchar);
  out += ";\n  format missing=?;\n  matrix\n";
  for (int r = 3; r <= maxrow; ++r) {
    const std::string_view name = g.cell(r, 3);
    if (needsquotes(name)) {
      out += '\'';
      for (char ch : name) {
        if (ch == '\'') out += '\'';
        out += ch;
      }
      out += '\'';
    } else {
      out += name;
    }
    out += '\t';
    for (int c = 4; c <= maxcol; ++c) {
      const std::string_view cell = g.cell(r, c);
      if (cell.empty()) {
        out += '?';
      } else if (onestate(cell)) {
        out += cell;
      } else {
        error = QStringLiteral("The cell at %1 holds \"%2\": a Nexus matrix takes one character per cell")
                    .arg(cellplace(g, r, c), qtext(cell));
        return false;
      }
      if (c % 5 == 0) out += ' ';
    }
    out += '\n';
  }
  out += ";\nend;\n";
  return true;
}

FileBytes nexusbytes(const DataSheet& sheet)
{
  int maxrow = 0, maxcol = 0;
  boundgrid(sheet, maxrow, maxcol);
  FileBytes made;
  std::string text;
  if (nexustext(sheet.grid(), maxrow, maxcol, text, made.error)) made.bytes = QByteArray::fromStdString(text);
  return made;
}

int writeNexus(Workbook& wb, const QString& filename) { return writetextfile(wb, filename, nexusbytes(wb.sheet)); }
