#include "fileformats/qarnfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <tuple>

#include "workbench/sheetreset.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/gridtext.h"

namespace {

constexpr int defaultwidth = 80;

std::string_view asview(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

QString fromview(std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }

// The file's lines, split at CR LF, LF or CR; no empty last line after a final line break.
std::vector<std::string_view> splitlines(std::string_view text)
{
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (ch != '\n' && ch != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.push_back(text.substr(start));
  return lines;
}

// A field that begins with a double quote: the text up to the matching closing quote, a doubled
// quote standing for one; anything after the closing quote is dropped.
std::string unquote(std::string_view f)
{
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 1; i < f.size(); ++i) {
    if (f[i] == '"') {
      if (i + 1 < f.size() && f[i + 1] == '"') {
        out.push_back('"');
        ++i;
        continue;
      }
      break;
    }
    out.push_back(f[i]);
  }
  return out;
}

void appendquoted(std::string& out, std::string_view text)
{
  out.push_back('"');
  for (char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

bool cellbreaks(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

// One cell of a cell line. The reader empties a field that begins with "." and unquotes one that
// begins with a double quote, and a line that begins with "<" is a tag line; such texts are
// written quoted so that they come back as they are. A TAB or line break would split the cell,
// so each is written as a blank there, and the cell's whole text follows in a "<celltext" line.
void appendcell(std::string& out, std::string_view text, int r, int c)
{
  if (text.empty()) {
    // The type and name rows are read over the empty sheet's "-" and letters: say "empty".
    if (r <= 2 && c > 1) out += "\"\"";
    return;
  }
  const bool quote = text[0] == '.' || text[0] == '"' || (c == 1 && text[0] == '<');
  const bool breaks = cellbreaks(text);
  if (!quote && !breaks) {
    out.append(text);
    return;
  }
  std::string clean;
  if (breaks) {
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char ch = text[i];
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;   // CR LF: one blank
      clean.push_back(ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : ch);
    }
    text = clean;
  }
  if (quote || text[0] == '.' || text[0] == '"') appendquoted(out, text);
  else out.append(text);
}

std::string number(double x) { return formatgeneral(x, 15); }

// A cell's text on one line: a backslash, TAB, CR and LF as "\\", "\t", "\r" and "\n".
void appendescaped(std::string& out, std::string_view text)
{
  for (char ch : text) {
    switch (ch) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    case '\n': out += "\\n"; break;
    default: out.push_back(ch);
    }
  }
}

bool unescaped(std::string_view text, std::string& out)
{
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
    case '\\': out.push_back('\\'); break;
    case 't': out.push_back('\t'); break;
    case 'r': out.push_back('\r'); break;
    case 'n': out.push_back('\n'); break;
    default: return false;
    }
  }
  return true;
}

std::string quotedtoken(const QString& s)
{
  // A token cannot carry a double quote.
  QString t = s;
  t.remove(QLatin1Char('"'));
  return '"' + t.toStdString() + '"';
}

// An edit's text as a token: as it stands, or quoted where a blank, an opening quote or ">"
// would end or change it.
std::string edittoken(const QString& s)
{
  if (s.isEmpty() || s.contains(QLatin1Char(' ')) || s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('>')))
    return quotedtoken(s);
  return s.toStdString();
}

const char* flag(bool on) { return on ? "-1" : "0"; }

} // namespace

void usedarea(const SheetGrid& g, int& lastrow, int& lastcol)
{
  lastrow = 1;
  lastcol = 1;
  const int rows = g.rowcount(), cols = g.colcount();
  auto use = [&](int r, int c) {
    lastrow = std::max(lastrow, r);
    lastcol = std::max(lastcol, c);
  };
  for (int c = 4; c < cols; ++c) {
    for (int r = rows - 1; r >= 3; --r)
      if (!g.cellempty(r, c)) {
        use(r, c);
        break;
      }
    const std::string_view type = g.cell(1, c);
    if (!type.empty() && type != "-") use(1, c);
    if (!defaultcolumnname(c, g.cell(2, c))) use(2, c);
  }
  std::string number;
  for (int r = 3; r < rows; ++r) {
    const std::string_view color = g.cell(r, 1), symbol = g.cell(r, 2), name = g.cell(r, 3);
    if (!color.empty() && color != "Black") use(r, 1);
    if (!symbol.empty() && symbol != "Dot") use(r, 2);
    if (!name.empty()) {
      number = std::to_string(r - 2);
      if (name != number) use(r, 3);
    }
  }
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c)
      if (!(r == 1 && c == 1) && !g.cellempty(r, c)) use(r, c);
}

