#include "workbench/reportmarkup.h"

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

QString stripmarkup(const QString& report)
{
  QString out;
  out.reserve(report.size());
  for (const auto& token : tokenizemarkup(report)) {
    if (token.kind == MarkupToken::Kind::Text) out += token.text;
    else if (token.text == QLatin1String("<br>")) out += QLatin1String("\r\n");
    else if (token.text.startsWith(QLatin1String("<ind"))) out += QLatin1Char('\t');
  }
  out.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
  return out;
}
