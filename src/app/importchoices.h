#pragma once
// The "Rows contain" and "Columns contain" groups that the text-import and the spreadsheet
// settings dialogs share.

class QGroupBox;
class QRadioButton;
class QWidget;

struct ImportChoiceGroups {
  QGroupBox* rows;
  QGroupBox* columns;
  QRadioButton* norowRadio;
  QRadioButton* rownameRadio;
  QRadioButton* rowsymRadio;
  QRadioButton* rowcolorRadio;
  QRadioButton* nocolumnRadio;
  QRadioButton* columnnameRadio;
  QRadioButton* columntypeRadio;

  explicit ImportChoiceGroups(QWidget* parent);
  // Sheet column of the first field, sheet row of the first line.
  int firstcol() const;
  int firstrow() const;
};
