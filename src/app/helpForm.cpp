#include "app/helpForm.h"

#include <QCoreApplication>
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
  const QString path = helpbaseaddress() + url;
  const QFileInfo fi(path);
  const QString suffix = fi.suffix().toLower();
  if (fi.isFile() && (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html"))) {
    WebBrowser1->setSource(QUrl::fromLocalFile(fi.absoluteFilePath()));
    return;
  }
  // Pages this browser cannot show open in the system's viewer.
  const QString address = QUrl::fromLocalFile(fi.absoluteFilePath()).toString();
  WebBrowser1->setHtml(QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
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
