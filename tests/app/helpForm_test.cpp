// The help window (pages shown, the manual handed to the viewer, a missing page named) and the About window.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

#include "widgets/formregistry.h"
#include "app/aboutForm.h"
#include "app/helpForm.h"

namespace {

// Stands in for the desktop's viewer, so that the test opens nothing.
class Viewer : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened.append(url); }
};

void writefile(const QString& name, const QByteArray& text)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

} // namespace

TEST(HelpWindow, ShowsPagesOpensTheManualAndNamesWhatIsMissing)
{
  const QString base = helpbaseaddress();
  EXPECT_TRUE(base.endsWith(QStringLiteral("/help/")));
  QDir().mkpath(base + QStringLiteral("qarnhelp"));
  const QString pagefile = base + QStringLiteral("qarnhelp/testpage.htm");
  const QString manualpath = base + manualfile();
  const QString otherfile = base + QStringLiteral("qarnhelp/testother.htm");
  writefile(pagefile, "<html><body><h1>Histogram help</h1><a href=\"testother.htm#end\">next</a></body></html>");
  writefile(otherfile, "<html><body><h1>Other page</h1><p id=\"end\">end</p></body></html>");
  QFile::remove(manualpath);

  auto* owner = new QWidget;
  QPointer<ThelpForm> first = showhelp(owner, QStringLiteral("qarnhelp/testpage.htm"));
  QPointer<ThelpForm> second = showhelp(owner, QStringLiteral("qarnhelp/testpage.htm"));
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Help"));
  EXPECT_TRUE(first->WebBrowser1->toPlainText().contains(QStringLiteral("Histogram help")));

  // A page or manual that is not there is said so in words, with the file it would be.
  QPointer<ThelpForm> missing = showhelp(owner, QStringLiteral("qarnhelp/nothing.htm"));
  const QString said = missing->WebBrowser1->toPlainText();
  EXPECT_TRUE(said.startsWith(QStringLiteral("The help page qarnhelp/nothing.htm is not installed"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QDir::toNativeSeparators(base + QStringLiteral("qarnhelp/nothing.htm"))));
  QPointer<ThelpForm> nomanual = showhelp(owner, manualfile());
  EXPECT_TRUE(nomanual->WebBrowser1->toPlainText().startsWith(QStringLiteral("The manual %1 is not installed").arg(manualfile())));

  // The manual goes to the desktop's viewer; the window names the file, and since the desktop
  // may find no viewer for it, does not say that it opened.
  writefile(manualpath, "%PDF-1.4\n%%EOF\n");
  Viewer viewer;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
  QPointer<ThelpForm> manual = showhelp(owner, manualfile());
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(viewer.opened.size(), 1);
  EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(manualpath));
  EXPECT_EQ(manual->WebBrowser1->toPlainText(),
            QStringLiteral("The manual is the file %1. It opens in the desktop's PDF viewer if one is installed; otherwise open the "
                           "file with any PDF viewer.\n%2")
                .arg(QDir::toNativeSeparators(manualpath), QUrl::fromLocalFile(manualpath).toString()));

  // Links of a page: another page is shown in the window; the manual and a missing page are
  // treated as when opened directly.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
  emit first->WebBrowser1->anchorClicked(QUrl(QStringLiteral("testother.htm#end")));
  EXPECT_TRUE(first->WebBrowser1->toPlainText().contains(QStringLiteral("Other page")));
  EXPECT_EQ(first->WebBrowser1->source().toLocalFile(), otherfile);
  EXPECT_EQ(first->WebBrowser1->source().fragment(), QStringLiteral("end"));
  emit first->WebBrowser1->anchorClicked(QUrl(QStringLiteral("../") + manualfile()));
  EXPECT_EQ(viewer.opened.size(), 2);
  EXPECT_EQ(viewer.opened.value(1), QUrl::fromLocalFile(manualpath));
  emit second->WebBrowser1->anchorClicked(QUrl(QStringLiteral("absent.htm")));
  EXPECT_TRUE(second->WebBrowser1->toPlainText().startsWith(QStringLiteral("The help page qarnhelp/absent.htm is not installed")))
      << second->WebBrowser1->toPlainText().toStdString();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  // Closing the owner closes its help windows.
  delete owner;
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(manual.isNull());
  QFile::remove(pagefile);
  QFile::remove(otherfile);
  QFile::remove(manualpath);
}

// "Close", Escape and Ctrl+W each close a help window, wherever the focus is in it.
TEST(HelpWindow, CloseButtonEscapeAndCtrlWCloseIt)
{
  auto* owner = new QWidget;
  const std::function<void(ThelpForm*)> ways[] = {
      [](ThelpForm* h) { h->closeButton->click(); },
      [](ThelpForm* h) { QTest::keyClick(h->WebBrowser1, Qt::Key_Escape); },
      [](ThelpForm* h) { QTest::keyClick(h->WebBrowser1, Qt::Key_W, Qt::ControlModifier); },
      [](ThelpForm* h) { QTest::keyClick(h->closeButton, Qt::Key_Escape); },
  };
  int way = 0;
  for (const auto& close : ways) {
    QPointer<ThelpForm> help = showhelp(owner, QStringLiteral("qarnhelp/nothing.htm"));
    EXPECT_EQ(help->closeButton->text(), QStringLiteral("Close"));
    help->activateWindow();
    QApplication::setActiveWindow(help);
    help->WebBrowser1->setFocus();
    close(help);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull()) << "way " << way;
    ++way;
  }
  delete owner;
}

TEST(AboutWindow, OneWindowWithTheTextAndAFadingIcon)
{
  auto* owner = new QWidget;
  auto* about = findorcreateform<TaboutForm>(owner);
  about->execute();
  EXPECT_EQ(findorcreateform<TaboutForm>(owner), about);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
  const QString text = about->HTMLText->toPlainText();
  EXPECT_EQ(programversion(), QStringLiteral("4.0"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Qarn 4.0\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("The Qarn developers. Qarn 4.0:")));
  EXPECT_TRUE(text.contains(QStringLiteral("The Qarn developers")));
  EXPECT_TRUE(text.contains(QStringLiteral("Please reference as follows:")));
  EXPECT_TRUE(text.contains(QStringLiteral("README")));
  // Its link opens the installed manual in the desktop's viewer.
  const QUrl manual = QUrl::fromLocalFile(helpbaseaddress() + QStringLiteral("qarn4manual.pdf"));
  EXPECT_TRUE(about->HTMLText->toHtml().contains(manual.toString()));
  Viewer viewer;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
  emit about->HTMLText->anchorClicked(manual);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(viewer.opened, QList<QUrl>{manual});
  EXPECT_EQ(about->FloatAnimation1->duration(), 10000);
  // No line of the text runs under the icon, however long the manual's address is.
  QApplication::processEvents();
  const QRectF icon = about->Image1->geometry();
  int lines = 0;
  for (QTextBlock b = about->HTMLText->document()->begin(); b.isValid(); b = b.next()) {
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i, ++lines) {
      const QRectF line = layout->lineAt(i).naturalTextRect().translated(layout->position());
      EXPECT_FALSE(line.intersects(icon)) << b.text().toStdString();
    }
  }
  EXPECT_GT(lines, 8);
  QPointer<TaboutForm> gone = about;
  about->closeButton->click();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  delete owner;
}

#include "helpForm_test.moc"