bool filesheetfits(long long rows, long long cols, long long bytes, QString& error)
{
  constexpr long long freecells = 200'000'000;
  if (SheetGrid::canhold(rows, cols) && rows * cols <= std::max(freecells, bytes)) return true;
  error = QStringLiteral("The file makes a sheet of %1 rows and %2 columns, more than this program can hold").arg(rows).arg(cols);
  return false;
}

LoadedData startload(const Workbook& wb)
{
  LoadedData d;
  DataSheet empty;
  initializeGrid(empty);
  d.grid = empty.grid();
  d.decimals = wb.sheet.decimals();
  d.symbitmaps = *wb.symbitmaps;
  d.symbitmapnames = wb.symbitmapnames;
  d.landmarkpolygons = wb.landmarkpolygons;
  d.stratchart = wb.stratchart;
  return d;
}

QarnContent qarncontent(const Workbook& wb, const std::vector<int>& colwidths)
{
  return {wb.sheet.grid(), wb.symbitmapnames, wb.sheet.decimals(), wb.stratchart, wb.landmarkpolygons, colwidths};
}

std::string qarntext(const Workbook& wb, const std::vector<int>& colwidths) { return qarntext(qarncontent(wb, colwidths)); }

std::string qarntext(const QarnContent& content, const std::function<bool(double)>& keepgoing)
{
  const SheetGrid& g = content.grid;
  const std::vector<int>& colwidths = content.colwidths;
  int lastrow = 0, lastcol = 0;
  usedarea(g, lastrow, lastcol);

  std::string out;
  std::size_t guess = 0;
  for (int c = 1; c <= lastcol; ++c)
    for (int r = 1; r <= std::min(lastrow, 64); ++r) guess += g.cell(r, c).size() + 1;
  out.reserve(guess * static_cast<std::size_t>(std::max(lastrow / 64, 1)) + 4096);

  std::vector<std::pair<int, int>> broken;
  for (int r = 1; r <= lastrow; ++r) {
    if (keepgoing && r % 4096 == 0 && !keepgoing(static_cast<double>(r) / lastrow)) return {};
    for (int c = 1; c <= lastcol; ++c) {
      if (r == 1 && c == 1) out += ':';
      else {
        const std::string_view text = g.cell(r, c);
        appendcell(out, text, r, c);
        if (cellbreaks(text)) broken.emplace_back(r, c);
      }
      out += '\t';
    }
    out += "\r\n";
  }

  for (int n = 1; n <= 8; ++n) {
    const QString& name = content.symbitmapnames[static_cast<std::size_t>(n)];
    if (name.isEmpty()) continue;
    QString line = name;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    out += "<image ";
    out += std::to_string(n) + ">" + line.toStdString() + "\r\n";
  }
  if (content.decimals >= 0) {
    out += "<decimals>";
    out += std::to_string(content.decimals) + "\r\n";
  }

  const StratChartSetup& ch = content.stratchart;
  if (!ch.panels.empty()) {
    out += "<stratchart ";
    out += std::to_string(ch.chartheight) + ' ' + number(ch.bottomlevel) + ' ' + number(ch.toplevel) +
           ' ' + flag(ch.depths) + ' ' + quotedtoken(ch.fontname) + ' ' + number(ch.fontsize) + ' ' +
           std::to_string(ch.levelticks) + " >\r\n";
    for (const StratPanelSetup& p : ch.panels) {
      out += "<stratpanel ";
      out += edittoken(p.width) + ' ' + quotedtoken(p.title) + ' ' + std::to_string(p.levelcolumn) +
             ' ' + std::to_string(p.datastart) + ' ' + std::to_string(p.dataend) + ' ' + std::to_string(p.type) + ' ' +
             flag(p.levelsleft) + ' ' + flag(p.levelsright) + ' ' + edittoken(p.xstart) + "  >\r\n";
    }
  }
  for (const std::vector<int>& link : content.landmarkpolygons) {
    out += "<polygon ";
    for (int k : link) out += std::to_string(k) + ' ';
    out += ">\r\n";
  }

  auto width = [&](int c) {
    const auto i = static_cast<std::size_t>(c);
    return i < colwidths.size() && colwidths[i] > 0 ? colwidths[i] : defaultwidth;
  };
  bool other = false;
  for (int c = 4; c <= lastcol; ++c) other = other || width(c) != defaultwidth;
  if (other) {
    out += "<colwidths ";
    for (int c = 4; c <= lastcol; ++c) out += std::to_string(width(c)) + ' ';
    out += ">\r\n";
  }
  // Last, so that a reader that knows no such line has read the cell with blanks already.
  for (const auto& [r, c] : broken) {
    out += "<celltext ";
    out += std::to_string(r);
    out += ' ';
    out += std::to_string(c);
    out += '>';
    appendescaped(out, g.cell(r, c));
    out += "\r\n";
  }
  return out;
}

