// The help that the build puts beside the program: a page for every topic the windows open, links
// between pages that lead somewhere, and a manual that is a PDF with one section per menu command.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include "app/aboutForm.h"
#include "app/helpForm.h"
#include "app/menudispatch.h"

namespace {

const QString helpdir = QStringLiteral(QARN_HELP_DIR);

QString readtext(const QString& name)
{
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The topics the program's windows open: every "qarnhelp/<topic>.htm" in the code of the sources.
QSet<QString> namedtopics()
{
  static const QRegularExpression named(QStringLiteral("\"qarnhelp/([A-Za-z0-9_]+)\\.htm\""));
  QSet<QString> topics;
  QDirIterator it(QStringLiteral(QARN_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    for (QString line : readtext(it.next()).split(QLatin1Char('\n'))) {
      line.truncate(line.indexOf(QStringLiteral("//")) < 0 ? line.size() : line.indexOf(QStringLiteral("//")));   // comments name examples
      for (auto m = named.globalMatch(line); m.hasNext();)
        topics.insert(m.next().captured(1));
    }
  }
  return topics;
}

// Every link of a page, resolved against the folder the page is read from; a broken one is told
// with its page.
QStringList brokenlinks(const QString& page, const QDir& from)
{
  static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
  QStringList broken;
  const QString text = readtext(page);
  for (auto m = href.globalMatch(text); m.hasNext();) {
    const QString link = m.next().captured(1);
    const QUrl url(link);
    const QString file = url.path();
    const QString anchor = url.fragment();
    QString target = page;
    bool ok = url.scheme().isEmpty() && url.host().isEmpty() && !QDir::isAbsolutePath(file);
    if (ok && !file.isEmpty()) {
      target = QDir::cleanPath(from.filePath(file));
      ok = QFileInfo(target).isFile() && target.startsWith(QDir::cleanPath(helpdir) + QLatin1Char('/'));
    }
    if (ok && !anchor.isEmpty()) {
      const QString html = readtext(target);
      ok = html.contains(QStringLiteral("id=\"%1\"").arg(anchor)) || html.contains(QStringLiteral("name=\"%1\"").arg(anchor));
    }
    if (!ok)
      broken << QFileInfo(page).fileName() + QStringLiteral(": ") + link;
  }
  return broken;
}

} // namespace

TEST(HelpPages, EveryTopicTheWindowsOpenIsInstalled)
{
  const QSet<QString> topics = namedtopics();
  ASSERT_GT(topics.size(), 40);
  QStringList absent;
  for (const QString& topic : topics)
    if (!QFileInfo(helpdir + QStringLiteral("/qarnhelp/") + topic + QStringLiteral(".htm")).isFile())
      absent << topic;
  absent.sort();
  EXPECT_TRUE(absent.isEmpty()) << "no page for: " << absent.join(QLatin1Char(' ')).toStdString();
}

TEST(HelpPages, EveryLinkOfThePagesAndTheManualLeadsToAnInstalledFile)
{
  QStringList broken;
  const QDir pages(helpdir + QStringLiteral("/qarnhelp"));
  for (const QString& name : pages.entryList({QStringLiteral("*.htm")}, QDir::Files))
    broken << brokenlinks(pages.filePath(name), pages);
  // The manual's links are read from its sources and resolved from where the PDF lies.
  const QDir manual(QStringLiteral(QARN_SOURCE_DIR "/help/manual"));
  const QStringList sections = manual.entryList({QStringLiteral("*.htm")}, QDir::Files);
  ASSERT_FALSE(sections.isEmpty());
  for (const QString& name : sections)
    broken << brokenlinks(manual.filePath(name), QDir(helpdir));
  EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
}

TEST(HelpManual, IsAPdfThatOpens)
{
  EXPECT_EQ(manualfile(), QStringLiteral("qarn%1manual.pdf").arg(programversion().section(QLatin1Char('.'), 0, 0)));
  QFile pdf(helpdir + QLatin1Char('/') + manualfile());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.right(64).contains("%%EOF"));
  const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
  if (qpdf.isEmpty())
    GTEST_SKIP() << "qpdf is not installed (scripts/setup installs it)";
  QProcess check;
  check.start(qpdf, {QStringLiteral("--check"), pdf.fileName()});
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
  QProcess pages;
  pages.start(qpdf, {QStringLiteral("--show-npages"), pdf.fileName()});
  ASSERT_TRUE(pages.waitForFinished(60000));
  EXPECT_GT(pages.readAllStandardOutput().trimmed().toInt(), 20);
}

// The pages follow one outline; a reader meets the same headings on every page, in the same order.
TEST(HelpPages, SectionsFollowTheOutline)
{
  const QStringList outline = {QStringLiteral("Data"), QStringLiteral("Options"), QStringLiteral("Results"),
                               QStringLiteral("Reference"), QStringLiteral("Checked against"),
                               QStringLiteral("Where this window differs from the textbook method")};
  static const QRegularExpression h2(QStringLiteral("<h2[^>]*>(.*?)</h2>"), QRegularExpression::DotMatchesEverythingOption);
  const QDir pages(helpdir + QStringLiteral("/qarnhelp"));
  QStringList wrong;
  for (const QString& name : pages.entryList({QStringLiteral("*.htm")}, QDir::Files)) {
    qsizetype last = -1;
    for (auto m = h2.globalMatch(readtext(pages.filePath(name))); m.hasNext();) {
      const QString heading = m.next().captured(1).simplified();
      const qsizetype at = outline.indexOf(heading);
      if (at <= last) wrong << name + QStringLiteral(": ") + heading;
      last = std::max(last, at);
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// The headings are those the build wrote beside the PDF, as laid out in it.
TEST(HelpManual, HasOneSectionPerMenuCommand)
{
  QMap<QString, int> wanted;
  QSet<QString> topmenus;
  for (const MenuEntry& e : menuentries()) {
    const QString path = QString::fromUtf8(e.path);
    topmenus.insert(path.section(QLatin1Char('>'), 0, 0));
    ++wanted[QString(path).replace(QLatin1Char('>'), QStringLiteral(" > ")).simplified()];
  }
  QMap<QString, int> found;
  const QStringList lines = readtext(QStringLiteral(QARN_MANUAL_HEADINGS)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  // The manual names the program and the version it is built as.
  EXPECT_EQ(lines[0], QStringLiteral("1\tQarn %1: the manual").arg(programversion()));
  for (const QString& line : lines) {
    const QString text = line.section(QLatin1Char('\t'), 1);
    if (line.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("2") && topmenus.contains(text.section(QStringLiteral(" > "), 0, 0)) &&
        text.contains(QStringLiteral(" > ")))
      ++found[text];
  }
  QStringList wrong;
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
    if (found.value(it.key()) != it.value())
      wrong << QStringLiteral("%1 (%2 sections)").arg(it.key()).arg(found.value(it.key()));
  for (auto it = found.cbegin(); it != found.cend(); ++it)
    if (!wanted.contains(it.key()))
      wrong << QStringLiteral("%1 (no such command)").arg(it.key());
  EXPECT_TRUE(wrong.isEmpty()) << wanted.size() << " commands; wrong:\n" << wrong.join(QLatin1Char('\n')).toStdString();
}
