/*
 * Gives each call for help a window of its own. showhelp makes the window and runs execute, which
 * passes the page's full path to showfile; that either loads it, hands it to the desktop or
 * explains that it is missing. A clicked link goes to follow instead, which loads existing HTML
 * pages itself and leaves other local files to showfile. installHelpWindow connects this to the
 * windows' "Help" buttons through a hook.
 */
#include "app/helpForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "widgets/AnalysisForm.h"

// The closing slash matters: execute appends the page name directly to this text.
QString helpbaseaddress()
{
  static const char* const folder = "help";
  return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(folder)) + QLatin1Char('/');
}

QString manualfile() { return QStringLiteral(QARN_MANUAL_FILE); }

ThelpForm::ThelpForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  // Closing frees the window, so the pointer that showhelp returns is good only until then.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Help"));
  resize(800, 500);
  WebBrowser1 = new QTextBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  // The browser would show a linked PDF as text: every link comes through follow().
  WebBrowser1->setOpenLinks(false);
  connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &ThelpForm::follow);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(WebBrowser1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);
}

void ThelpForm::execute(const QString& url)
{
  show();
  showfile(helpbaseaddress() + url, url);
}

void ThelpForm::follow(const QUrl& link)
{
  // A relative link counts from the page shown: on qarnhelp/a.htm, "b.htm#x" becomes
  // qarnhelp/b.htm#x. The full file addresses that showfile writes stay as they are.
  const QUrl url = WebBrowser1->source().resolved(link);
  if (!url.isLocalFile()) {
    QDesktopServices::openUrl(url);
    return;
  }
  const QFileInfo fi(url.toLocalFile());
  const QString suffix = fi.suffix().toLower();
  if (fi.isFile() && (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html"))) {
    WebBrowser1->setSource(url);   // keeps the anchor
    return;
  }
  // Reached by missing pages and by files that are not HTML. The name is cut to the part below the
  // help folder, as execute would have given it.
  showfile(fi.absoluteFilePath(), QDir(helpbaseaddress()).relativeFilePath(fi.absoluteFilePath()));
}

void ThelpForm::showfile(const QString& file, const QString& name)
{
  const QFileInfo fi(file);
  const QString path = QDir::toNativeSeparators(fi.absoluteFilePath());
  // Escaped because it lands both in an attribute and in the text of the page, where a file name
  // may hold an ampersand.
  const QString link = QUrl::fromLocalFile(fi.absoluteFilePath()).toString().toHtmlEscaped();
  const QString suffix = fi.suffix().toLower();
  const bool manual = suffix == QStringLiteral("pdf");
  // Tested before the kind of file, so neither the browser nor the desktop is given a file that
  // does not exist.
  if (!fi.isFile()) {
    WebBrowser1->setHtml(QStringLiteral("<p>%1 %2 is not installed: it would be the file %3.</p>")
                             .arg(manual ? QStringLiteral("The manual") : QStringLiteral("The help page"), name.toHtmlEscaped(),
                                  path.toHtmlEscaped()));
    return;
  }
  if (suffix == QStringLiteral("htm") || suffix == QStringLiteral("html")) {
    WebBrowser1->setSource(QUrl::fromLocalFile(fi.absoluteFilePath()));
    return;
  }
  // The manual is a PDF, which this browser cannot show: it goes to the desktop, and the window
  // says where the file is. A handed-over file may still find no viewer (the desktop's opener
  // reports success once it has started), so the text never says that it opened.
  const bool handed = QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
  const QString what = manual ? QStringLiteral("The manual") : QStringLiteral("The file");
  const QString said = handed ? QStringLiteral("%1 is the file %2. It opens in the desktop's PDF viewer if one is installed; "
                                               "otherwise open the file with any PDF viewer.")
                                    .arg(what, path.toHtmlEscaped())
                              : QStringLiteral("No PDF viewer could be started. %1 is the file %2; open it with any PDF viewer.")
                                    .arg(what, path.toHtmlEscaped());
  // Here arg works on the last literal alone, so a percent sign in the path within the sentence is
  // left as it is. Clicking the link comes back here through follow and tries the viewer again.
  WebBrowser1->setHtml(QStringLiteral("<p>") + said +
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
  // The returned window is dropped: its owner or its own closing frees it.
  AnalysisForm::setHelpHook([](QWidget* owner, const QString& page) { showhelp(owner, page); });
}
