#include "workbench/reportdocument.h"

#include <QColor>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "workbench/reportmarkup.h"

namespace {

// The columns of a line's indents, in the markup's pixels, kept on the block so that the tab
// stops can be placed again when the font changes.
constexpr int IndentColumns = QTextFormat::UserProperty + 1;

struct Tag {
  QString name; // lower case, without "/"
  bool closing = false;
  QString attribute(const QString& key) const { return attributes.value(key); }
  QHash<QString, QString> attributes;
};

Tag parseTag(const QString& raw)
{
  static const QRegularExpression nameRe(QStringLiteral("^<\\s*(/?)\\s*([A-Za-z0-9]+)"));
  static const QRegularExpression attrRe(QStringLiteral("([A-Za-z-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"));
  Tag tag;
  const auto m = nameRe.match(raw);
  if (!m.hasMatch()) return tag;
  tag.closing = !m.captured(1).isEmpty();
  tag.name = m.captured(2).toLower();
  auto it = attrRe.globalMatch(raw, m.capturedEnd());
  while (it.hasNext()) {
    const auto a = it.next();
    QString value = a.captured(2);
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
      value = value.mid(1, value.size() - 2);
    tag.attributes.insert(a.captured(1).toLower(), value);
  }
  return tag;
}

QColor markupColor(QString name)
{
  // Colour names may carry the "cla" prefix of the original colour table ("claBrown").
  if (name.startsWith(QLatin1String("cla"), Qt::CaseInsensitive)) name = name.mid(3);
  QColor c = QColor::fromString(name.toLower());
  if (!c.isValid() && name.startsWith(QLatin1Char('#')) && name.size() == 9) c = QColor::fromString(name);
  return c.isValid() ? c : QColor(Qt::black);
}

class Builder {
public:
  explicit Builder(QTextDocument& doc) : cursor(&doc) {}

  // Decoded text: without TABs, which would be taken for indents, and line breaks.
  void text(const QString& t)
  {
    cursor.insertText(t, format());
    lineEmpty = false;
  }

  void tag(const Tag& tag)
  {
    const QString& n = tag.name;
    // The copy (stripmarkup) breaks its lines by the same rule.
    const int breaks = markuplinebreaks(n, lineEmpty);
    if (n == QLatin1String("br")) newLine();
    else if (n == QLatin1String("b")) bold += tag.closing ? -1 : 1;
    else if (n == QLatin1String("i")) italic += tag.closing ? -1 : 1;
    else if (n == QLatin1String("u")) underline += tag.closing ? -1 : 1;
    else if (n == QLatin1String("sup")) vertical = tag.closing ? QTextCharFormat::AlignNormal : QTextCharFormat::AlignSuperScript;
    else if (n == QLatin1String("sub")) vertical = tag.closing ? QTextCharFormat::AlignNormal : QTextCharFormat::AlignSubScript;
    else if (n == QLatin1String("font")) {
      if (tag.closing) {
        if (!colors.empty()) colors.pop_back();
      } else {
        colors.push_back(tag.attributes.contains(QStringLiteral("color")) ? markupColor(tag.attribute(QStringLiteral("color")))
                                                                           : currentColor());
      }
    } else if (n == QLatin1String("a")) {
      href = tag.closing ? QString() : tag.attribute(QStringLiteral("href"));
    } else if (n == QLatin1String("p") || n == QLatin1String("center")) {
      if (breaks > 0) newLine();
      Qt::Alignment align = Qt::AlignLeft;
      if (!tag.closing && (n == QLatin1String("center") || tag.attribute(QStringLiteral("align")).toLower() == QLatin1String("center")))
        align = Qt::AlignHCenter;
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setAlignment(align);
      cursor.setBlockFormat(bf);
    } else if (n == QLatin1String("hr")) {
      if (breaks > 1) newLine();
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
      cursor.setBlockFormat(bf);
      newLine();
    } else if (n == QLatin1String("ind") && !tag.closing) {
      // Each indent is one TAB with a tab stop of its own; layoutreportindents places the stops.
      bool ok = false;
      const double x = tag.attribute(QStringLiteral("x")).toDouble(&ok);
      QTextBlockFormat bf = cursor.blockFormat();
      auto columns = bf.property(IndentColumns).value<QList<qreal>>();
      columns.append(ok && std::isfinite(x) ? std::max(x, 0.0) : 0.0);
      bf.setProperty(IndentColumns, QVariant::fromValue(columns));
      cursor.setBlockFormat(bf);
      cursor.insertText(QStringLiteral("\t"), format());
      lineEmpty = false;
    }
  }

private:
  QTextCursor cursor;
  int bold = 0, italic = 0, underline = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
  std::vector<QColor> colors;
  QString href;
  bool lineEmpty = true;

