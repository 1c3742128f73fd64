#pragma once
// The settings of a spreadsheet import: where names and attributes stand in the spreadsheet.
// Made once at start-up and kept, so that it remembers the last choices; the spreadsheet reader
// reaches it through its settings hook.

#include <QDialog>

#include "fileformats/excelfile.h"

#include "app/importchoices.h"

class QPushButton;
class QRadioButton;

class TimportsettingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TimportsettingsForm(QWidget* owner = nullptr);
  ~TimportsettingsForm() override;

  // The start cell of the choices.
  ExcelStart start() const;

  ImportChoiceGroups groups;
  QRadioButton* norowRadio;
  QRadioButton* rownameRadio;
  QRadioButton* rowsymRadio;
  QRadioButton* rowcolorRadio;
  QRadioButton* nocolumnRadio;
  QRadioButton* columnnameRadio;
  QRadioButton* columntypeRadio;
  QPushButton* okButton;
  QPushButton* cancelButton;
};
