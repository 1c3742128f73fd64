/*
 * Asks for a spreadsheet's start cell through a hook set for as long as the dialog lives; Cancel
 * returns false and leaves the caller's start cell unchanged.
 */
#include "app/importsettingsForm.h"

#include <QPushButton>
#include <QRadioButton>

TimportsettingsForm::TimportsettingsForm(QWidget* owner) : ImportChoicesDialog(owner, QStringLiteral("OK"), nullptr)
{
  setWindowTitle(QStringLiteral("Import settings"));
  resize(449, 190);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The spreadsheet reader asks this dialog from now on.
  setImportSettingsHook([this](ExcelStart& s) {
    preselect(s);
    if (exec() != QDialog::Accepted) return false;
    s = start();
    return true;
  });
}

// The hook holds a pointer to this dialog, so it is emptied here.
TimportsettingsForm::~TimportsettingsForm() { setImportSettingsHook({}); }

// Column 3 or 4 changes no button.
void TimportsettingsForm::preselect(const ExcelStart& shown)
{
  if (shown.row == 1) columntypeRadio->setChecked(true);
  if (shown.col == 1) rowcolorRadio->setChecked(true);
  else if (shown.col == 2) rowsymRadio->setChecked(true);
}
