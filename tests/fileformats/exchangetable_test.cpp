// The table of exchange files: sequence alignments written by the peers' writers with each of their
// options (tests/fixtures/fileformats/exchange/table: ape, phangorn, seqinr, Biopython) and files
// made here by the formats' own rules from a seed, in every layout the readers take and with the
// faults a hand or a writer leaves. Each file reads as written (as its writer reads it back, or as
// the data it was written from), or is refused with a message that names its line; nothing reads
// shifted, renamed, short or long.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/datasheet.h"
#include "workbench/workbook.h"

// A namespace of its own: the folder's tests are built together.
namespace exchangetable {
namespace {

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;

QString tablefolder() { return QStringLiteral(QARN_FIXTURES "/fileformats/exchange/table/"); }

QByteArray bytesof(const QString& file)
{
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::string> splitlines(const QByteArray& text)
{
  std::vector<std::string> out;
  for (const QByteArray& l : text.split('\n'))
    if (!l.isEmpty()) out.push_back(l.endsWith('\r') ? l.chopped(1).toStdString() : l.toStdString());
  return out;
}

// What opening a file gives: the taxa (name and cells from column 4, "" for an empty cell, up to
// the last filled one), or the message of its refusal.
struct Reading {
  bool read = false;
  QString message;
  Rows rows;
};

Reading openfile(const QString& file)
{
  Workbook wb;
  wb.startup();
  scripted().clear();
  OpenedFile o;
  Reading r;
  if (!opendatafile(wb, file, o)) {
    r.message = o.textimport ? QStringLiteral("(offered to the text import)") : scripted().messageTexts().join(QStringLiteral("; "));
    return r;
  }
  r.read = true;
  const DataSheet& s = wb.sheet;
  int lastrow = 2;
  for (int row = 3; row < s.rowcount(); ++row) {
    bool filled = s.cell(row, 3) != QString::number(row - 2);
    for (int c = 4; c < s.colcount() && !filled; ++c) filled = !s.cellempty(row, c);
    if (filled) lastrow = row;
  }
  for (int row = 3; row <= lastrow; ++row) {
    std::vector<std::string> cells;
    for (int c = 4; c < s.colcount(); ++c) cells.push_back(s.cell(row, c).toStdString());
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    r.rows.emplace_back(s.cell(row, 3).toStdString(), std::move(cells));
  }
  return r;
}

std::string shown(const Rows& rows)
{
  std::string out;
  for (const auto& [name, cells] : rows) {
    out += name + "\t";
    for (const std::string& c : cells) out += c.empty() ? std::string("_") : c.size() == 1 ? c : "(" + c + ")";
    out += "\n";
  }
  return out;
}

// A message names the line of what it refuses.
bool nameslines(const QString& message) { return message.contains(QRegularExpression(QStringLiteral("[Ll]ine \\d+"))); }

// ---- The peers' files --------------------------------------------------------------------------

// A state as the comparison takes it: both cases alike, and the gap, "N" and "?" alike (a FASTA
// file keeps no difference among them, and the peers write one for another).
std::string compared(std::string s)
{
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch == '-' || ch == 'N') ch = '?';
  }
  return s;
}

// "name TAB states" lines as rows of one state per cell.
Rows rowsof(const std::vector<std::string>& lines)
{
  Rows rows;
  for (const std::string& l : lines) {
    const std::size_t tab = l.find('\t');
    std::vector<std::string> cells;
    for (char ch : l.substr(tab == std::string::npos ? l.size() : tab + 1)) cells.emplace_back(1, ch);
    rows.emplace_back(l.substr(0, tab), std::move(cells));
  }
  return rows;
}

bool sameasread(const Rows& ours, const Rows& theirs)
{
  if (ours.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i].first != theirs[i].first || ours[i].second.size() != theirs[i].second.size()) return false;
    for (std::size_t k = 0; k < ours[i].second.size(); ++k)
      if (compared(ours[i].second[k]) != compared(theirs[i].second[k])) return false;
  }
  return true;
}

