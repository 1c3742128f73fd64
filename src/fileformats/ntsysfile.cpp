#include "fileformats/ntsysfile.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "fileformats/exchange.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

namespace {

bool isseparator(char ch) { return ch == ' ' || ch == ',' || ch == '\t'; }

void splitfields(std::string_view line, std::vector<std::string_view>& fields)
{
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (isseparator(line[i]) || static_cast<unsigned char>(line[i]) < 32)) ++i;
    const std::size_t from = i;
    while (i < line.size() && !isseparator(line[i]) && static_cast<unsigned char>(line[i]) >= 32) ++i;
    if (i > from) fields.push_back(line.substr(from, i - from));
  }
}

// A count with an optional letter after it ("4", "4B", "4l").
bool countfield(std::string_view f, long long& n, char& suffix)
{
  suffix = '\0';
  if (!f.empty() && ((f.back() >= 'A' && f.back() <= 'Z') || (f.back() >= 'a' && f.back() <= 'z'))) {
    suffix = static_cast<char>(f.back() & ~0x20);
    f.remove_suffix(1);
  }
  return wholenumber(f, n) && n > 0;
}

// The NTSYS lines that carry something: comment lines (a quote first) and empty lines are passed
// over wherever a line is read.
class NtsysLines {
public:
  explicit NtsysLines(std::string_view text) : lines(textlines(text)) {}
  bool next(std::vector<std::string_view>& fields)
  {
    while (at < lines.size()) {
      const std::string_view line = lines[at++];
      if (!line.empty() && (line[0] == '"' || line[0] == '\'')) continue;
      splitfields(line, fields);
      if (!fields.empty()) return true;
    }
    return false;
  }
  // The line last read, from 1; the file's last line.
  std::size_t lineno() const { return at; }
  std::size_t lastline() const { return lines.size(); }

private:
  std::vector<std::string_view> lines;
  std::size_t at = 0;
};

std::string ntsysname(const QString& name, bool& renamed)
{
  std::string s = name.toStdString();
  if (s.empty()) {
    renamed = true;
    return "_";
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    char& ch = s[i];
    if (ch == ' ' || ch == ',' || ch == '\t' || (i == 0 && (ch == '"' || ch == '\''))) {
      ch = '_';
      renamed = true;
    }
  }
  return s;
}

// The first line that carries something, split into fields; a large file is not read for it.
std::vector<std::string_view> firstfields(const QByteArray& content, bool ntsyscomments)
{
  const std::string_view s = unmarked(content).substr(0, 65536);
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  while (from < s.size()) {
    std::size_t end = s.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view line = s.substr(from, end - from);
    from = end + 1;
    if (ntsyscomments && !line.empty() && (line[0] == '"' || line[0] == '\'')) continue;
    splitfields(line, fields);
    if (!fields.empty()) break;
  }
  return fields;
}

bool startsdigit(std::string_view f) { return !f.empty() && f[0] >= '0' && f[0] <= '9'; }

} // namespace

bool isntsysfile(const QByteArray& content)
{
  // A header: the matrix type and the two counts, each count perhaps with its label code.
  const std::vector<std::string_view> f = firstfields(content, true);
  long long type = 0;
  return f.size() >= 3 && wholenumber(f[0], type) && startsdigit(f[1]) && startsdigit(f[2]);
}

bool isphylipfile(const QByteArray& content)
{
  const std::vector<std::string_view> f = firstfields(content, false);
  long long count = 0;
  return !f.empty() && wholenumber(f[0], count);
}

