#include "fileformats/nexusfile.h"

#include <algorithm>
#include <unordered_map>

#include "fileformats/exchange.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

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
    const std::size_t from = pos;
    int depth = 0;
    while (!eof()) {
      const char ch = s[pos++];
      if (ch == '[') ++depth;
      else if (ch == ']' && --depth == 0) return;
    }
    if (unclosedcomment == std::string_view::npos) unclosedcomment = from;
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
    quotedtoken = false;
    while (!eof() && nexusspace(noncomment())) ++pos;
    if (eof()) return false;
    start = pos;
    const char ch = s[pos];
    if (ch == '\'') {
      quotedtoken = true;
      ++pos;
      while (!eof()) {
        if (s[pos] == '\'') {
          if (pos + 1 < s.size() && s[pos + 1] == '\'') {
            token += '\'';
            pos += 2;
            continue;
          }
          ++pos;
          return true;
        }
        token += s[pos++];
      }
      if (unclosedquote == std::string_view::npos) unclosedquote = start;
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
  // Where the last token began, and whether it was quoted.
  std::size_t tokenstart() const { return start; }
  bool quoted() const { return quotedtoken; }
  // Passes tokens up to and including ";" or the end of the file.
  void skiptosemicolon()
  {
    std::string t;
    while (next(t))
      if (t == ";") return;
  }
  // A comment or a quoted word that the file never closes swallows the rest of it: whatever else
  // looks wrong afterwards follows from that. The message names its line; empty when there is none.
  QString unclosed() const
  {
    if (unclosedcomment != std::string_view::npos && unclosedcomment < unclosedquote)
      return QStringLiteral("The comment (\"[\") that begins on line %1 of the Nexus file is never closed (\"]\")").arg(lineof(unclosedcomment));
    if (unclosedquote != std::string_view::npos)
      return QStringLiteral("The quoted name that begins on line %1 of the Nexus file is never closed (')").arg(lineof(unclosedquote));
    return {};
  }

private:
  std::string_view s;
  std::size_t pos = 0, start = 0;
  bool quotedtoken = false;
  std::size_t unclosedcomment = std::string_view::npos, unclosedquote = std::string_view::npos;
};

std::string blankstounderscores(std::string t)
{
  std::replace(t.begin(), t.end(), ' ', '_');
  return t;
}