TEST(ExchangeTable, PeerFilesReadAsTheirWritersReadThemOrRefusedByLine)
{
  numberSettings().decimalSeparator = '.';
  const std::vector<std::string> table = splitlines(bytesof(tablefolder() + QStringLiteral("table.txt")));
  ASSERT_FALSE(table.empty());
  // The outcome of each file as recorded (read or refused), so that a file that read once and is
  // refused now, or the other way round, is seen; QARN_WRITE_FIXTURES=1 writes it anew.
  std::map<std::string, std::string> recorded;
  for (const std::string& l : splitlines(bytesof(tablefolder() + QStringLiteral("outcomes.txt"))))
    recorded[l.substr(0, l.find('\t'))] = l.substr(l.find('\t') + 1);
  std::string outcomes;
  std::map<std::string, int> writers;   // every writer and option has files that were run
  int read = 0, refused = 0, notwritten = 0;
  for (const std::string& entry : table) {
    std::vector<std::string> f;
    for (std::size_t b = 0; b <= entry.size();) {
      const std::size_t e = std::min(entry.find('\t', b), entry.size());
      f.push_back(entry.substr(b, e - b));
      b = e + 1;
    }
    ASSERT_GE(f.size(), 3u) << entry;
    const std::string& seed = f[0];
    const std::string& file = f[1];
    const std::string writer = file.substr(seed.size() + 1);
    SCOPED_TRACE(file);
    writers[writer];
    if (f[2] == "refused") {
      // The writer wrote nothing for this data: listed with its reason.
      EXPECT_GE(f.size(), 4u);
      ++notwritten;
      continue;
    }
    ++writers[writer];
    const Rows data = rowsof(splitlines(bytesof(tablefolder() + QString::fromStdString(seed + ".data"))));
    const std::vector<std::string> peer = splitlines(bytesof(tablefolder() + QString::fromStdString(file + ".peer")));
    ASSERT_FALSE(peer.empty());
    const bool peerread = peer[0] == "READ";
    const Rows theirs = peerread ? rowsof({peer.begin() + 1, peer.end()}) : Rows();
    const Reading ours = openfile(tablefolder() + QString::fromStdString(file));
    std::string outcome;
    if (ours.read) {
      ++read;
      const bool aswritten = sameasread(ours.rows, data), aspeer = peerread && sameasread(ours.rows, theirs);
      EXPECT_TRUE(aswritten || aspeer) << "read as\n"
                                       << shown(ours.rows) << "written as\n"
                                       << shown(data) << (peerread ? "its writer reads\n" + shown(theirs) : "its writer refuses it: " + peer[0]);
      outcome = "read";
    } else {
      ++refused;
      EXPECT_TRUE(nameslines(ours.message)) << ours.message.toStdString();
      outcome = "refused\t" + ours.message.toStdString();
    }
    outcomes += file + "\t" + outcome + "\n";
    const auto was = recorded.find(file);
    if (qEnvironmentVariableIsEmpty("QARN_WRITE_FIXTURES")) {
      EXPECT_TRUE(was != recorded.end() && was->second == outcome)
          << "now: " << outcome << "\nrecorded: " << (was == recorded.end() ? "nothing" : was->second);
    }
  }
  if (!qEnvironmentVariableIsEmpty("QARN_WRITE_FIXTURES")) {
    QFile out(tablefolder() + QStringLiteral("outcomes.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(outcomes));
  }
  for (const auto& [writer, files] : writers) EXPECT_GT(files, 0) << writer << " wrote no file of the table";
  EXPECT_EQ(read + refused + notwritten, static_cast<int>(table.size()));
  RecordProperty("read", read);
  RecordProperty("refused", refused);
  RecordProperty("not written", notwritten);
}

// ---- Files made by the formats' rules ----------------------------------------------------------

// A file made by the rules, what it must read as, or the line it must be refused at.
struct Made {
  std::string file;   // its name: the extension chooses the reader where it decides
  std::string what;   // the layout, for the message of a failure
  std::string text;
  Rows rows;
  long long refusedat = 0;   // above 0: refused, the message naming this line
};

class Rules {
public:
  explicit Rules(unsigned seed) : random(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); }
  bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

  // The lines written so far, the current one counted.
  static long long lineof(const std::string& text) { return 1 + std::count(text.begin(), text.end(), '\n'); }

  std::string word(std::size_t from, std::size_t to, const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
  {
    const std::string l(letters);
    std::string w;
    for (std::size_t n = from + below(to - from + 1); n > 0; --n) w += l[below(l.size())];
    return w;
  }

  // Names no two of which a reader could take for one (case and "_" for a blank aside).
  std::vector<std::string> distinct(std::size_t n, const std::function<std::string()>& make)
  {
    std::vector<std::string> out, keys;
    while (out.size() < n) {
      std::string name = make();
      std::string key = name;
      for (char& ch : key) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (name.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      out.push_back(name);
    }
    return out;
  }

  std::string dnastate()
  {
    static const std::string states = "ACGTACGTACGTacgtRYKMNnx-?";
    return std::string(1, states[below(states.size())]);
  }

  Made nexus();
  Made phylip();
  Made fasta();
  Made tps();
  Made ntsys();

private:
  std::mt19937 random;
};

std::string upper(std::string s)
{
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string quoted(const std::string& name)
{
  std::string out = "'";
  for (char ch : name) {
    if (ch == '\'') out += '\'';
    out += ch;
  }
  return out + "'";
}

Made Rules::nexus()
{
  Made m;
  m.file = "rules.nex";
  const std::size_t ntax = 1 + below(6), nchar = 1 + below(40);
  // Names: words, words with blanks, quotes and the format's punctuation (quoted as the format
  // says), or words with blanks left unquoted as some writers leave them.
  const bool unquotedblanks = chance(30);
  const std::vector<std::string> names = distinct(ntax, [&] {
    switch (below(4)) {
    case 0: return word(1, 1) + word(0, 11, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.");
    case 1: return word(1, 6) + " " + word(1, 6);
    case 2: return word(0, 4) + pick<std::string>({"'", "\"", "(", ")", "[", "]", ";", ",", "=", ":", "*", "{"}) + word(1, 4);
    default: return word(1, 5) + "'s " + word(1, 5);
    }
  });
  // A name left unquoted holds letters, digits and blanks alone; the first taxon's keeps one
  // word, so that its line shows where the states begin.
  std::vector<std::string> written(ntax);
  auto plainwithblanks = [](const std::string& n) {
    return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; });
  };
  for (std::size_t t = 0; t < ntax; ++t) {
    const std::string& n = names[t];
    const bool plain = std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
    written[t] = plain ? n : unquotedblanks && t > 0 && plainwithblanks(n) ? n : quoted(n);
  }
  const bool interleave = chance(50), taxablock = chance(40), labels = taxablock || chance(30), twoblocks = chance(25);
  // Comments are not read inside a line whose name is left unquoted with blanks.
  const bool crlf = chance(30), comments = !unquotedblanks && chance(40), matchchar = chance(30);
  // Labels with blanks left unquoted are more than the taxa: they name them only as the matrix
  // gives its names, in its order.
  const bool labelsknown = labels && std::none_of(written.begin(), written.end(), [](const std::string& w) {
                             return w.front() != '\'' && w.find(' ') != std::string::npos;
                           });
  const std::string missing = pick<std::string>({"?", "?", "N", "x"}), gap = pick<std::string>({"-", "-", "~"});
  const std::string eol = crlf ? "\r\n" : "\n";
  m.what = std::string("Nexus") + (interleave ? ", interleaved" : "") + (taxablock ? ", TAXA block" : labels ? ", TAXLABELS" : "") +
           (twoblocks ? ", two matrices" : "") + (unquotedblanks ? ", names unquoted" : "") + (matchchar ? ", MATCHCHAR" : "") +
           ", MISSING=" + missing + " GAP=" + gap;
  // The states, and what each reads as.
  std::vector<std::vector<std::string>> states(ntax, std::vector<std::string>(nchar)), expected = states;
  for (std::size_t t = 0; t < ntax; ++t)
    for (std::size_t k = 0; k < nchar; ++k) {
      std::string s = dnastate();
      if (s == "-") s = gap;
      if (s == "?") s = missing;
      states[t][k] = s;
      const bool absent = std::toupper(static_cast<unsigned char>(s[0])) == std::toupper(static_cast<unsigned char>(missing[0])) ||
                          std::toupper(static_cast<unsigned char>(s[0])) == std::toupper(static_cast<unsigned char>(gap[0]));
      expected[t][k] = absent ? "?" : s;
    }
  // The rows in the order the taxa are given: the TAXLABELS order, else the first matrix's.
  std::vector<std::size_t> order(ntax);
  for (std::size_t t = 0; t < ntax; ++t) order[t] = t;
  std::vector<std::size_t> labelorder = order;
  if (labelsknown) std::shuffle(labelorder.begin(), labelorder.end(), random);
  const std::vector<std::size_t>& roworder = labels ? labelorder : order;
  for (std::size_t t : roworder) m.rows.emplace_back(names[t], expected[t]);

  // A fault, in one of four files: a name that is not a taxon's, a state too many, a comment left
  // open, TAXLABELS fewer than NTAX.
  const std::size_t fault = chance(25) ? 1 + below(4) : 0;
  std::string& f = m.text;
  if (chance(20)) f += "\xEF\xBB\xBF";
  auto kw = [&](const char* k) { return chance(50) ? std::string(k) : upper(k); };
  auto comment = [&] { return comments && chance(30) ? std::string(" [a comment [nested]]") : std::string(); };
  f += kw("#nexus") + eol + comment() + eol;
  const bool faultlabels = fault == 4 && labelsknown && ntax > 1;
  // A comment left open swallows the file, unless a "]" further on closes it.
  const bool closes = comments || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.find(']') != std::string::npos; });
  if (taxablock) {
    f += kw("begin taxa;") + eol + "  " + kw("dimensions ntax=") + std::to_string(ntax) + ";" + eol + "  " + kw("taxlabels");
    if (faultlabels) m.refusedat = lineof(f);
    for (std::size_t i = faultlabels ? 1 : 0; i < ntax; ++i) f += " " + written[labelorder[i]] + comment();
    f += ";" + eol + kw("end;") + eol;
  }
  const std::size_t split = twoblocks && nchar > 1 ? 1 + below(nchar - 1) : nchar;
  for (std::size_t part = 0; part < (split < nchar ? 2u : 1u); ++part) {
    const std::size_t from = part == 0 ? 0 : split, to = part == 0 ? split : nchar;
    const bool datablock = !taxablock;
    f += kw(datablock ? "begin data;" : "begin characters;") + eol + "  " + kw("dimensions") +
         (datablock ? " " + kw("ntax=") + std::to_string(ntax) : std::string()) + " " + kw("nchar=") + std::to_string(to - from) + ";" + eol;
    if (datablock && labels && part == 0) {
      f += "  " + kw("taxlabels");
      if (faultlabels) m.refusedat = lineof(f);
      for (std::size_t i = faultlabels ? 1 : 0; i < ntax; ++i) f += " " + written[labelorder[i]];
      f += ";" + eol;
    }
    f += "  " + kw("format datatype=dna") + " " + kw("missing=") + missing + " " + kw("gap=") + gap + (matchchar ? " " + kw("matchchar=") + "." : "") +
         (interleave ? " " + kw("interleave") : "") + ";" + eol + "  " + kw("matrix") + eol;
    // Blocks of characters: one, or several of random widths when interleaved.
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t k = from; k < to;) {
      const std::size_t w = interleave ? 1 + below(to - k) : to - k;
      blocks.emplace_back(k, k + w);
      k += w;
    }
    std::size_t firsttaxon = order[0];
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // The first block gives the taxa in their order, later ones (and a later matrix) in any.
      std::vector<std::size_t> rows = order;
      if (b > 0 || part > 0 || labelsknown) std::shuffle(rows.begin(), rows.end(), random);
      if (b == 0) firsttaxon = rows[0];
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t t = rows[i];
        // A name that is no taxon's where the taxa are known; an unclosed comment.
        const bool known = labelsknown || b > 0 || part > 0;
        if (fault == 1 && known && !m.refusedat && i == rows.size() - 1) {
          f += "    unknown_" + word(3, 3, "xyz") + "   ";
          m.refusedat = lineof(f);
          for (std::size_t k = blocks[b].first; k < blocks[b].second; ++k) f += states[t][k];
          f += eol;
          continue;
        }
        if (fault == 3 && !closes && !m.refusedat && i == rows.size() - 1) {
          m.refusedat = lineof(f);
          f += "  [ an open comment" + eol;
        }
        f += "    " + written[t] + std::string(1 + below(3), chance(20) ? '\t' : ' ');
        for (std::size_t k = blocks[b].first; k < blocks[b].second; ++k) {
          const bool match = matchchar && t != firsttaxon && states[t][k] == states[firsttaxon][k] && chance(50);
          f += match ? "." : states[t][k];
          if (comments && chance(3)) f += "[c]";
        }
        // A state beyond NCHAR, on a taxon's one line.
        if (fault == 2 && !interleave && !m.refusedat && !unquotedblanks) {
          f += "A";
          m.refusedat = lineof(f);
        }
        f += comment() + eol;
      }
      if (interleave) f += eol;
    }
    f += "  ;" + eol + kw("end;") + eol;
  }
  f += kw("begin trees;") + " tree t = (a,b);" + eol + kw("end;") + eol;
  // The matched states read as the first taxon's; the reading's rows are already those states.
  return m;
}