int writeQarn(Workbook& wb, const QString& filename, const std::vector<int>& colwidths)
{
  QString reason;
  if (!writeqarnfile(qarntext(wb, colwidths), filename, reason)) {
    dialogs().error(qarnwritefailure(filename, reason));
    return 1;
  }
  wb.sheet.dirtyflag = false;
  return 0;
}

QString qarnwritefailure(const QString& filename, const QString& reason)
{
  return QStringLiteral("Could not write %1: %2").arg(QFileInfo(filename).fileName(), reason);
}

bool writeqarnfile(const std::string& text, const QString& filename, QString& reason)
{
  // Written beside the old file and put in its place only when complete, so a failed write
  // leaves the previous file as it was. Where no file can be made beside it the save fails:
  // writing over the old file itself would leave it cut short by any later failure.
  QSaveFile file(filename);
  file.setDirectWriteFallback(false);
  auto failed = [&file, &reason] {
    // The system's own words (a full disk, a missing permission) where Qt has none.
    const int code = errno;
    reason = file.errorString();
    if ((reason.isEmpty() || reason == QLatin1String("Unknown error")) && code != 0) reason = qt_error_string(code);
    return true;
  };
  errno = 0;
  const bool bad = (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && failed()) ||
                   (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) &&
                    failed()) ||
                   (!file.commit() && failed());
  if (bad) file.cancelWriting();
  return !bad;
}

// The corner cell ":" and the TAB that follows every cell: a text that merely begins with a colon
// is no such file.
bool isqarnfile(const QByteArray& content) { return content.startsWith(":\t"); }

