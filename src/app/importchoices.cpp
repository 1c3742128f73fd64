/*
 * Builds the two groups of layout choices and turns the checked buttons into the sheet position
 * where the file's first field lands. The constructor sets up the buttons and defaults; firstcol
 * and firstrow read the buttons afresh at each call, so no separate copy of the choice is kept.
 */
#include "app/importchoices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The box needs its layout beforehand, since the button is added to it. Sharing the box as parent
// makes its buttons exclude each other.
QRadioButton* radio(QGroupBox* box, const char* name, const char* text)
{
  auto* r = new QRadioButton(QString::fromLatin1(text), box);
  r->setObjectName(QString::fromLatin1(name));
  box->layout()->addWidget(r);
  return r;
}

} // namespace

ImportChoicesDialog::ImportChoicesDialog(QWidget* owner, const QString& oktext, QGroupBox* extra) : QDialog(owner)
{
  auto* rows = new QGroupBox(QStringLiteral("Rows contain"), this);
  new QVBoxLayout(rows);
  norowRadio = radio(rows, "norowRadio", "Only data cells");
  rownameRadio = radio(rows, "rownameRadio", "Names, data");
  rowsymRadio = radio(rows, "rowsymRadio", "Symbols, names, data");
  rowcolorRadio = radio(rows, "rowcolorRadio", "Colors, symbols, names, data");
  rownameRadio->setChecked(true);
  auto* columns = new QGroupBox(QStringLiteral("Columns contain"), this);
  new QVBoxLayout(columns);
  nocolumnRadio = radio(columns, "nocolumnRadio", "Only data cells");
  columnnameRadio = radio(columns, "columnnameRadio", "Names, data");
  columntypeRadio = radio(columns, "columntypeRadio", "Types, names, data");
  columnnameRadio->setChecked(true);

  okButton = new QPushButton(oktext, this);
  okButton->setObjectName(QStringLiteral("okButton"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  auto* top = new QHBoxLayout;
  top->addWidget(rows);
  top->addWidget(columns);
  // A group made without a parent becomes this dialog's child once the layouts are joined.
  if (extra) top->addWidget(extra);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(okButton);
  bottom->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
}

// Data begin in column 4, and each leading attribute moves the start one to the left: names 3,
// symbols 2, colors 1.
int ImportChoicesDialog::firstcol() const
{
  if (norowRadio->isChecked()) return 4;
  if (rowsymRadio->isChecked()) return 2;
  if (rowcolorRadio->isChecked()) return 1;
  return 3;
}

// Likewise downwards: data begin in row 3, names in 2, types in 1.
int ImportChoicesDialog::firstrow() const
{
  if (nocolumnRadio->isChecked()) return 3;
  if (columntypeRadio->isChecked()) return 1;
  return 2;
}