Made Rules::phylip()
{
  Made m;
  m.file = "rules.phy";
  const std::size_t ntax = 1 + below(6), nchar = 1 + below(40);
  const bool strict = chance(50), grouped = chance(40), crlf = chance(25);
  const std::string eol = crlf ? "\r\n" : "\n";
  m.what = std::string("PHYLIP, ") + (strict ? "names of 10" : "relaxed names") + (grouped ? ", states in groups" : "");
  // Strict names fill 10 characters (blanks inside and after them); relaxed ones are one word of any
  // length, a blank after it.
  const std::vector<std::string> names = distinct(ntax, [&] {
    return strict ? (chance(30) ? word(1, 4) + " " + word(1, 5) : word(1, 10)) : word(1, 20, "abcdefghijklmnopqrstuvwxyz_.0123456789|");
  });
  std::string& f = m.text;
  if (chance(20)) f += "\xEF\xBB\xBF";
  f += (chance(50) ? " " : "") + std::to_string(ntax) + " " + std::to_string(nchar) + eol;
  // A fault, in one of four files: a relaxed name with a blank in it, a state too many, one too few.
  std::size_t fault = chance(25) ? 1 + below(3) : 0;
  const std::size_t faulty = below(ntax);
  // A name of 10 with a blank and a state less is a relaxed line of a shorter name all the same
  // ("f o       ACG": "f" and the states "oACG").
  if (fault == 3 && strict && names[faulty].find(' ') != std::string::npos) fault = 0;
  for (std::size_t t = 0; t < ntax; ++t) {
    std::vector<std::string> row;
    for (std::size_t k = 0; k < nchar; ++k) row.push_back(dnastate());
    std::string name = names[t];
    if (fault == 1 && t == faulty) {
      // Longer than 10 with its blank beyond the 10th character, and a word no state is made of.
      name = word(11, 14, "abcdefghijklmnopqrstuvwxyz") + " z" + word(1, 3, "0123456789");
      m.refusedat = lineof(f);
    }
    // A state more or less can make a relaxed line one of a name of 10 and its states ("name1234567"
    // and one state less, "name4567 " and one more): the line is then no fault.
    if (!strict && t == faulty && fault == 3 && name.size() == 11) name += "x";
    std::string line = name;
    if (strict && !(fault == 1 && t == faulty)) line.resize(10, ' ');
    else line += std::string(1 + below(3), ' ');
    if (!strict && t == faulty && fault == 2 && line.size() == 9) line += ' ';
    std::vector<std::string> written = row;
    if (fault == 2 && t == faulty) written.push_back("A");
    if (fault == 3 && t == faulty) written.pop_back();
    if ((fault == 2 || fault == 3) && t == faulty) m.refusedat = lineof(f);
    for (std::size_t k = 0; k < written.size(); ++k) {
      if (grouped && k > 0 && k % 10 == 0) line += ' ';
      line += written[k];
    }
    f += line + eol;
    m.rows.emplace_back(names[t], row);
  }
  return m;
}

