#include "workbench/reportdocument.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "workbench/reportmarkup.h"

namespace {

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

QString decodeEntities(QString text)
{
  text.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
  text.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
  text.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
  text.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)), Qt::CaseInsensitive);
  text.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
  return text;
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

  void text(const QString& t)
  {
    cursor.insertText(t, format());
    lineEmpty = false;
  }

  void tag(const Tag& tag)
  {
    const QString& n = tag.name;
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
      if (!lineEmpty) newLine();
      Qt::Alignment align = Qt::AlignLeft;
      if (!tag.closing && (n == QLatin1String("center") || tag.attribute(QStringLiteral("align")).toLower() == QLatin1String("center")))
        align = Qt::AlignHCenter;
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setAlignment(align);
      cursor.setBlockFormat(bf);
    } else if (n == QLatin1String("hr")) {
      if (!lineEmpty) newLine();
      QTextBlockFormat bf = cursor.blockFormat();
      bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
      cursor.setBlockFormat(bf);
      newLine();
    } else if (n == QLatin1String("ind") && !tag.closing) {
      bool ok = false;
      const double x = tag.attribute(QStringLiteral("x")).toDouble(&ok);
      if (ok) {
        QTextBlockFormat bf = cursor.blockFormat();
        auto tabs = bf.tabPositions();
        tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
        std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
        bf.setTabPositions(tabs);
        cursor.setBlockFormat(bf);
      }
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

} // namespace

void buildreportdocument(QTextDocument& doc, const QString& markup)
{
  doc.clear();
  Builder builder(doc);
  for (const auto& token : tokenizemarkup(markup)) {
    if (token.kind == MarkupToken::Kind::Text) builder.text(decodeEntities(token.text));
    else builder.tag(parseTag(token.text));
  }
}