// A taxon's name as names are matched: an underscore is a blank, a run of blanks one blank, and,
// `folded`, letters in any case (names differ in case only where nothing else tells them apart).
std::string namekey(std::string_view name, bool folded)
{
  std::string k;
  bool blank = false;
  for (char ch : name) {
    if (ch == '_' || ch == ' ' || ch == '\t') {
      blank = true;
      continue;
    }
    if (blank && !k.empty()) k += ' ';
    blank = false;
    k += folded && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return k;
}

// The taxa of the file: the rows of the sheet, found by name.
class Taxa {
public:
  int count() const { return static_cast<int>(names.size()); }
  const std::string& name(int t) const { return names[static_cast<std::size_t>(t)]; }
  // `unquoted`: the name stood in the file without quotes, so that a list of labels would split it
  // where the format's tokens end (at a comma, an "=", a parenthesis).
  void add(std::string name, bool frommatrix, bool unquoted = false)
  {
    names.push_back(std::move(name));
    matrixnamed.push_back(frommatrix);
    asunquoted.push_back(unquoted);
  }
  // A MATRIX names its taxa as it writes them; the first MATRIX that gives a taxon names its row.
  void nameinmatrix(int t, const std::string& name)
  {
    if (matrixnamed[static_cast<std::size_t>(t)]) return;
    names[static_cast<std::size_t>(t)] = name;
    matrixnamed[static_cast<std::size_t>(t)] = true;
  }
  // The first taxon of that name that `used` does not mark (a name given twice is two taxa, taken
  // in order); -1 when there is none.
  int find(std::string_view name, const std::vector<char>& used)
  {
    // The names are looked up only once a second matrix, a later block or TAXLABELS need it.
    for (; indexed < names.size(); ++indexed) {
      exact[namekey(names[indexed], false)].push_back(static_cast<int>(indexed));
      folded[namekey(names[indexed], true)].push_back(static_cast<int>(indexed));
    }
    for (const auto* keys : {&exact, &folded}) {
      const auto k = keys->find(namekey(name, keys == &folded));
      if (k == keys->end()) continue;
      for (int t : k->second)
        if (!used[static_cast<std::size_t>(t)]) return t;
    }
    return -1;
  }
  // The words of all names in order, as a list of labels gives them.
  std::vector<std::string> words() const
  {
    std::vector<std::string> out;
    auto split = [&out](const std::string& text) {
      const std::string k = namekey(text, true);
      for (std::size_t b = 0; b < k.size();) {
        const std::size_t e = std::min(k.find(' ', b), k.size());
        out.push_back(k.substr(b, e - b));
        b = e + 1;
      }
    };
    for (std::size_t t = 0; t < names.size(); ++t) {
      if (!asunquoted[t]) {
        split(names[t]);
        continue;
      }
      Scanner tokens(names[t]);
      std::string token;
      while (tokens.next(token)) split(token);
    }
    return out;
  }

private:
  std::vector<std::string> names;
  std::vector<char> matrixnamed, asunquoted;
  std::unordered_map<std::string, std::vector<int>> exact, folded;
  std::size_t indexed = 0;
};

// One line of an interleaved MATRIX: the name as its first token, and the states after it.
struct MatrixLine {
  std::string name;
  bool quoted = false;
  std::size_t namestart = 0, nameend = 0;
  struct Item {
    std::size_t from = 0, end = 0;   // the state's text in the file
    bool blank = false;              // blanks stand before it
  };
  std::vector<Item> items;
  // The reading chosen: the taxon's whole name, and the first of the items that are its states.
  std::string fullname;
  std::size_t first = 0;
  int taxon = -1;
};

// The reader's state across the blocks of one file.
struct NexusReader {
  Scanner& in;
  SheetGrid& g;
  StateMatrix states;
  QString& error;
  long long filebytes = 0;
  // The DIMENSIONS and FORMAT of the current DATA or CHARACTERS block: each block has its own.
  long long blockntax = 0, nchar = 0;
  bool interleave = false, continuous = false, matchgiven = false;
  std::string missing = "?", gap = "?", matchchar = "\xC2\xA7";
  char missingup = '?', gapup = '?';
  // The taxa, once a TAXLABELS command that fits NTAX or the first MATRIX gave them.
  long long taxantax = 0;   // the NTAX of a TAXA block
  Taxa taxa{};
  bool taxaknown = false;
  QString taxafrom{};
  // TAXLABELS whose count is not NTAX: names with blanks left unquoted (as some writers leave
  // them) split into more labels than taxa. The first MATRIX tells whether its names are these
  // words; otherwise they are refused.
  struct Labels {
    std::vector<std::string> words;
    long long line = 0, count = 0, ntax = 0;
    bool pending = false;
  } labelsleft{};
  long long columnbase = 0;   // the characters of the matrices before this one
  std::vector<std::string> charnames{};
  bool polymorphism = false;
  bool matrixread = false;

  bool fail(const QString& why)
  {
    // An unclosed comment or quote is the cause of what went wrong after it.
    const QString unclosed = in.unclosed();
    error = unclosed.isEmpty() ? why : unclosed;
    return false;
  }
  long long lineat(std::size_t p) const { return in.lineof(p); }

  static std::string firstchar(const std::string& t)
  {
    return t.substr(0, std::min<std::size_t>(t.size(), static_cast<std::size_t>(utf8length(static_cast<unsigned char>(t[0])))));
  }

  // Symbols are the same in either case: MISSING=N takes "n" as well.
  static bool samesymbol(std::string_view state, std::string_view symbol)
  {
    if (state.size() != symbol.size()) return false;
    if (state.size() != 1) return state == symbol;
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return up(state[0]) == up(symbol[0]);
  }

  void startblock()
  {
    blockntax = nchar = 0;
    interleave = continuous = matchgiven = false;
    missing = gap = "?";
    symbolsset();
    matchchar = "\xC2\xA7";
  }

  bool dimensions(bool taxablock)
  {
    std::string t;
    while (in.next(t) && t != ";") {
      const std::string key = uppercased(t);
      if (key != "NTAX" && key != "NCHAR") continue;
      std::string eq, value;
      long long v = 0;
      if (!in.next(eq) || eq != "=" || !in.next(value) || !wholenumber(value, v) || v < 0)
        return fail(QStringLiteral("The DIMENSIONS command on line %2 gives no whole number for %1").arg(qtext(key)).arg(lineat(in.tokenstart())));
      if (key == "NCHAR") nchar = v;
      else (taxablock ? taxantax : blockntax) = v;
    }
    return true;
  }

  void charlabels()
  {
    std::string t;
    std::size_t i = 0;
    while (in.next(t) && (t != ";" || in.quoted())) {
      const std::size_t c = static_cast<std::size_t>(columnbase) + i++;
      if (charnames.size() <= c) charnames.resize(c + 1);
      charnames[c] = blankstounderscores(t);
    }
  }

  void taxlabels(std::size_t commandstart)
  {
    std::vector<std::string> labels;
    std::string t;
    while (in.next(t) && (t != ";" || in.quoted())) labels.push_back(t);
    // Labels after a MATRIX name nothing new.
    if (matrixread) return;
    const long long ntax = blockntax > 0 ? blockntax : taxantax;
    if (ntax > 0 && static_cast<long long>(labels.size()) != ntax) {
      labelsleft = {{}, lineat(commandstart), static_cast<long long>(labels.size()), ntax, true};
      Taxa words;
      for (std::string& l : labels) words.add(std::move(l), false);
      labelsleft.words = words.words();
      return;
    }
    taxa = Taxa();
    for (const std::string& l : labels) taxa.add(blankstounderscores(l), false);
    taxaknown = true;
    taxafrom = QStringLiteral("TAXLABELS");
    labelsleft.pending = false;
  }

  // Once the first MATRIX gave the taxa: labels that were not as many as NTAX are its names, split
  // at their blanks, or refused.
  bool labelsfit()
  {
    if (!labelsleft.pending) return true;
    labelsleft.pending = false;
    if (taxa.words() == labelsleft.words) return true;
    return fail(QStringLiteral("The TAXLABELS on line %1 give %2 labels for the %3 taxa (NTAX)")
                    .arg(labelsleft.line).arg(labelsleft.count).arg(labelsleft.ntax));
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
        return fail(QStringLiteral("Transposed matrices (FORMAT TRANSPOSE) are not read: write the matrix with one taxon per row (line %1)")
                        .arg(lineat(in.tokenstart())));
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
            return fail(QStringLiteral("The FORMAT command on line %2 gives no character for %1").arg(qtext(key)).arg(lineat(in.tokenstart())));
          (key == "MISSING" ? missing : key == "GAP" ? gap : matchchar) = firstchar(v);
          symbolsset();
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

  // Passes over one state of the matrix at the current character (after comments); where it
  // began.
  std::size_t skipstate()
  {
    const std::size_t from = in.position();
    const char ch = in.current();
    if (ch == '(' || ch == '{') {
      while (!in.eof() && in.current() != ')' && in.current() != '}') in.advance();
      if (!in.eof()) in.advance();
      polymorphism = true;
    } else if (continuous) {
      // A continuous character is a number: a word up to a blank.
      while (!in.eof() && !nexusspace(in.current()) && in.current() != ';' && in.current() != '[') in.advance();
    } else {
      const int len = utf8length(static_cast<unsigned char>(ch));
      for (int i = 0; i < len && !in.eof(); ++i) in.advance();
    }
    return from;
  }
  // A state as the sheet takes it: the missing and gap symbols as "?".
  std::string_view asread(std::string_view state) const
  {
    // Most states are one ASCII character, and so are the symbols.
    if (state.size() == 1 && missingup && gapup) {
      const char up = state[0] >= 'a' && state[0] <= 'z' ? static_cast<char>(state[0] - 'a' + 'A') : state[0];
      return up == missingup || up == gapup ? std::string_view("?") : state;
    }
    return samesymbol(state, missing) || samesymbol(state, gap) ? std::string_view("?") : state;
  }
  // The missing and gap symbols in capitals where each is one byte; 0 where one is not.
  void symbolsset()
  {
    auto up = [](const std::string& s) {
      if (s.size() != 1) return '\0';
      return s[0] >= 'a' && s[0] <= 'z' ? static_cast<char>(s[0] - 'a' + 'A') : s[0];
    };
    missingup = up(missing);
    gapup = up(gap);
  }
  void asread(std::string& state) const
  {
    if (samesymbol(state, missing) || samesymbol(state, gap)) state.assign(1, '?');
  }

  // A state that is the MATCHCHAR takes the first taxon's state of its character.
  bool matched(int taxon, int firsttaxon, long long k, std::string& state, const std::string& name, std::size_t at)
  {
    if (!matchgiven || !samesymbol(state, matchchar)) return true;
    const std::string_view first = taxon != firsttaxon ? states.get(firsttaxon, static_cast<int>(k)) : std::string_view();
    if (first.empty())
      return fail(QStringLiteral("Taxon %1 of the MATRIX matches (MATCHCHAR %2) a character the first taxon does not have (line %3)")
                      .arg(qtext(name), qtext(matchchar)).arg(lineat(at)));
    state.assign(first);
    return true;
  }

  // The taxa a MATRIX should give: its own NTAX, else those known, else a TAXA block's NTAX; 0
  // when nothing says.
  long long expectedtaxa() const { return blockntax > 0 ? blockntax : taxaknown ? taxa.count() : taxantax; }

  // The row of a taxon the MATRIX names at `at`: the taxon of that name when the taxa are known
  // (one not yet given in this matrix, or this block of it), else a new one.
  int taxonof(const std::string& name, std::vector<char>& used, std::size_t at, bool quoted)
  {
    if (!taxaknown) {
      taxa.add(name, true, !quoted);
      used.push_back(1);
      return taxa.count() - 1;
    }
    const int t = taxa.find(name, used);
    if (t < 0) {
      std::vector<char> none(used.size(), 0);
      if (taxa.find(name, none) < 0) {
        fail(QStringLiteral("Line %1 of the MATRIX names the taxon %2, which is not among the %3 taxa of the %4")
                 .arg(lineat(at)).arg(qtext(name)).arg(taxa.count()).arg(taxafrom));
      } else if (interleave) {
        const auto lacking = std::find(used.begin(), used.end(), 0);
        fail(QStringLiteral("Line %1 of the interleaved MATRIX gives taxon %2 a second time in its block of %3 taxa%4")
                 .arg(lineat(at)).arg(qtext(name)).arg(used.size())
                 .arg(lacking == used.end() ? QString() : QStringLiteral(", which lacks taxon %1").arg(qtext(taxa.name(static_cast<int>(lacking - used.begin()))))));
      } else {
        fail(QStringLiteral("Line %1 of the MATRIX gives taxon %2 a second time").arg(lineat(at)).arg(qtext(name)));
      }
      return -1;
    }
    used[static_cast<std::size_t>(t)] = 1;
    taxa.nameinmatrix(t, name);
    return t;
  }

  bool matrix(bool& endedatsemicolon)
  {
    endedatsemicolon = false;
    matrixread = true;
    const bool ok = interleave ? interleaved(endedatsemicolon) : sequential(endedatsemicolon);
    if (!ok) return false;
    columnbase += nchar;
    return true;
  }

  // Reads the name of the next row (tokens that begin with the MATCHCHAR passed over); false at
  // ";" (`semicolon` set) or the end of the file.
  bool rowname(std::string& name, bool& semicolon)
  {
    bool have = in.next(name);
    while (have && !in.quoted() && name != ";" && name.rfind(matchchar, 0) == 0) have = in.next(name);
    semicolon = have && name == ";" && !in.quoted();
    return have && !semicolon;
  }

  bool dimensionsfor(std::size_t at)
  {
    // Checked at the first taxon: an empty matrix needs no dimensions.
    if (nchar <= 0) return fail(QStringLiteral("The MATRIX (line %1) comes without a number of characters (NCHAR) above 0").arg(lineat(at)));
    if (interleave && expectedtaxa() <= 0)
      return fail(QStringLiteral("An interleaved MATRIX (line %1) needs a number of taxa (NTAX) above 0").arg(lineat(at)));
    return true;
  }

  bool sequential(bool& endedatsemicolon)
  {
    const long long expected = expectedtaxa();
    long long taxaread = 0;
    int firsttaxon = -1;
    std::vector<char> used(static_cast<std::size_t>(taxa.count()), 0);
    std::string name, state;
    std::vector<std::string> row;
    for (;;) {
      if (!rowname(name, endedatsemicolon)) break;
      const std::size_t namestart = in.tokenstart(), nameend = in.position();
      const bool quoted = in.quoted();
      if (!dimensionsfor(namestart)) return false;
      // Where the taxa come from this matrix, the row is the next one whatever the name: its
      // states go straight in. Else they wait for the name.
      const int next = taxaknown ? -1 : taxa.count();
      if (firsttaxon < 0 && next >= 0) firsttaxon = next;
      row.clear();
      long long k = 0;
      for (; k < nchar; ++k) {
        while (!in.eof()) {
          const char ch = in.noncomment();
          if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') in.advance();
          else break;
        }
        if (in.eof() || in.current() == ';') break;
        const std::size_t from = skipstate();
        const std::string_view read = asread(in.rest(from, in.position()));
        if (next < 0) {
          row.emplace_back(read);
          continue;
        }
        if (matchgiven && samesymbol(read, matchchar)) {
          state.assign(read);
          if (!matched(next, firsttaxon, columnbase + k, state, name, namestart)) return false;
          states.set(next, static_cast<int>(columnbase + k), state);
        } else {
          states.set(next, static_cast<int>(columnbase + k), read);
        }
      }
      if (k < nchar) {
        if (semicolonafter(nameend)) return false;
        return fail(QStringLiteral("Taxon %1 of the MATRIX has %2 of its %3 states (line %4)")
                        .arg(qtext(name)).arg(k).arg(nchar).arg(lineat(in.position())));
      }
      // More on the taxon's line: its name had blanks (unquoted, as some writers leave it), or
      // the taxon has more states than NCHAR.
      while (!in.eof() && (in.noncomment() == ' ' || in.current() == '\t')) in.advance();
      bool split = false;
      if (!in.eof() && in.current() != '\r' && in.current() != '\n' && in.current() != ';') {
        std::string full;
        if (quoted || !splitname(name, namestart, nameend, nchar, full, row))
          return fail(QStringLiteral("Taxon %1 of the MATRIX has more than its %2 states (NCHAR) on line %3")
                          .arg(qtext(name)).arg(nchar).arg(lineat(in.position())));
        name = full;
        split = true;
      }
      const int t = taxonof(name, used, namestart, quoted);
      if (t < 0) return false;
      if (firsttaxon < 0) firsttaxon = t;
      if (next < 0 || split)
        for (std::size_t j = 0; j < row.size(); ++j) {
          if (!matched(t, firsttaxon, columnbase + static_cast<long long>(j), row[j], name, namestart)) return false;
          states.set(t, static_cast<int>(columnbase) + static_cast<int>(j), row[j]);
        }
      ++taxaread;
      if (taxaread == expected) {
        // The MATRIX ends with its last taxon: one more would be left out.
        std::string after;
        if (in.next(after) && after != ";")
          return fail(QStringLiteral("The MATRIX holds more than its %1 taxa (NTAX): \"%2\" on line %3 follows the last")
                          .arg(expected).arg(qtext(after)).arg(lineat(in.tokenstart())));
        endedatsemicolon = after == ";";
        break;
      }
    }
    if (!endedatsemicolon && in.eof() && taxaread < expected)
      return fail(QStringLiteral("The file ends after %1 of the %2 taxa of its MATRIX (line %3)").arg(taxaread).arg(expected).arg(lineat(in.position())));
    if (endedatsemicolon && taxaread < expected)
      return fail(QStringLiteral("The MATRIX holds %1 of its %2 taxa (NTAX): it ends on line %3").arg(taxaread).arg(expected).arg(lineat(in.tokenstart())));
    return finishmatrix(used);
  }

  // After a MATRIX: the taxa it gave are known from now on; a taxon it did not give (a later
  // matrix of fewer taxa) has its characters missing.
  bool finishmatrix(const std::vector<char>& used)
  {
    if (!taxaknown) {
      taxaknown = true;
      taxafrom = QStringLiteral("first MATRIX");
      if (!labelsfit()) return false;
    }
    for (int t = 0; t < taxa.count(); ++t)
      if (t >= static_cast<int>(used.size()) || !used[static_cast<std::size_t>(t)])
        for (long long k = 0; k < nchar; ++k) states.set(t, static_cast<int>(columnbase + k), "?");
    return true;
  }

  // A ";" right after a name left unquoted ("sa;piens") ends the matrix there: true after saying so
  // when it is (the scanner stands at that ";").
  bool semicolonafter(std::size_t nameend)
  {
    if (in.quoted() || in.position() != nameend || in.current() != ';') return false;
    const std::size_t end = in.lineend(nameend);
    const std::size_t from = in.linestart(nameend);
    std::string_view word = in.rest(nameend, end);
    word = word.substr(0, std::min(word.find_first_of(" \t"), word.size()));
    const std::string_view before = in.rest(from, nameend);
    const std::size_t start = std::min(before.find_last_of(" \t"), before.size());
    fail(QStringLiteral("Line %1 of the MATRIX has a \";\" inside the taxon name \"%2%3\", where it ends the matrix: a name that holds "
                        "the format's punctuation is written in quotes")
             .arg(lineat(nameend)).arg(qtext(start == before.size() ? before : before.substr(start + 1))).arg(qtext(word)));
    return true;
  }

  // Reads a line of an interleaved MATRIX; false at ";" (`semicolon` set) or the end of the file.
  bool readline(MatrixLine& L, bool& semicolon)
  {
    if (!rowname(L.name, semicolon)) return false;
    L.quoted = in.quoted();
    L.namestart = in.tokenstart();
    L.nameend = in.position();
    L.items.clear();
    L.fullname.clear();
    L.first = 0;
    L.taxon = -1;
    for (;;) {
      bool blank = false;
      while (!in.eof()) {
        const char ch = in.noncomment();
        if (ch != ' ' && ch != '\t') break;
        in.advance();
        blank = true;
      }
      if (in.eof() || in.current() == '\r' || in.current() == '\n') break;
      if (in.current() == ';') {
        if (L.items.empty() && semicolonafter(L.nameend)) return false;
        break;
      }
      const bool first = L.items.empty();
      const std::size_t from = skipstate();
      L.items.push_back({from, in.position(), blank || first});
    }
    return true;
  }

  // The readings of a line: its first token as the name, or, for a name left unquoted with blanks,
  // the words up to a blank before the states. Each with the number of states it leaves.
  std::vector<std::pair<std::string, std::size_t>> readings(const MatrixLine& L) const
  {
    std::vector<std::pair<std::string, std::size_t>> out{{L.name, 0}};
    if (L.quoted) return out;
    for (std::size_t j = 1; j < L.items.size(); ++j) {
      if (!L.items[j].blank) continue;
      const std::string_view raw = in.rest(L.namestart, L.items[j - 1].end);
      // A comment or a polymorphism among the words leaves no name; a closing parenthesis alone
      // may stand in a name left unquoted.
      if (raw.find_first_of("[]({\r\n") != std::string_view::npos) break;
      // Names are a few words: a line of states in groups offers no more than these.
      if (raw.size() > 256 || out.size() > 16) break;
      out.emplace_back(std::string(trimmed(raw)), j);
    }
    return out;
  }

  // Chooses the reading of each line of one block (as many lines as taxa). Where the taxa are
  // known, the name is one of theirs; else the block's lines give as many states each, as far as
  // one reading of each allows it.
  bool resolveblock(std::vector<MatrixLine>& lines)
  {
    std::vector<char> used(static_cast<std::size_t>(taxa.count()), 0);
    if (taxaknown) {
      long long lastcount = -1;
      for (MatrixLine& L : lines) {
        const std::size_t wantcount = lastcount < 0 ? std::size_t(-1) : static_cast<std::size_t>(lastcount);
        auto candidates = readings(L);
        if (candidates.size() == 1) {
          // One reading: its name is a taxon's or the line is refused.
          L.taxon = taxonof(L.name, used, L.namestart, L.quoted);
          if (L.taxon < 0) return false;
          L.fullname = std::move(candidates.front().first);
          lastcount = static_cast<long long>(L.items.size());
          continue;
        }
        int chosen = -1;
        std::pair<std::string, std::size_t> pick;
        for (const auto& r : candidates) {
          const int t = taxa.find(r.first, used);
          if (t < 0) continue;
          // The longest name that is a taxon's, unless a shorter one gives the block's width.
          if (chosen >= 0 && L.items.size() - pick.second == wantcount) continue;
          chosen = t;
          pick = r;
        }
        // No reading names a taxon: the message says why for the first token.
        if (chosen < 0) {
          taxonof(L.name, used, L.namestart, L.quoted);
          return false;
        }
        L.taxon = taxonof(pick.first, used, L.namestart, L.quoted);
        if (L.taxon < 0) return false;
        L.fullname = pick.first;
        L.first = pick.second;
        lastcount = static_cast<long long>(L.items.size() - L.first);
      }
      return true;
    }
    // The width most lines that can be read one way alone give.
    std::unordered_map<std::size_t, int> single;
    std::vector<std::vector<std::pair<std::string, std::size_t>>> all;
    for (const MatrixLine& L : lines) {
      all.push_back(readings(L));
      if (all.back().size() == 1) ++single[L.items.size()];
    }
    std::size_t width = std::size_t(-1);
    int most = 0;
    for (const auto& [w, n] : single)
      if (n > most || (n == most && w > width)) {
        most = n;
        width = w;
      }
    if (most == 0) {
      // Every line can be read several ways: the most states all of them can give (the name its
      // first token where that fits).
      std::vector<std::size_t> common;
      for (const auto& r : all[0]) common.push_back(lines[0].items.size() - r.second);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::size_t> here;
        for (const auto& r : all[i]) here.push_back(lines[i].items.size() - r.second);
        std::erase_if(common, [&](std::size_t w) { return std::find(here.begin(), here.end(), w) == here.end(); });
      }
      if (!common.empty()) width = *std::max_element(common.begin(), common.end());
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      MatrixLine& L = lines[i];
      auto pick = all[i].front();
      for (const auto& r : all[i])
        if (L.items.size() - r.second == width) {
          pick = r;
          break;
        }
      L.fullname = pick.first;
      L.first = pick.second;
      L.taxon = taxonof(L.fullname, used, L.namestart, L.quoted);
    }
    return true;
  }

  bool interleaved(bool& endedatsemicolon)
  {
    std::vector<long long> filled;
    std::vector<char> given;
    std::vector<MatrixLine> block;
    int firsttaxon = -1;
    long long blocks = 0;
    for (;;) {
      // A block: a line for each taxon.
      const long long ntax = blockntax > 0 ? blockntax : taxaknown ? taxa.count() : taxantax;
      block.clear();
      bool ended = false;
      while (!ended && (static_cast<long long>(block.size()) < ntax || ntax <= 0)) {
        MatrixLine L;
        if (!readline(L, endedatsemicolon)) {
          if (!error.isEmpty()) return false;
          ended = true;
          break;
        }
        if (!dimensionsfor(L.namestart)) return false;
        block.push_back(std::move(L));
      }
      if (block.empty()) break;
      if (!resolveblock(block)) return false;
      ++blocks;
      if (!taxaknown) {
        taxaknown = true;
        taxafrom = QStringLiteral("first block of the MATRIX");
        if (!labelsfit()) return false;
      }
      filled.resize(static_cast<std::size_t>(taxa.count()), 0);
      given.resize(static_cast<std::size_t>(taxa.count()), 0);
      // The first taxon's line may come later in a block than one that matches it: the matches
      // are read once the block is in.
      std::vector<std::pair<const MatrixLine*, long long>> matches;
      for (MatrixLine& L : block) {
        if (firsttaxon < 0) firsttaxon = L.taxon;
        given[static_cast<std::size_t>(L.taxon)] = 1;
        long long& k = filled[static_cast<std::size_t>(L.taxon)];
        if (k + static_cast<long long>(L.items.size() - L.first) > nchar)
          return fail(QStringLiteral("Taxon %1 of the MATRIX has more than %2 states on line %3").arg(qtext(L.fullname)).arg(nchar).arg(lineat(L.namestart)));
        for (std::size_t j = L.first; j < L.items.size(); ++j, ++k) {
          const std::string_view state = in.rest(L.items[j].from, L.items[j].end);
          if (matchgiven && samesymbol(state, matchchar)) matches.emplace_back(&L, columnbase + k);
          else states.set(L.taxon, static_cast<int>(columnbase + k), asread(state));
        }
      }
      for (const auto& [L, k] : matches) {
        std::string state = matchchar;
        if (!matched(L->taxon, firsttaxon, k, state, L->fullname, L->namestart)) return false;
        states.set(L->taxon, static_cast<int>(k), state);
      }
      if (ended) break;
    }
    if (blocks == 0) return finishmatrix(given);
    // Every taxon the matrix gave has its NCHAR states.
    const long long at = lineat(in.eof() ? in.position() : in.tokenstart());
    long long least = nchar, most = 0;
    int shortest = -1;
    for (int t = 0; t < taxa.count(); ++t) {
      if (!given[static_cast<std::size_t>(t)]) continue;
      const long long k = filled[static_cast<std::size_t>(t)];
      most = std::max(most, k);
      if (k < least) {
        least = k;
        shortest = t;
      }
    }
    if (shortest >= 0) {
      if (least == most)
        return fail(QStringLiteral("The interleaved MATRIX ends after %1 of its %2 characters (line %3)").arg(least).arg(nchar).arg(at));
      return fail(QStringLiteral("The interleaved MATRIX ends with taxon %1 at %2 of its %3 characters (line %4)")
                      .arg(qtext(taxa.name(shortest))).arg(least).arg(nchar).arg(at));
    }
    return finishmatrix(given);
  }

  // Re-reads the line of a taxon whose name was read as its first word: when the line holds the
  // name, then `count` states after a blank (and nothing else), `full` is the whole name and
  // `line` the states, and the scanner moves to the line's end. False when it does not, or holds
  // comments, quotes or polymorphisms, which leave the split unclear.
  bool splitname(const std::string& name, std::size_t namestart, std::size_t nameend, long long count, std::string& full,
                 std::vector<std::string>& line)
  {
    if (continuous || nameend < name.size() || count <= 0) return false;
    const std::size_t from = in.linestart(nameend), to = in.lineend(nameend);
    std::string_view text = in.rest(from, to);
    const std::size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) text = text.substr(0, semicolon);
    // A comment or a polymorphism leaves the split unclear; a closing parenthesis alone may stand in
    // a name left unquoted.
    if (namestart < from || text.find_first_of("[]({") != std::string_view::npos) return false;
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < text.size();) {
      if (text[p] != ' ' && text[p] != '\t') starts.push_back(p);
      p += std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(text[p]))), text.size() - p);
    }
    if (static_cast<long long>(starts.size()) <= count) return false;
    const std::size_t firststate = starts.size() - static_cast<std::size_t>(count), first = starts[firststate];
    const std::size_t namefrom = namestart - from;
    if (first <= namefrom) return false;
    const std::string_view whole = trimmed(text.substr(namefrom, first - namefrom));
    if (text[first - 1] != ' ' && text[first - 1] != '\t') return false;
    if (whole.substr(0, name.size()) != name) return false;
    full.assign(whole);
    line.clear();
    for (std::size_t j = firststate; j < starts.size(); ++j) {
      const std::size_t end = j + 1 < starts.size() ? starts[j + 1] : text.size();
      std::string state(trimmed(text.substr(starts[j], end - starts[j])));
      asread(state);
      line.push_back(std::move(state));
    }
    in.seek(from + text.size());
    return true;
  }

  bool datablock(bool taxablock)
  {
    if (!taxablock) startblock();
    in.skiptosemicolon();
    std::string t;
    while (in.next(t)) {
      const std::string cmd = uppercased(t);
      if (cmd == "END" || cmd == "ENDBLOCK") return true;
      if (cmd == ";") continue;
      if (cmd == "DIMENSIONS") {
        if (!dimensions(taxablock)) return false;
      } else if (cmd == "CHARLABELS") {
        charlabels();
      } else if (cmd == "TAXLABELS") {
        taxlabels(in.tokenstart());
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
        if (!datablock(block == "TAXA")) return false;
      } else if (block != "TREES") {
        otherblock();
      }
      if (in.eof()) break;
      in.skiptosemicolon();
    }
    if (!in.unclosed().isEmpty()) return fail({});
    if (!matrixread) return fail(QStringLiteral("The Nexus file holds no data matrix (MATRIX) up to its end on line %1").arg(lineat(in.position())));
    if (labelsleft.pending && !labelsfit()) return false;
    // The names and states go in last, at once: the sheet grows once, by what the file holds.
    const int firstnew = g.colcount();
    const std::size_t rows = std::max(static_cast<std::size_t>(taxa.count()), static_cast<std::size_t>(states.rows()));
    const std::size_t cols = std::max(charnames.size(), static_cast<std::size_t>(states.width()));
    if (!filesheetfits(static_cast<long long>(rows) + 3, static_cast<long long>(cols) + 4, filebytes, error)) return false;
    growgrid(g, static_cast<int>(rows) + 3, static_cast<int>(cols) + 4);
    for (int c = firstnew; c < g.colcount(); ++c) g.setcell(2, c, std::to_string(c - 3));
    for (std::size_t i = 0; i < charnames.size(); ++i)
      if (!charnames[i].empty()) g.setcell(2, static_cast<int>(i) + 4, charnames[i]);
    for (int i = 0; i < taxa.count(); ++i)
      if (!taxa.name(i).empty()) g.setcell(i + 3, 3, taxa.name(i));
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
  Scanner in(unmarked(content));
  std::string t;
  return in.next(t) && uppercased(t) == "#NEXUS";
}

int ReadNexusFile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = exchangetext(data, content);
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