int readntsysfile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = exchangetext(data, content);
  NtsysLines in(asview(text));
  std::vector<std::string_view> f;
  auto refuse = [&error](const QString& why) {
    error = why;
    return 1;
  };
  if (!in.next(f)) return refuse(QStringLiteral("The NTSYS file holds no header line (it ends on line %1)").arg(in.lastline()));
  const std::size_t header = in.lineno();
  long long type = 0, nrows = 0, ncols = 0;
  char rowsuffix = 0, colsuffix = 0;
  if (f.size() < 4 || !wholenumber(f[0], type) || !countfield(f[1], nrows, rowsuffix) || !countfield(f[2], ncols, colsuffix))
    return refuse(QStringLiteral("The NTSYS header line (line %1) needs a type, the numbers of rows and columns and a missing-value code").arg(header));
  if (type < 1 || type > 3) return refuse(QStringLiteral("NTSYS matrices of type %1 are not supported (line %2)").arg(type).arg(header));
  if ((rowsuffix && rowsuffix != 'B' && rowsuffix != 'E' && rowsuffix != 'L') || (colsuffix && colsuffix != 'L'))
    return refuse(QStringLiteral("The NTSYS header line (line %1) has an unknown label code").arg(header));
  const bool symmetric = type != 1;
  if (symmetric && nrows != ncols)
    return refuse(QStringLiteral("A symmetric NTSYS matrix has as many columns as rows (line %1)").arg(header));
  // The missing-value code, alone or after a flag that says whether values are missing.
  long long flag = 1, code = 0;
  if (!wholenumber(f[3], code) || (f.size() > 4 && (!wholenumber(f[3], flag) || !wholenumber(f[4], code))))
    return refuse(QStringLiteral("The NTSYS missing-value code is not a whole number (line %1)").arg(header));
  const std::string missing = flag != 0 && code != 0 ? std::to_string(code) : std::string();

  std::vector<std::string> rowlabels, collabels;
  // A line of labels holds one for each row (column): fewer or more refuse the file.
  auto labelline = [&](std::vector<std::string>& labels, long long n, const char* what) {
    if (!in.next(f) || static_cast<long long>(f.size()) < n)
      return refuse(QStringLiteral("The NTSYS %1 labels are fewer than the %2 %1s (line %3)").arg(QLatin1String(what)).arg(n).arg(in.lineno()));
    if (static_cast<long long>(f.size()) > n)
      return refuse(QStringLiteral("Line %1 of the NTSYS file holds %2 %3 labels for its %4 %3s")
                        .arg(in.lineno()).arg(f.size()).arg(QLatin1String(what)).arg(n));
    for (long long i = 0; i < n; ++i) labels.emplace_back(f[static_cast<std::size_t>(i)]);
    return 0;
  };
  if (rowsuffix == 'L' && labelline(rowlabels, nrows, "row")) return 1;
  if (colsuffix == 'L' && labelline(collabels, ncols, "column")) return 1;

  // Every row is read before the sheet grows, so a header that promises more than the file holds
  // costs nothing.
  StateMatrix values;
  for (long long d = 1; d <= nrows; ++d) {
    if (!in.next(f)) return refuse(QStringLiteral("The NTSYS file ends after %1 of its %2 rows (line %3)").arg(d - 1).arg(nrows).arg(in.lastline()));
    std::size_t i = 0;
    if (rowsuffix == 'B') rowlabels.emplace_back(f[i++]);
    const long long count = symmetric ? d : ncols;
    for (long long k = 0; k < count; ++k) {
      if (i == f.size()) {
        if (!in.next(f)) return refuse(QStringLiteral("The NTSYS file ends inside row %1 of the matrix (line %2)").arg(d).arg(in.lastline()));
        i = 0;
      }
      const std::string_view v = f[i++];
      // The matrix holds numbers: a text would be read as one (or not at all) when the sheet is
      // used or saved again.
      double x = 0;
      if ((missing.empty() || v != missing) && !parsenumber(std::string(v), '.', x))
        return refuse(QStringLiteral("Line %1 of the NTSYS file holds \"%2\" where a number is due").arg(in.lineno()).arg(qtext(v)));
      values.set(static_cast<int>(d - 1), static_cast<int>(k), !missing.empty() && v == missing ? "?" : v);
      if (symmetric) values.set(static_cast<int>(k), static_cast<int>(d - 1), !missing.empty() && v == missing ? "?" : v);
    }
    if (rowsuffix == 'E') {
      if (i == f.size()) {
        if (!in.next(f)) return refuse(QStringLiteral("Row %1 of the NTSYS matrix has no label (line %2)").arg(d).arg(in.lastline()));
        i = 0;
      }
      rowlabels.emplace_back(f[i++]);
    }
    // A row holds as many values as the header says: a longer one would shift or lose values.
    if (i < f.size())
      return refuse(QStringLiteral("Line %1 of the NTSYS file holds more than the %2 values%3 of row %4")
                        .arg(in.lineno()).arg(count).arg(rowsuffix == 'B' || rowsuffix == 'E' ? QStringLiteral(" and the label") : QString()).arg(d));
  }

  SheetGrid g = data.grid;
  const int rows = static_cast<int>(nrows) + 3, cols = static_cast<int>(ncols) + 4;
  const int oldcols = g.colcount();
  g.resize(rows, cols);
  for (int c = oldcols; c < cols; ++c) g.setcell(1, c, "-");
  values.putinto(g, 3, 4);
  for (std::size_t i = 0; i < rowlabels.size(); ++i) {
    g.setcell(static_cast<int>(i) + 3, 3, rowlabels[i]);
    if (symmetric) g.setcell(2, static_cast<int>(i) + 4, rowlabels[i]);
  }
  for (std::size_t i = 0; i < collabels.size(); ++i) {
    g.setcell(2, static_cast<int>(i) + 4, collabels[i]);
    if (symmetric) g.setcell(static_cast<int>(i) + 3, 3, collabels[i]);
  }
  data.grid = std::move(g);
  return 0;
}