  QColor currentColor() const { return colors.empty() ? QColor(Qt::black) : colors.back(); }

  QTextCharFormat format() const
  {
    QTextCharFormat f;
    f.setFontWeight(bold > 0 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic > 0);
    f.setFontUnderline(underline > 0 || !href.isEmpty());
    f.setVerticalAlignment(vertical);
    f.setForeground(href.isEmpty() ? currentColor() : QColor(Qt::blue));
    if (!href.isEmpty()) {
      f.setAnchor(true);
      f.setAnchorHref(href);
    }
    return f;
  }

  void newLine()
  {
    // A new line starts without the tab stops and rule of the previous one, keeping its alignment.
    QTextBlockFormat bf;
    bf.setAlignment(cursor.blockFormat().alignment());
    cursor.insertBlock(bf);
    lineEmpty = true;
  }
};

// The widths of the texts between a line's TABs, laid out unwrapped in the line's own formats
// (bold, sub- and superscripts included), as the document lays them out.
std::vector<double> segmentwidths(const QTextBlock& block, const QFont& font)
{
  const QString text = block.text();
  QTextLayout layout(text, font);
  layout.setFormats(block.textFormats());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e7);
  layout.endLayout();
  std::vector<double> widths;
  qsizetype start = 0;
  for (;;) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
    const qsizetype end = tab < 0 ? text.size() : tab;
    widths.push_back(line.isValid() && end > start ? line.cursorToX(int(end)) - line.cursorToX(int(start)) : 0.0);
    if (tab < 0) break;
    start = tab + 1;
  }
  return widths;
}

} // namespace

double reportcolumnscale(const QFont& font)
{
  // The markup's columns were chosen for a report font of about 12 pixels whose digits are 6.5
  // pixels wide. Columns mostly hold numbers, so the scale is the width of our digits against
  // that: with a 10-point sans serif at 96 dpi (digits about 8.5 pixels) columns stretch by 1.3.
  constexpr double markupdigitwidth = 6.5;
  const double digit = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
  return digit > 0 ? digit / markupdigitwidth : 1.0;
}

void layoutreportindents(QTextDocument& doc)
{
  const QFont font = doc.defaultFont();
  const double scale = reportcolumnscale(font);
  const double space = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat bf = block.blockFormat();
    if (!bf.hasProperty(IndentColumns)) continue;
    const auto columns = bf.property(IndentColumns).value<QList<qreal>>();
    std::vector<double> widths = segmentwidths(block, font);
    widths.resize(static_cast<std::size_t>(columns.size()) + 1, 0.0);
    // Each indent starts its text at its own scaled column, but never sooner than one space
    // after the text before it; one stop per TAB, rising, so no TAB reaches a later stop.
    QList<QTextOption::Tab> tabs;
    double pen = widths[0]; // where the text before the next TAB ends
    for (qsizetype i = 0; i < columns.size(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      // With no text since the line's start or the last indent there is nothing to keep clear
      // of, but the stop must still lie beyond the pen.
      const double minimum = pen + (widths[k] > 0 ? space : 1.0);
      const double position = std::max(columns[i] * scale, minimum);
      tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
      pen = position + (k + 1 < widths.size() ? widths[k + 1] : 0.0);
    }
    bf.setTabPositions(tabs);
    QTextCursor at(block);
    at.setBlockFormat(bf);
  }
  cursor.endEditBlock();
}

void buildreportdocument(QTextDocument& doc, const QString& markup)
{
  doc.clear();
  {
    Builder builder(doc);
    for (const auto& token : tokenizemarkup(markup)) {
      if (token.kind == MarkupToken::Kind::Text) builder.text(decodemarkuptext(token.text));
      else builder.tag(parseTag(token.text));
    }
  }
  layoutreportindents(doc);
}