Made Rules::fasta()
{
  Made m;
  m.file = "rules.fas";
  const std::size_t nseq = 1 + below(6);
  const bool crlf = chance(25);
  const std::string eol = crlf ? "\r\n" : "\n";
  m.what = "FASTA";
  std::string& f = m.text;
  if (chance(20)) f += "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < nseq; ++i) {
    // Headers hold anything but a line break; blanks around it are not the name's.
    std::string name = "s" + word(0, 8) + (chance(50) ? " " + word(1, 8, "abc ;,()[]'\"=|:") : std::string());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    f += ">" + std::string(below(2), ' ') + name + eol;
    if (chance(25)) f += "; a comment, " + word(0, 10) + eol;
    const std::size_t len = below(50);
    std::vector<std::string> cells;
    std::string line;
    const std::size_t width = 1 + below(20);
    for (std::size_t k = 0; k < len; ++k) {
      std::string s = dnastate();
      if (s == "?") s = "N";
      line += chance(50) ? s : std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(s[0]))));
      std::string up(1, static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))));
      cells.push_back(up == "-" || up == "N" ? "?" : up);
      if (line.size() >= width || k + 1 == len) {
        f += line + eol;
        if (chance(10)) f += eol;
        if (chance(5)) f += ";" + word(0, 5) + eol;
        line.clear();
      } else if (chance(5)) {
        line += ' ';
      }
    }
    m.rows.emplace_back(name, cells);
  }
  return m;
}

