// qarnmanual: joins the manual's HTML sections into one PDF.
//   qarnmanual <out.pdf> <headings.txt> <section.htm>...
// Each section starts on a new page. The headings file lists every heading that went into the
// document, one "level<TAB>text" a line, so that the tests can hold the manual against the menu.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>

namespace {

QString bodyof(const QString& html)
{
  static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                       QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = body.match(html);
  return m.hasMatch() ? m.captured(1) : html;
}

int fail(const QString& what)
{
  std::fprintf(stderr, "qarnmanual: %s\n", qPrintable(what));
  return 1;
}

} // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3)
    return fail(QStringLiteral("usage: qarnmanual <out.pdf> <headings.txt> <section.htm>..."));

  QString html = QStringLiteral("<html><body>");
  for (qsizetype i = 2; i < args.size(); ++i) {
    QFile f(args[i]);
    if (!f.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("cannot read ") + args[i]);
    if (i > 2)
      html += QStringLiteral("<p style=\"page-break-before: always\"></p>");
    html += bodyof(QString::fromUtf8(f.readAll()));
  }
  html += QStringLiteral("</body></html>");

  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPointSizeF(10);
  doc.setDefaultFont(font);
  doc.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 20pt; } h2 { font-size: 14pt; } h3 { font-size: 11pt; }"
                                          "pre, code { font-family: 'DejaVu Sans Mono'; }"));
  doc.setHtml(html);

  QFile headings(args[1]);
  if (!headings.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return fail(QStringLiteral("cannot write ") + args[1]);
  // The document's title is its first heading, which names the program and its version.
  QString title;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level > 0)
      headings.write(QStringLiteral("%1\t%2\n").arg(level).arg(b.text().simplified()).toUtf8());
    if (level == 1 && title.isEmpty()) title = b.text().simplified();
  }
  headings.close();

  // Written beside and then renamed, so that a failed run leaves no half PDF for the build to trust.
  const QString out = args[0];
  const QString part = out + QStringLiteral(".part");
  {
    QPdfWriter pdf(part);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Qarn"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    doc.print(&pdf);
  }
  QFile::remove(out);
  if (QFileInfo(part).size() == 0 || !QFile::rename(part, out))
    return fail(QStringLiteral("cannot write ") + out);
  return 0;
}
