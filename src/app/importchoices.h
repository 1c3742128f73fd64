#pragma once
// What the text-import and the spreadsheet settings dialogs share: the "Rows contain" and
// "Columns contain" groups, which say where the first field and the first line go, and the two
// buttons at the bottom.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

class ImportChoicesDialog : public QDialog {
  Q_OBJECT
public:
  // Sheet column of a line's first field, sheet row of the first line.
  int firstcol() const;
  int firstrow() const;

  QRadioButton* norowRadio;
  QRadioButton* rownameRadio;
  QRadioButton* rowsymRadio;
  QRadioButton* rowcolorRadio;
  QRadioButton* nocolumnRadio;
  QRadioButton* columnnameRadio;
  QRadioButton* columntypeRadio;
  QPushButton* okButton;
  QPushButton* cancelButton;

protected:
  // The groups side by side with `extra` (may be null) after them, the buttons below.
  ImportChoicesDialog(QWidget* owner, const QString& oktext, QGroupBox* extra);
};
