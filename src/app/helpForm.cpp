#include "app/helpForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "widgets/AnalysisForm.h"

QString helpbaseaddress()
{
  static const char* const folder = "help";
  return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(folder)) + QLatin1Char('/');
}

ThelpForm::ThelpForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Help"));
  resize(800, 500);
  WebBrowser1 = new QTextBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(WebBrowser1);
}

void ThelpForm::execute(const QString& url)
{
  show();
  const QFileInfo fi(helpbaseaddress() + url);
  const QString path = QDir::toNativeSeparators(fi.absoluteFilePath());
  const QString link = QUrl::fromLocalFile(fi.absoluteFilePath()).toString().toHtmlEscaped();
  const QString suffix = fi.suffix().toLower();
  const bool manual = suffix == QStringLiteral("pdf");
  if (!fi.isFile()) {
    const QString what = manual ? QStringLiteral("The manual") : QStringLiteral("The help page");
    WebBrowser1->setHtml(QStringLiteral("<p>%1 %2 is not installed: it would be the file %3.</p>")
                             .arg(what, url.toHtmlEscaped(), path.toHtmlEscaped()));
    return;
  }
  if (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html")) {
    WebBrowser1->setSource(QUrl::fromLocalFile(fi.absoluteFilePath()));
    return;
  }
  // The manual is a PDF, which this browser cannot show: the desktop's viewer opens it, and the
  // window says where the file is, for a desktop without one.
  const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
  const QString said = opened ? QStringLiteral("The manual opens in your PDF viewer. It is the file %1.")
                              : QStringLiteral("No PDF viewer could be started. The manual is the file %1; open it with any PDF viewer.");
  WebBrowser1->setHtml(QStringLiteral("<p>") + said.arg(path.toHtmlEscaped()) +
                       QStringLiteral("</p><p><a href=\"%1\">%1</a></p>").arg(link));
}

ThelpForm* showhelp(QWidget* owner, const QString& url)
{
  auto* help = new ThelpForm(owner);
  help->execute(url);
  return help;
}

void installHelpWindow()
{
  AnalysisForm::setHelpHook([](QWidget* owner, const QString& page) { showhelp(owner, page); });
}