Made Rules::tps()
{
  Made m;
  m.file = "rules.tps";
  const std::size_t nspec = 1 + below(5);
  const int dims = chance(40) ? 3 : 2;
  const bool idsbefore = chance(40);
  m.what = std::string("TPS, ") + (dims == 3 ? "LM3" : "LM") + (idsbefore ? ", IDs before" : ", IDs after");
  std::string& f = m.text;
  if (chance(20)) f += "\xEF\xBB\xBF";
  // A fault, in one of four files: a specimen of the other kind of landmarks after one with points.
  const bool fault = chance(25) && nspec > 1;
  bool haspoints = false;
  const char* lm = dims == 3 ? "LM3=" : "LM=";
  for (std::size_t s = 0; s < nspec; ++s) {
    const std::string id = "id" + word(0, 6) + (chance(30) ? " " + word(1, 4) : std::string());
    const std::size_t n = below(5);
    const bool other = fault && haspoints && !m.refusedat && n > 0;
    if (idsbefore) f += "ID=" + id + "\n";
    if (chance(20)) f += "IMAGE=" + word(1, 8) + ".jpg\n";
    if (other) m.refusedat = lineof(f);
    f += std::string(other ? (dims == 3 ? "LM=" : "LM3=") : lm) + std::to_string(n) + "\n";
    std::vector<std::string> cells;
    for (std::size_t p = 0; p < n; ++p) {
      for (int d = 0; d < (other ? 5 - dims : dims); ++d) {
        const std::string v = std::to_string(static_cast<int>(below(2000)) - 1000) + (chance(50) ? "." + word(1, 3, "0123456789") : "");
        cells.push_back(v);
        f += (d ? " " : "") + v;
      }
      f += "\n";
    }
    haspoints |= n > 0;
    if (!idsbefore) f += "ID=" + id + "\n";
    if (chance(20)) f += "COMMENT=" + word(1, 12, "abc def") + "\n";
    m.rows.emplace_back(id, cells);
  }
  return m;
}