// The corner "." stands alone as the first field; a first value such as ".5" is data, not the
// corner.
bool isoldqarnfile(const QByteArray& content)
{
  if (!content.startsWith('.')) return false;
  if (content.size() == 1) return true;
  const char next = content[1];
  return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

bool nextoken(std::string_view s, std::size_t& tpos, std::string& token)
{
  while (tpos < s.size() && s[tpos] == ' ') ++tpos;
  if (tpos >= s.size()) return false;
  if (s[tpos] == '"') {
    const std::size_t close = s.find('"', tpos + 1);
    if (close == std::string_view::npos) return false;
    token.assign(s.substr(tpos + 1, close - tpos - 1));
    tpos = close + 1;
    return true;
  }
  if (s[tpos] == '>') {
    token.assign(1, '>');
    return true;
  }
  const std::size_t blank = s.find(' ', tpos);
  if (blank == std::string_view::npos) return false;
  token.assign(s.substr(tpos, blank - tpos));
  tpos = blank;
  const char sep = decimalseparator();
  const char other = sep == ',' ? '.' : ',';
  std::replace(token.begin(), token.end(), other, sep);
  return true;
}

namespace {

// The tokens of a tag line from position `from` up to its ">".
bool tagtokens(std::string_view line, std::size_t from, std::vector<std::string>& tokens)
{
  tokens.clear();
  std::size_t pos = from;
  std::string t;
  for (;;) {
    if (!nextoken(line, pos, t)) return false;
    if (t == ">" && pos < line.size() && line[pos] == '>') return true;
    tokens.push_back(t);
  }
}

bool tointeger(const std::string& s, int& v) { return parseinteger(s, v); }

bool todouble(const std::string& s, double& v) { return parsenumber(s, v); }

void setcell(SheetGrid& g, int r, int c, std::string_view text)
{
  if (c >= g.colcount()) g.resize(g.rowcount(), c + 1);
  g.setcell(r, c, text);
}

// The fields of one cell line, each a text to store or `keep` (the cell keeps its reset value).
// Quoted fields are unquoted into `unquoted`, whose texts keep their place.
const char keepmark = 0;
const std::string_view keep(&keepmark, 0);

void cellfields(std::string_view line, std::vector<std::string_view>& fields, std::deque<std::string>& unquoted)
{
  fields.clear();
  std::size_t pos = 0;
  const std::size_t n = line.size();
  while (pos < n) {
    if (line[pos] == '\t') {   // an empty field
      fields.push_back(keep);
      ++pos;
      continue;
    }
    const std::size_t tab = line.find('\t', pos);
    const std::size_t end = tab == std::string_view::npos ? n : tab;
    const std::string_view field = line.substr(pos, end - pos);
    if (field[0] == '.') fields.push_back({});
    else if (field[0] == '"') fields.push_back(unquoted.emplace_back(unquote(field)));
    else fields.push_back(field);
    pos = end + 1;
  }
}

// The number of fields cellfields finds in a line.
std::size_t fieldcount(std::string_view line)
{
  const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
  return line.empty() ? 0 : tabs + (line.back() == '\t' ? 0 : 1);
}

// A picture named by an "<image N>" line: only a local file, a relative name taken from the data
// file's folder. A URL or a network name (two slashes or backslashes) is never followed.
QString localpicture(const QString& name, const QString& folder)
{
  if (name.isEmpty()) return {};
  const QChar a = name[0], b = name.size() > 1 ? name[1] : QChar();
  const auto slash = [](QChar ch) { return ch == QLatin1Char('/') || ch == QLatin1Char('\\'); };
  if (slash(a) && slash(b)) return {};
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  if (colon > 1) {   // a scheme ("http:", "file:"); one letter is a drive
    bool scheme = true;
    for (qsizetype i = 0; i < colon; ++i)
      scheme = scheme && (name[i].isLetterOrNumber() || name[i] == QLatin1Char('+') || name[i] == QLatin1Char('-') ||
                          name[i] == QLatin1Char('.'));
    if (scheme) return {};
  }
  const QFileInfo info(name);
  const QString full = info.isRelative() && !folder.isEmpty() ? QDir(folder).filePath(name) : name;
  return QFileInfo(full).isFile() ? full : QString();
}

} // namespace

int readqarnfile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = readertext(data, content);
  const std::vector<std::string_view> lines = splitlines(asview(text));
  SheetGrid& g = data.grid;

  // The sheet takes the file's size at once: rows for the cell lines, columns for the widest.
  int celllines = 0;
  std::size_t widest = 0;
  for (std::string_view l : lines)
    if (!l.empty() && l[0] != '<') {
      ++celllines;
      widest = std::max(widest, fieldcount(l));
    }
  const long long rows = std::max(celllines + 1, 40), cols = std::max<long long>(g.colcount(), static_cast<long long>(widest) + 1);
  if (!filesheetfits(rows, cols, content.size(), error)) return 1;
  g.resize(static_cast<int>(rows), static_cast<int>(cols));

  auto bad = [&](std::size_t index) {
    error = QStringLiteral("Line %1 of the file is not valid").arg(index + 1);
    return 1;
  };

  // The cell lines of one block of sheet rows are gathered, then each column's block is packed
  // in one go.
  constexpr int blockrows = SheetGrid::blockrows;
  std::vector<std::vector<std::string_view>> pending(blockrows);
  std::vector<int> pendingrows;
  std::deque<std::string> unquoted;
  std::vector<std::string_view> texts(blockrows);
  auto flush = [&] {
    if (pendingrows.empty()) return;
    const int blk = pendingrows.front() / blockrows;
    const int first = blk * blockrows;
    std::vector<const std::vector<std::string_view>*> byrow(blockrows, nullptr);
    std::size_t widestline = 0;
    for (std::size_t k = 0; k < pendingrows.size(); ++k) {
      byrow[static_cast<std::size_t>(pendingrows[k] - first)] = &pending[k];
      widestline = std::max(widestline, pending[k].size());
    }
    const int n = std::min(blockrows, g.rowcount() - first);
    const int lastcol = std::min(g.colcount() - 1, static_cast<int>(widestline));
    for (int c = 1; c <= lastcol; ++c) {
      bool any = false;
      for (int i = 0; i < n; ++i) {
        const auto* f = byrow[static_cast<std::size_t>(i)];
        std::string_view t = keep;
        if (f && static_cast<std::size_t>(c - 1) < f->size()) t = (*f)[static_cast<std::size_t>(c - 1)];
        if (t.data() == keep.data()) t = g.cell(first + i, c);
        else any = true;
        texts[static_cast<std::size_t>(i)] = t;
      }
      if (any) g.setblock(c, blk, texts.data());
    }
    pendingrows.clear();
    unquoted.clear();
  };

  bool decimalsline = false;
  bool polygonsread = false;
  // Whole texts of cells that hold TABs or line breaks, put in after the cell lines.
  std::vector<std::tuple<int, int, std::string>> celltexts;
  int row = 0;
  std::vector<std::string> tok;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string_view line = lines[li];
    if (line.empty()) continue;
    if (line[0] == '<') {
      if (line.substr(0, 6) == "<image") {
        if (line.size() < 8 || line[7] < '1' || line[7] > '8') return bad(li);
        const auto n = static_cast<std::size_t>(line[7] - '0');
        const QString name = line.size() > 9 ? fromview(line.substr(9)) : QString();
        QImage picture;
        const QString file = localpicture(name, data.folder);
        if (!file.isEmpty()) picture.load(file);
        data.symbitmaps[n] = picture;
        data.symbitmapnames[n] = picture.isNull() ? QString() : name;
      } else if (line.substr(0, 10) == "<decimals>") {
        int n = 0;
        if (!tointeger(std::string(line.substr(10)), n) || n < 0 || n > 4) return bad(li);
        data.decimals = n;
        decimalsline = true;
      } else if (line.substr(0, 10) == "<colwidths") {
        if (!tagtokens(line, 10, tok)) return bad(li);
        for (std::size_t k = 0; k < tok.size(); ++k) {
          int w = 0;
          if (!tointeger(tok[k], w)) return bad(li);
          const std::size_t c = 4 + k;
          if (data.colwidths.size() <= c) data.colwidths.resize(c + 1, 0);
          data.colwidths[c] = std::max(w, 1);
        }
      } else if (line.substr(0, 11) == "<stratchart") {
        if (!tagtokens(line, 11, tok)) return bad(li);
        StratChartSetup ch = data.stratchart;
        ch.panels.clear();
        for (std::size_t k = 0; k < tok.size() && k < 7; ++k) {
          const std::string& t = tok[k];
          bool ok = true;
          switch (k) {
          case 0: ok = tointeger(t, ch.chartheight); break;
          case 1: ok = todouble(t, ch.bottomlevel); break;
          case 2: ok = todouble(t, ch.toplevel); break;
          case 3: ch.depths = t != "0"; break;
          case 4: ch.fontname = QString::fromStdString(t); break;
          case 5: ok = todouble(t, ch.fontsize); break;
          case 6: ok = tointeger(t, ch.levelticks); ch.levelticks = std::clamp(ch.levelticks, 1, 25); break;
          default: break;
          }
          if (!ok) return bad(li);
        }
        data.stratchart = ch;
        data.chartread = true;
      } else if (line.substr(0, 11) == "<stratpanel") {
        if (!tagtokens(line, 11, tok)) return bad(li);
        StratPanelSetup p;
        for (std::size_t k = 0; k < tok.size() && k < 9; ++k) {
          const std::string& t = tok[k];
          bool ok = true;
          switch (k) {
          case 0: p.width = QString::fromStdString(t); break;
          case 1: p.title = QString::fromStdString(t); break;
          case 2: ok = tointeger(t, p.levelcolumn); break;
          case 3: ok = tointeger(t, p.datastart); break;
          case 4: ok = tointeger(t, p.dataend); break;
          case 5: ok = tointeger(t, p.type); break;
          case 6: p.levelsleft = t != "0"; break;
          case 7: p.levelsright = t != "0"; break;
          case 8: p.xstart = QString::fromStdString(t); break;
          default: break;
          }
          if (!ok) return bad(li);
        }
        data.stratchart.panels.push_back(p);
      } else if (line.substr(0, 8) == "<polygon") {
        if (!tagtokens(line, 8, tok)) return bad(li);
        if (!polygonsread) data.landmarkpolygons.clear();
        polygonsread = true;
        std::vector<int> link;
        for (const std::string& t : tok) {
          int k = 0;
          if (!tointeger(t, k)) return bad(li);
          link.push_back(k);
        }
        data.landmarkpolygons.push_back(std::move(link));
      } else if (line.substr(0, 10) == "<celltext ") {
        const std::size_t close = line.find('>');
        if (close == std::string_view::npos) return bad(li);
        const std::string place(line.substr(10, close - 10));
        const std::size_t blank = place.find(' ');
        int r = 0, c = 0;
        std::string text;
        if (blank == std::string::npos || !tointeger(place.substr(0, blank), r) || !tointeger(place.substr(blank + 1), c) ||
            r < 1 || r >= g.rowcount() || c < 1 || c >= g.colcount() || !unescaped(line.substr(close + 1), text))
          return bad(li);
        celltexts.emplace_back(r, c, std::move(text));
      }
      continue;
    }

    ++row;
    if (!pendingrows.empty() && row / blockrows != pendingrows.front() / blockrows) flush();
    const std::size_t k = pendingrows.size();
    cellfields(line, pending[k], unquoted);
    // The file's mark in cell (1, 1) is no data: the cell keeps its reset value.
    if (row == 1 && !pending[k].empty() && !pending[k][0].empty() && pending[k][0][0] == ':') {
      const std::string_view rest = pending[k][0].substr(1);
      pending[k][0] = rest.empty() ? keep : rest;
    }
    pendingrows.push_back(row);
  }
  flush();
  for (const auto& [r, c, text] : celltexts) g.setcell(r, c, text);
  if (!decimalsline) data.decimals = -1;
  return 0;
}

