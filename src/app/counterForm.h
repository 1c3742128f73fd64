#pragma once
// "Counter": one row of the sheet as a tally keypad. One panel per selected data column with the
// column's name, its count, its share of the total and plus and minus buttons; the keys 1-9, 0
// and a-z count for panels 1 to 36; a beep on each count or every tenth; a log of the clicks.
// Closing writes the counts of the panels that were used back into the row.

#include <QFrame>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

class TcounterForm : public QWidget {
  Q_OBJECT
public:
  class Tcpanel : public QFrame {
  public:
    Tcpanel(QWidget* parent, int index);
    QLabel* namelabel;
    QProgressBar* progressbar;
    QLineEdit* edit;
    QPushButton* plusbutton;
    QPushButton* minusbutton;
    int count = 0;
    int index = 0;          // position from 0
    bool used = false;      // counted or taken from since the window opened
  };

  explicit TcounterForm(QWidget* owner);

  // Builds the keypad for the selected row and shows the window; refuses a selection that is not
  // one data row.
  void execute();
  void plusbuttonclick(Tcpanel* panel);
  void minusbuttonclick(Tcpanel* panel);
  void updateprogress();
  void changefonts();
  void closeButtonClick();

  QScrollArea* ScrollBox1;
  QWidget* Rectangle1;
  QPlainTextEdit* Memo1;
  QPushButton* closeButton;
  QCheckBox* beepCheck;
  QCheckBox* beep10Check;
  QLabel* Label1;
  QLineEdit* Edit1;

  std::vector<Tcpanel*> cpanels;   // panels 1..N; entry 0 unused
  int totalcount = 0;
  int N = 0;
  int row = 0;
  int colstart = 0;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void clearpanels();
  void FormClose();
};