Made Rules::ntsys()
{
  Made m;
  m.file = "rules.nts";
  const std::size_t nrows = 1 + below(5), ncols = 1 + below(6);
  const char rowcode = pick<char>({'\0', 'B', 'E', 'L'});
  const bool collabels = chance(50), missing = chance(40);
  m.what = std::string("NTSYS, rows ") + (rowcode ? std::string(1, rowcode) : std::string("unlabelled")) + (collabels ? ", columns L" : "");
  std::string& f = m.text;
  if (chance(20)) f += "\xEF\xBB\xBF";
  if (chance(30)) f += "\"a comment\n";
  f += "1 " + std::to_string(nrows) + (rowcode ? std::string(1, rowcode) : std::string()) + " " + std::to_string(ncols) +
       (collabels ? "L" : "") + " " + (missing ? "-999" : "0") + "\n";
  const std::vector<std::string> rownames = distinct(nrows, [&] { return "r" + word(1, 6); });
  const std::vector<std::string> colnames = distinct(ncols, [&] { return "c" + word(1, 6); });
  if (rowcode == 'L') {
    for (const std::string& n : rownames) f += n + " ";
    f += "\n";
  }
  if (collabels) {
    for (const std::string& n : colnames) f += n + " ";
    f += "\n";
  }
  for (std::size_t r = 0; r < nrows; ++r) {
    std::vector<std::string> cells;
    std::string line = rowcode == 'B' ? rownames[r] + " " : std::string();
    for (std::size_t c = 0; c < ncols; ++c) {
      const bool absent = missing && chance(15);
      const std::string v = absent ? "-999" : std::to_string(static_cast<int>(below(200)) - 100) + (chance(40) ? ".5" : "");
      cells.push_back(absent ? "?" : v);
      line += v + (chance(20) ? "\n" : " ");
    }
    if (rowcode == 'E') line += rownames[r];
    f += line + "\n";
    m.rows.emplace_back(rowcode ? rownames[r] : std::to_string(r + 1), cells);
  }
  return m;
}

