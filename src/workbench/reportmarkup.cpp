/*
 * Splits report markup into text runs and tags, turns a user's text into markup, and turns a
 * report into plain text with TABs. Reading starts at tokenizemarkup; text runs then pass through
 * decodemarkuptext, and tags through markuptagname and markuplinebreaks. stripmarkup joins these
 * in passes: it collects lines and their cells, groups lines into blocks, merges blocks that share
 * a column, and last writes each line against the columns of its merged table.
 */
#include "workbench/reportmarkup.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

std::vector<MarkupToken> tokenizemarkup(const QString& report)
{
  // A tag is one the report view knows, closed before any other "<".
  static const QRegularExpression tag(QStringLiteral("</?(?:b|i|u|sup|sub|br|hr|p|center|font|a|ind)(?![A-Za-z0-9])[^<>]*>"),
                                      QRegularExpression::CaseInsensitiveOption);
  std::vector<MarkupToken> tokens;
  const qsizetype n = report.size();
  qsizetype start = 0; // where the current text run began
  qsizetype at = 0;
  while (at < n) {
    const qsizetype next = report.indexOf(QLatin1Char('<'), at);
    if (next < 0) break;
    const auto m = tag.match(report, next, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) {
      // This "<" opens no tag, so the search moves on while start stays and the "<" remains in the
      // run: "a<b<br>" gives the text "a<b" and the tag "<br>".
      at = next + 1;
      continue;
    }
    if (next > start) tokens.push_back({MarkupToken::Kind::Text, report.mid(start, next - start)});
    tokens.push_back({MarkupToken::Kind::Tag, m.captured(0)});
    at = start = m.capturedEnd();
  }
  if (start < n) tokens.push_back({MarkupToken::Kind::Text, report.mid(start)});
  return tokens;
}

QString decodemarkuptext(QStringView text)
{
  static const struct {
    QLatin1StringView name;
    QChar character;
  } entities[] = {{QLatin1StringView("&lt;"), QLatin1Char('<')},
                  {QLatin1StringView("&gt;"), QLatin1Char('>')},
                  {QLatin1StringView("&amp;"), QLatin1Char('&')},
                  {QLatin1StringView("&quot;"), QLatin1Char('"')},
                  {QLatin1StringView("&nbsp;"), QChar(0xA0)}};
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    bool decoded = false;
    if (c == QLatin1Char('&'))
      for (const auto& e : entities)
        if (text.mid(i).startsWith(e.name, Qt::CaseInsensitive)) {
          out += e.character;
          // One less than the name's length, since the loop's ++i takes the last character. The
          // output is not scanned again, so "&amp;lt;" shows as "&lt;" and not as "<".
          i += e.name.size() - 1;
          decoded = true;
          break;
        }
    if (!decoded) out += c;
  }
  return onelinetext(out);
}

namespace {

// The characters of a user's text that markup writes otherwise: an entity, or one blank for a
// TAB or a line break (CR LF counting once). Nothing for the LF of a CR LF.
template <class Out, class Text>
void appendmarkup(Out& out, const Text& text)
{
  const auto n = text.size();
  for (decltype(text.size()) i = 0; i < n; ++i) {
    // For std::string this is one byte; the bytes of a multibyte UTF-8 character never equal the
    // ASCII characters tested here, so they pass through unchanged.
    const auto c = text[i];
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
    else if (c == '\t' || c == '\n' || c == '\r') out += ' ';
    else out += c;
  }
}

} // namespace

QString markuptext(const QString& text)
{
  QString out;
  out.reserve(text.size());
  appendmarkup(out, text);
  return out;
}

std::string markuptext(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  appendmarkup(out, text);
  return out;
}

QString onelinetext(const QString& text)
{
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n') && i > 0 && text[i - 1] == QLatin1Char('\r')) continue;
    out += c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ? QLatin1Char(' ') : c;
  }
  return out;
}

QString markuptagname(const QString& tag)
{
  qsizetype i = 0;
  // Stops at the end of the text too, so a tag cut short gives an empty name.
  const auto skip = [&](auto pred) {
    while (i < tag.size() && pred(tag[i])) ++i;
  };
  skip([](QChar c) { return c == QLatin1Char('<') || c.isSpace(); });
  if (i < tag.size() && tag[i] == QLatin1Char('/')) ++i;
  skip([](QChar c) { return c.isSpace(); });
  const qsizetype start = i;
  skip([](QChar c) { return c.isLetterOrNumber(); });
  return tag.mid(start, i - start).toLower();
}