int readphylipfile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = exchangetext(data, content);
  const std::vector<std::string_view> lines = textlines(asview(text));
  std::size_t at = 0;
  while (at < lines.size() && trimmed(lines[at]).empty()) ++at;
  std::vector<std::string_view> f;
  if (at < lines.size()) splitfields(lines[at], f);
  long long ntax = 0, nchar = 0;
  if (f.size() < 2 || !wholenumber(f[0], ntax) || !wholenumber(f[1], nchar) || ntax <= 0 || nchar <= 0) {
    error = QStringLiteral("The first line of a PHYLIP file holds the numbers of taxa and characters (line %1)").arg(std::min(at + 1, lines.size()));
    return 1;
  }
  ++at;
  // Each taxon's line: its name, then its states, blanks among them ignored. The states are counted
  // from the end of the line, so that a name of 10 characters with the states right after it, a
  // name padded with blanks and a longer name ended by a blank (as ape writes them) all read.
  StateMatrix states;
  std::vector<std::string_view> names;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto notread = QStringLiteral(" (interleaved files and sequences continued over lines are not read)");
  for (long long i = 0; i < ntax; ++i) {
    while (at < lines.size() && trimmed(lines[at]).empty()) ++at;
    if (at == lines.size()) {
      error = QStringLiteral("The PHYLIP file ends after %1 of its %2 taxa (line %3)").arg(i).arg(ntax).arg(lines.size());
      return 1;
    }
    const std::string_view line = lines[at++];
    // The states' starts, last first (a state may be a character of several bytes).
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < line.size();) {
      const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(line[p]))), line.size() - p);
      if (!blank(line[p])) starts.push_back(p);
      p += len;
    }
    std::size_t first = line.size();
    long long taken = 0;
    while (taken < nchar && !starts.empty()) {
      first = starts.back();
      starts.pop_back();
      ++taken;
    }
    std::string_view name = trimmed(line.substr(0, first));
    // A name of 10 characters may touch the states; a shorter or longer one ends at a blank, and
    // one that runs beyond 10 characters is a single word.
    const bool separated = first == 10 || (first > 0 && first < line.size() && blank(line[first - 1]));
    const bool beyond10 = first > 10 && !trimmed(line.substr(10, first - 10)).empty();
    const bool blankinname = name.find_first_of(" \t") != std::string_view::npos;
    if (taken == nchar && !name.empty() && (first >= 10 || separated) && (first <= 10 || (separated && !(beyond10 && blankinname)))) {
      names.push_back(name);
      int j = 0;
      for (std::size_t p = first; p < line.size();) {
        const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(line[p]))), line.size() - p);
        if (!blank(line[p])) states.set(static_cast<int>(i), j++, line.substr(p, len));
        p += len;
      }
      continue;
    }
    // Refused: the message names what the line holds. Its name as the layout shows it: 10
    // characters where a blank stands at that boundary (a padded name) or where the line is one
    // word, else its first word.
    const std::size_t lead = std::min(line.find_first_not_of(" \t"), line.size());
    const std::size_t wordend = std::min(line.find_first_of(" \t", lead), line.size());
    const bool padded = line.size() >= 10 && (blank(line[9]) || (line.size() > 10 && blank(line[10])));
    const std::size_t nameend = padded || (wordend == line.size() && wordend > 10) ? 10 : wordend;
    const std::string_view shown = trimmed(line.substr(0, nameend));
    long long have = 0;
    for (std::size_t p = nameend; p < line.size();) {
      if (!blank(line[p])) ++have;
      p += std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(line[p]))), line.size() - p);
    }
    if (name.empty() && lead >= 10) {
      error = QStringLiteral("Taxon %1 of the PHYLIP file (line %2) has no name").arg(i + 1).arg(at);
      return 1;
    }
    if (have < nchar) {
      error = QStringLiteral("Taxon %1 of the PHYLIP file (line %2) has %3 of its %4 characters").arg(i + 1).arg(at).arg(have).arg(nchar) + notread;
      return 1;
    }
    // A name beyond 10 characters that holds single blanks (a run of them pads a name of 10) whose
    // words after the first are no states of the line (they hold other characters): the name is
    // the cause, not the count.
    if (first > 10 && separated && blankinname && name.find("  ") == std::string_view::npos && name.find('\t') == std::string_view::npos) {
      const std::string_view statetext = line.substr(first);
      const std::string_view rest = name.substr(name.find_first_of(" \t"));
      const bool statelike = std::all_of(rest.begin(), rest.end(), [&](char c) { return blank(c) || statetext.find(c) != std::string_view::npos; });
      if (!statelike) {
        error = QStringLiteral("Line %1 of the PHYLIP file names taxon %2 \"%3\", a name longer than 10 characters that holds a blank: "
                               "such a name ends at its first blank (relaxed PHYLIP), so the rest would be read as characters")
                    .arg(at).arg(i + 1).arg(qtext(name));
        return 1;
      }
    }
    if (have > nchar) {
      error = QStringLiteral("Line %1 of the PHYLIP file holds more than a name and the %2 characters of a taxon: %3 characters after the name %4")
                  .arg(at).arg(nchar).arg(have).arg(qtext(shown));
      return 1;
    }
    error = QStringLiteral("Line %1 of the PHYLIP file has no blank between the name %2 and the %3 characters: a name of other than 10 "
                           "characters ends at a blank")
                .arg(at).arg(qtext(shown)).arg(nchar);
    return 1;
  }
  while (at < lines.size() && trimmed(lines[at]).empty()) ++at;
  if (at < lines.size()) {
    error = QStringLiteral("The PHYLIP file goes on after its %1 taxa at line %2").arg(ntax).arg(at + 1) + notread;
    return 1;
  }
  SheetGrid g = data.grid;
  g.resize(static_cast<int>(ntax) + 3, static_cast<int>(nchar) + 4);
  for (int c = 4; c < g.colcount(); ++c) {
    g.setcell(1, c, "-");
    g.setcell(2, c, std::to_string(c - 3));
  }
  for (std::size_t i = 0; i < names.size(); ++i) g.setcell(static_cast<int>(i) + 3, 3, names[i]);
  states.putinto(g, 3, 4);
  data.grid = std::move(g);
  return 0;
}

