#include "app/aboutForm.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "widgets/formregistry.h"
#include "app/helpForm.h"

QString programversion() { return QStringLiteral(QARN_VERSION); }

namespace {

// The icon's square takes the right of the text area from x = 272 of its 369 pixels.
constexpr int iconmargin = 369 - 272;

// The program's icon: drawn, so that the window needs no picture file.
QPixmap icon()
{
  QPixmap p(64, 64);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(30, 90, 160));
  g.setPen(Qt::NoPen);
  g.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  g.setPen(QPen(Qt::white, 3));
  g.drawPolyline(QPolygonF({{10, 50}, {22, 30}, {34, 40}, {54, 14}}));
  return p;
}

} // namespace

TaboutForm::TaboutForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(399, 265);
  HTMLText = new QTextBrowser(this);
  HTMLText->setObjectName(QStringLiteral("HTMLText"));
  // The link leads to a local file, which the text area would open as text itself.
  HTMLText->setOpenLinks(false);
  connect(HTMLText, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  HTMLText->setGeometry(16, 8, 369, 217);
  Image1 = new QLabel(HTMLText->viewport());
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(272 + 16, 32 + 16, 64, 64);
  Image1->setPixmap(icon());
  fade = new QGraphicsOpacityEffect(Image1);
  fade->setOpacity(0);
  Image1->setGraphicsEffect(fade);
  FloatAnimation1 = new QPropertyAnimation(fade, "opacity", this);
  FloatAnimation1->setStartValue(0.0);
  FloatAnimation1->setEndValue(1.0);
  FloatAnimation1->setDuration(10000);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  closeButton->setGeometry(164, 232, 93, 24);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

QString TaboutForm::abouttext()
{
  // The program has no web site: the link leads to the manual installed beside it. The lines
  // beside the icon keep a margin, so that the long address wraps short of it.
  const QString link = QUrl::fromLocalFile(helpbaseaddress() + manualfile()).toString().toHtmlEscaped();
  const QString title = QStringLiteral("Qarn ") + programversion();
  return QStringLiteral("<div style=\"margin-right:%1px\">").arg(iconmargin) +
         QStringLiteral("<span style=\"font-size:18pt\"><b>") + title + QStringLiteral("</b></span><br><br>") +
         QStringLiteral("<a href=\"") + link + QStringLiteral("\">") + link + QStringLiteral("</a><br><br>") +
         QStringLiteral("The Qarn developers</div><br>") +
         QStringLiteral("Statistics of scientific data<br><br>") +
         QStringLiteral("<i>Please reference as follows:</i><br>") +
         QStringLiteral("The Qarn developers. ") + title + QStringLiteral(":<br>") +
         QStringLiteral("a program for the statistics of scientific data.<br>") +
         QStringLiteral("See the README of Qarn.");
}

void TaboutForm::execute()
{
  HTMLText->setHtml(abouttext());
  FloatAnimation1->stop();
  FloatAnimation1->start();
  show();
}
