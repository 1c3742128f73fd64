#include "workbench/reportmarkup.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

std::vector<MarkupToken> tokenizemarkup(const QString& report)
{
  std::vector<MarkupToken> tokens;
  qsizetype i = 0;
  const qsizetype n = report.size();
  while (i < n) {
    qsizetype next = report.indexOf(QLatin1Char('<'), i);
    qsizetype close = next < 0 ? -1 : report.indexOf(QLatin1Char('>'), next);
    if (next < 0 || close < 0) {
      tokens.push_back({MarkupToken::Kind::Text, report.mid(i)});
      break;
    }
    if (next > i) tokens.push_back({MarkupToken::Kind::Text, report.mid(i, next - i)});
    tokens.push_back({MarkupToken::Kind::Tag, report.mid(next, close - next + 1)});
    i = close + 1;
  }
  return tokens;
}

namespace {

// One line of a report: the text before its first indent, then each indent's column and text.
struct Line {
  QString start;
  std::vector<std::pair<double, QString>> cells;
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
  std::vector<Line> lines(1);
  for (const auto& token : tokenizemarkup(report)) {
    Line& line = lines.back();
    if (token.kind == MarkupToken::Kind::Text) {
      (line.cells.empty() ? line.start : line.cells.back().second) += token.text;
    } else if (token.text == QLatin1String("<br>")) {
      lines.emplace_back();
    } else if (token.text.startsWith(QLatin1String("<ind"))) {
      line.cells.emplace_back(indentcolumn(token.text), QString());
    }
  }
  QString out;
  out.reserve(report.size());
  std::size_t first = 0; // the first line of the current table
  while (first < lines.size()) {
    // A table: this line and the following ones up to a line of text without indents.
    std::size_t end = first + 1;
    while (end < lines.size() && (!lines[end].cells.empty() || lines[end].blank())) ++end;
    std::vector<double> columns;
    for (std::size_t i = first; i < end; ++i)
      for (const auto& cell : lines[i].cells) columns.push_back(cell.first);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (std::size_t i = first; i < end; ++i) {
      if (i > 0) out += QLatin1String("\r\n");
      out += lines[i].start;
      std::ptrdiff_t at = 0; // the column of the text written last; the line's start is column 0
      for (const auto& [x, text] : lines[i].cells) {
        const std::ptrdiff_t column = std::lower_bound(columns.begin(), columns.end(), x) - columns.begin() + 1;
        const std::ptrdiff_t to = std::max(column, at + 1);
        out += QString(to - at, QLatin1Char('\t'));
        out += text;
        at = to;
      }
    }
    first = end;
  }
  out.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
  return out;
}