bool ntsystext(const Tmyarray& a, std::string& out, bool& renamed, QString& error)
{
  // The missing-value code is a whole number that no value of the matrix is written as.
  bool anymissing = false;
  std::unordered_set<std::string> written;
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 1; j <= a.numcolumns; ++j) {
      const double v = a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (v == MISSING_VALUE) anymissing = true;
      else if (v == std::trunc(v) && v < 0) written.insert(formatgeneral(v, 15, '.'));
    }
  std::string code = "-9999";
  while (written.count(code) != 0) {
    if (code.size() > 16) {
      error = QStringLiteral("Every missing-value code the NTSYS file could use stands in the matrix as a value");
      return false;
    }
    code += '9';
  }
  out.clear();
  out += "1 ";
  out += std::to_string(a.numrows);
  out += "B ";
  out += std::to_string(a.numcolumns);
  out += "L ";
  if (anymissing) {
    out += "1 ";
    out += code;
  } else {
    out += '0';
  }
  out += '\n';
  for (int j = 0; j < a.numcolumns; ++j) out += ntsysname(a.colnames[j], renamed) + ' ';
  out += '\n';
  for (int i = 1; i <= a.numrows; ++i) {
    out += ntsysname(a.rownames[i - 1], renamed) + ' ';
    for (int j = 1; j <= a.numcolumns; ++j) {
      const double v = a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // Always a point: a comma would split the value in two.
      out += v == MISSING_VALUE ? code : formatgeneral(v, 15, '.');
      out += ' ';
    }
    out += '\n';
  }
  return true;
}

int writeNTSYS(Workbook& wb, const SheetSelection& sel, const QString& filename)
{
  TmyarrayP a = nullptr;
  if (!getarray(wb.sheet, sel, a, true)) return 1;
  // The selection readers take the one-letter bases as numbers; the file would hold a number where
  // the sheet holds a letter.
  QString error;
  for (int i = 1; i <= a->numrows && error.isEmpty(); ++i)
    for (int j = 1; j <= a->numcolumns; ++j) {
      const int r = sheetrowof(*a, a->firstrow + i - 1), c = a->datacolnums[static_cast<std::size_t>(j)];
      const std::string t = uppercased(trimmed(wb.sheet.cellview(r, c)));
      if (t.size() == 1 && std::string_view("ATCGU").find(t[0]) != std::string_view::npos) {
        error = QStringLiteral("The cell at %1 holds \"%2\": an NTSYS matrix holds numbers only")
                    .arg(cellplace(wb.sheet.grid(), r, c), wb.sheet.cell(r, c));
        break;
      }
    }
  bool renamed = false;
  std::string text;
  const bool ok = error.isEmpty() && ntsystext(*a, text, renamed, error);
  freearray(a);
  if (!ok) {
    dialogs().error(error);
    return 1;
  }
  const int result = writetextfile(wb, filename, text);
  if (result == 0 && renamed)
    dialogs().information(QStringLiteral("Blanks and commas in names (and empty names) were written as \"_\""));
  return result;
}
