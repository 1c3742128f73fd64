#pragma once
// "Evaluate expression": the selected cells replaced by an expression of the cell, its neighbours,
// its column's statistics, random numbers and other columns. One window for the whole run (made
// at start-up, hidden when closed), so that its history of expressions lasts.

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TexpressionForm : public QWidget {
  Q_OBJECT
public:
  explicit TexpressionForm(QWidget* owner = nullptr);
  ~TexpressionForm() override;

  // The menu command: the column list refilled from the sheet, the window shown.
  void execute();
  // "Compute": the expression over the selection; a completed run joins the history.
  void computeButtonClick();
  void closeButtonClick() { hide(); }
  void colListBoxClick(QListWidgetItem* item);
  void valListBoxClick(QListWidgetItem* item);
  void funListBoxClick(QListWidgetItem* item);
  void opsListBoxClick(QListWidgetItem* item);
  // Arrow up and down in the expression: the history.
  void Edit1KeyDown(int key);

  QListWidget *colListBox = nullptr, *valListBox = nullptr, *funListBox = nullptr, *opsListBox = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton *closeButton = nullptr, *computeButton = nullptr;
  QStringList history;
  int historypos = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void insertattcaret(const QString& text);
};

// The start-up instance; null before start-up and after it is gone.
extern TexpressionForm* expressionForm;
