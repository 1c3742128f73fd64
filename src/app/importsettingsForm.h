#pragma once
// The settings of a spreadsheet import: where names and attributes stand in the spreadsheet.
// Made once at start-up and kept, so that it remembers the last choices; the spreadsheet reader
// reaches it through its settings hook.

#include "app/importchoices.h"
#include "fileformats/excelfile.h"

class TimportsettingsForm : public ImportChoicesDialog {
  Q_OBJECT
public:
  explicit TimportsettingsForm(QWidget* owner = nullptr);
  ~TimportsettingsForm() override;

  // The start cell of the choices.
  ExcelStart start() const { return {firstrow(), firstcol()}; }
  // Chooses what a file's cells show of its layout (layoutstart), keeping the last choice where
  // they show nothing.
  void preselect(const ExcelStart& shown);
};
