#pragma once
// "Help": one page of the help pages. The pages live in one local folder (helpbaseaddress); an
// HTML page found there is shown here, the manual (a PDF) is handed to the desktop's viewer, and a
// page that is not there is named in a sentence. "Close", Escape and Ctrl+W close the window.

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

// The folder of the help pages: "help" beside the program.
QString helpbaseaddress();
// The manual's file name in that folder ("qarn4manual.pdf"), carrying the program's major version.
QString manualfile();

class ThelpForm : public QWidget {
  Q_OBJECT
public:
  // Owned by the window whose "Help" opened it, and closed with it.
  explicit ThelpForm(QWidget* owner);

  // Shows the window and the page url below the base address ("qarnhelp/histogram.htm").
  void execute(const QString& url);

  QTextBrowser* WebBrowser1;
  QPushButton* closeButton;

private:
  // A link of the page: another page is shown here, anything else goes to the desktop.
  void follow(const QUrl& link);
  // Shows the file, hands it to the desktop's viewer, or says that it is missing; name is what
  // the sentence calls it.
  void showfile(const QString& file, const QString& name);
};

// The "Help" button of a window: a new help window on the page, owned by that window.
ThelpForm* showhelp(QWidget* owner, const QString& url);

// Lets the "Help" buttons of every window open this window (called once at start-up).
void installHelpWindow();