class RuleFiles : public ::testing::Test, protected ScratchFiles {};

TEST_F(RuleFiles, ReadAsMadeOrRefusedAtTheirFault)
{
  numberSettings().decimalSeparator = '.';
  // The seed of the run: QARN_SEED repeats a run that failed (its seed is in the message).
  const unsigned first = qEnvironmentVariableIsEmpty("QARN_SEED") ? 149u : static_cast<unsigned>(qEnvironmentVariableIntValue("QARN_SEED"));
  ASSERT_TRUE(dir.isValid());
  int read = 0, refused = 0;
  for (unsigned seed = first; seed < first + 60; ++seed) {
    Rules rules(seed);
    for (Made m : {rules.nexus(), rules.phylip(), rules.fasta(), rules.tps(), rules.ntsys()}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + m.what + ":\n" + m.text);
      const Reading ours = openfile(put(QString::fromStdString(m.file), QByteArray::fromStdString(m.text)));
      if (m.refusedat > 0) {
        ++refused;
        EXPECT_FALSE(ours.read) << shown(ours.rows);
        EXPECT_TRUE(ours.message.contains(QRegularExpression(QStringLiteral("[Ll]ine %1\\b").arg(m.refusedat)))) << ours.message.toStdString();
        continue;
      }
      ++read;
      ASSERT_TRUE(ours.read) << ours.message.toStdString();
      EXPECT_EQ(shown(ours.rows), shown(m.rows));
    }
  }
  // Both kinds are made (a seed whose run would make none of one is no test of it).
  EXPECT_GT(read, 150);
  EXPECT_GT(refused, 20);
}

} // namespace
} // namespace exchangetable
