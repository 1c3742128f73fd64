#pragma once
// "About": the program's name, version and credits, and how to cite it.

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTextBrowser;

// The program's version ("4.0"), the one the build is made with; the About window, the manual and
// the manual's file name carry it.
QString programversion();

class TaboutForm : public QWidget {
  Q_OBJECT
public:
  explicit TaboutForm(QWidget* owner);

  // Fills the text, starts the icon's fade-in and shows the window.
  void execute();
  // The about text (HTML of the text area).
  static QString abouttext();

  QTextBrowser* HTMLText;
  QLabel* Image1;
  QPropertyAnimation* FloatAnimation1;
  QPushButton* closeButton;

private:
  QGraphicsOpacityEffect* fade;
};