namespace {

struct OldSymbol {
  const char* symbol;
  const char* color;
};
constexpr OldSymbol oldsymbols[16] = {
  {"Dot", "Black"},          {"Plus", "Red"},           {"Square", "Blue"},         {"X", "Green"},
  {"Triangle", "Aqua"},      {"O", "Purple"},           {"Diamond", "Lime"},        {"Dash", "Olive"},
  {"Bar", "Maroon"},         {"Fill square", "Fuchsia"}, {"Star", "Navy"},          {"Oval", "Teal"},
  {"Fill triang", "Yellow"}, {"Inv. triang", "Gray"},   {"Fill inv. tri", "SkyBlue"}, {"Fill diamond", "Silver"},
};
constexpr const char* oldtypes[5] = {"-", "Ordinal", "Nominal", "Binary", "String"};

// The text in UTF-8, by its byte-order mark when it has one; false when UTF-16 bytes are not what
// the mark says (a file is never taken half decoded). Lines of a file marked as UTF-8 that are not
// are read as every data file's are, and named in a note of `data`.
bool oldtext(LoadedData& data, const QByteArray& raw, QByteArray& text)
{
  if (raw.startsWith("\xEF\xBB\xBF")) {
    text = readertext(data, raw.mid(3), {}, true);
    return true;
  }
  for (const auto& [mark, encoding] : {std::pair{"\xFF\xFE", QStringDecoder::Utf16LE}, std::pair{"\xFE\xFF", QStringDecoder::Utf16BE}})
    if (raw.startsWith(mark)) {
      QStringDecoder dec(encoding, QStringDecoder::Flag::Stateless);
      const QString decoded = dec(raw.mid(2));
      text = decoded.toUtf8();
      return !dec.hasError() && (raw.size() % 2 == 0);
    }
  text = readertext(data, raw);
  return true;
}

// At most `count` characters of s from character `from` on (UTF-8 text: a character is never cut).
std::string_view firstchars(std::string_view s, std::size_t from, std::size_t count)
{
  auto skip = [&s](std::size_t pos, std::size_t chars) {
    while (chars > 0 && pos < s.size()) {
      ++pos;
      while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
      --chars;
    }
    return pos;
  };
  const std::size_t begin = skip(0, from);
  return s.substr(begin, skip(begin, count) - begin);
}

} // namespace

