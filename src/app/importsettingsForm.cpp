#include "app/importsettingsForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


TimportsettingsForm::TimportsettingsForm(QWidget* owner) : QDialog(owner), groups(this)
{
  setWindowTitle(QStringLiteral("Import settings"));
  resize(449, 190);
  norowRadio = groups.norowRadio;
  rownameRadio = groups.rownameRadio;
  rowsymRadio = groups.rowsymRadio;
  rowcolorRadio = groups.rowcolorRadio;
  nocolumnRadio = groups.nocolumnRadio;
  columnnameRadio = groups.columnnameRadio;
  columntypeRadio = groups.columntypeRadio;
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* top = new QHBoxLayout;
  top->addWidget(groups.rows);
  top->addWidget(groups.columns);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(okButton);
  bottom->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  hide();
  // The spreadsheet reader asks this dialog from now on.
  setImportSettingsHook([this](ExcelStart& start) {
    if (exec() != QDialog::Accepted) return false;
    start = this->start();
    return true;
  });
}

TimportsettingsForm::~TimportsettingsForm() { setImportSettingsHook({}); }

ExcelStart TimportsettingsForm::start() const
{
  ExcelStart s;
  s.col = groups.firstcol();
  s.row = groups.firstrow();
  return s;
}