// Names are compared exactly, so they must come in lower case, as markuptagname gives them. Tags
// that only style text, and indents, end no line.
int markuplinebreaks(const QString& tagname, bool lineempty)
{
  if (tagname == QLatin1String("br")) return 1;
  if (tagname == QLatin1String("p") || tagname == QLatin1String("center")) return lineempty ? 0 : 1;
  if (tagname == QLatin1String("hr")) return lineempty ? 1 : 2;
  return 0;
}

namespace {

// One line of a report: the text before its first indent, then each indent's column and text.
struct Line {
  QString start;
  std::vector<std::pair<double, QString>> cells;
  // An indent counts as content even with no text after it, as in the report view.
  bool blank() const { return cells.empty() && start.isEmpty(); }
};

double indentcolumn(const QString& tag)
{
  // The report view reads the same attribute; a column it cannot read is column 0.
  static const QRegularExpression x(QStringLiteral("\\bx\\s*=\\s*[\"']?([^\"'\\s>]*)"), QRegularExpression::CaseInsensitiveOption);
  const auto m = x.match(tag);
  bool ok = false;
  const double v = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0.0;
  return ok && std::isfinite(v) ? std::max(v, 0.0) : 0.0;
}

} // namespace

QString stripmarkup(const QString& report)
{
  // Starts with one line, so that lines.back() is valid from the first token on.
  std::vector<Line> lines(1);
  for (const auto& token : tokenizemarkup(report)) {
    Line& line = lines.back();
    if (token.kind == MarkupToken::Kind::Text) {
      (line.cells.empty() ? line.start : line.cells.back().second) += decodemarkuptext(token.text);
    } else if (token.text.startsWith(QLatin1String("<ind"), Qt::CaseInsensitive)) {
      line.cells.emplace_back(indentcolumn(token.text), QString());
    } else {
      // The count is taken once, before lines grows: emplace_back may move the vector's elements,
      // after which the reference line must not be used.
      for (int k = markuplinebreaks(markuptagname(token.text), line.blank()); k > 0; --k) lines.emplace_back();
    }
  }
  // Blocks: a line and the following ones up to a line of text without indents.
  std::vector<std::size_t> blockof(lines.size());
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line opens a block whatever it holds, so starts.size() - 1 cannot wrap. Blank
    // lines stay in the block above them.
    if (i == 0 || (lines[i].cells.empty() && !lines[i].blank())) starts.push_back(i);
    blockof[i] = starts.size() - 1;
  }
  // Blocks that share a column are one table.
  std::vector<std::size_t> parent(starts.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Finds the block that stands for a merged group, shortening the chain of parents on the way.
  auto root = [&](std::size_t b) {
    while (parent[b] != b) b = parent[b] = parent[parent[b]];
    return b;
  };
  std::map<double, std::size_t> blockat; // a block holding the column
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const auto& cell : lines[i].cells) {
      // The first block with a column stays in the map, and later blocks with the same column are
      // merged into its group. Blocks with columns 80, 160 and 160, 240 thus share the table 80,
      // 160, 240.
      const auto [it, fresh] = blockat.emplace(cell.first, blockof[i]);
      if (!fresh) parent[root(blockof[i])] = root(it->second);
    }
  // Filled only after all merging, when the roots are final; entries of blocks that are not roots
  // stay empty.
  std::vector<std::vector<double>> columns(starts.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const auto& cell : lines[i].cells) columns[root(blockof[i])].push_back(cell.first);
  for (auto& c : columns) {
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
  }
  QString out;
  out.reserve(report.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += QLatin1String("\r\n");
    out += lines[i].start;
    const std::vector<double>& table = columns[root(blockof[i])];
    std::ptrdiff_t at = 0; // the column of the text written last; the line's start is column 0
    for (const auto& [x, text] : lines[i].cells) {
      const std::ptrdiff_t column = std::lower_bound(table.begin(), table.end(), x) - table.begin() + 1;
      // With columns 80, 160 and 240, a line with texts at 80 and 240 gets one TAB, then two,
      // leaving 160 empty. An indent back to 80 after a text at 160 goes to position 3, one TAB
      // on.
      const std::ptrdiff_t to = std::max(column, at + 1);
      out += QString(to - at, QLatin1Char('\t'));
      out += text;
      at = to;
    }
  }
  return out;
}