int readoldqarnfile(LoadedData& data, const QByteArray& content, QString& error)
{
  QByteArray text;
  if (!oldtext(data, content, text)) {
    error = QStringLiteral("The file's text cannot be decoded");
    return 1;
  }
  const std::vector<std::string_view> lines = splitlines(asview(text));
  SheetGrid& g = data.grid;
  g.resize(static_cast<int>(lines.size()) + 2, g.colcount());

  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string_view line = lines[li];
    const int i = static_cast<int>(li) + 1;
    const int r = i + 1;
    std::size_t pos = 0;
    int j = 0;
    for (;;) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos >= line.size()) break;
      std::size_t end;
      if (line[pos] == '"') end = line.find('\t', pos);   // a quoted field may hold blanks
      else end = line.find_first_of(" \t", pos);
      if (end == std::string_view::npos) end = line.size();
      std::string_view field = line.substr(pos, end - pos);
      pos = end;
      const int c = j + 3;
      ++j;
      if (i == 1 && c == 3) continue;   // the corner
      if (c >= g.colcount() && !filesheetfits(g.rowcount(), c + 1LL, content.size(), error)) return 1;
      std::string value;
      if (field[0] == '.') {
        value.clear();
      } else {
        if (i == 1 && field[0] == '_') {
          if (field.size() < 2 || !asciidigit(field[1])) {
            error = QStringLiteral("Invalid column type code in line 1 of the file");
            return 1;
          }
          const int code = field[1] - '0';
          if (code <= 4) setcell(g, 1, c, oldtypes[code]);
          field = firstchars(field, 3, 256);
        } else if (c == 3 && field[0] == '_') {
          int code = 0;
          if (field.size() > 2 && asciidigit(field[2])) {
            if (!asciidigit(field[1])) {
              error = QStringLiteral("Invalid row symbol code in line %1 of the file").arg(i);
              return 1;
            }
            code = (field[1] - '0') * 10 + (field[2] - '0');
            field = firstchars(field, 4, 256);
          } else {
            if (field.size() < 2 || !asciidigit(field[1])) {
              error = QStringLiteral("Invalid row symbol code in line %1 of the file").arg(i);
              return 1;
            }
            code = field[1] - '0';
            field = firstchars(field, 3, 256);
          }
          if (code < 16) {
            g.setcell(r, 2, oldsymbols[code].symbol);
            g.setcell(r, 1, oldsymbols[code].color);
          }
        }
        while (!field.empty() && (field.back() == '\t' || field.back() == ' ')) field.remove_suffix(1);
        if (!field.empty() && field[0] == '"') value = unquote(field);
        else value.assign(field);
      }
      setcell(g, r, c, value);
    }
  }
  return 0;
}

QByteArray readertext(LoadedData& data, const QByteArray& raw, const QString& file, bool markedutf8)
{
  EightBitLines eightbit;
  QByteArray text = datafiletext(raw, &eightbit, markedutf8);
  const QString note = eightbitnotice(eightbit, file);
  if (!note.isEmpty()) data.notes << note;
  return text;
}
