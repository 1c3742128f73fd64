// The help window (local pages shown, anything else as a link) and the About window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextBrowser>

#include "widgets/formregistry.h"
#include "app/aboutForm.h"
#include "app/helpForm.h"

TEST(HelpWindow, ShowsLocalPagesAndLinksTheRest)
{
  const QString base = helpbaseaddress();
  EXPECT_TRUE(base.endsWith(QStringLiteral("/help/")));
  QDir().mkpath(base + QStringLiteral("qarnhelp"));
  QFile page(base + QStringLiteral("qarnhelp/testpage.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><h1>Histogram help</h1></body></html>");
  page.close();

  auto* owner = new QWidget;
  QPointer<ThelpForm> first = showhelp(owner, QStringLiteral("qarnhelp/testpage.htm"));
  QPointer<ThelpForm> second = showhelp(owner, QStringLiteral("qarnhelp/testpage.htm"));
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Help"));
  EXPECT_TRUE(first->WebBrowser1->toPlainText().contains(QStringLiteral("Histogram help")));
  // The manual (a PDF) and a missing page are links for the system's viewer.
  QPointer<ThelpForm> manual = showhelp(owner, QStringLiteral("qarn3manual.pdf"));
  EXPECT_TRUE(manual->WebBrowser1->toHtml().contains(QStringLiteral("qarn3manual.pdf\"")));
  EXPECT_TRUE(manual->WebBrowser1->openExternalLinks());
  QPointer<ThelpForm> missing = showhelp(owner, QStringLiteral("qarnhelp/nothing.htm"));
  EXPECT_TRUE(missing->WebBrowser1->toPlainText().contains(QStringLiteral("qarnhelp/nothing.htm")));
  // Closing the owner closes its help windows.
  delete owner;
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(manual.isNull());
  QFile::remove(page.fileName());
}

TEST(AboutWindow, OneWindowWithTheTextAndAFadingIcon)
{
  auto* owner = new QWidget;
  auto* about = findorcreateform<TaboutForm>(owner);
  about->execute();
  EXPECT_EQ(findorcreateform<TaboutForm>(owner), about);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
  const QString text = about->HTMLText->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Qarn 4.0")));
  EXPECT_TRUE(text.contains(QStringLiteral("The Qarn developers")));
  EXPECT_TRUE(text.contains(QStringLiteral("Please reference as follows:")));
  EXPECT_TRUE(text.contains(QStringLiteral("README")));
  EXPECT_EQ(about->FloatAnimation1->duration(), 10000);
  QPointer<TaboutForm> gone = about;
  about->closeButton->click();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  delete owner;
}
