#include "app/importsettingsForm.h"

#include <QPushButton>

TimportsettingsForm::TimportsettingsForm(QWidget* owner) : ImportChoicesDialog(owner, QStringLiteral("OK"), nullptr)
{
  setWindowTitle(QStringLiteral("Import settings"));
  resize(449, 190);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The spreadsheet reader asks this dialog from now on.
  setImportSettingsHook([this](ExcelStart& s) {
    if (exec() != QDialog::Accepted) return false;
    s = start();
    return true;
  });
}

TimportsettingsForm::~TimportsettingsForm() { setImportSettingsHook({}); }
