#include "app/importchoices.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* radio(QGroupBox* box, const char* name, const char* text)
{
  auto* r = new QRadioButton(QString::fromLatin1(text), box);
  r->setObjectName(QString::fromLatin1(name));
  box->layout()->addWidget(r);
  return r;
}

} // namespace

ImportChoiceGroups::ImportChoiceGroups(QWidget* parent)
{
  rows = new QGroupBox(QStringLiteral("Rows contain"), parent);
  new QVBoxLayout(rows);
  norowRadio = radio(rows, "norowRadio", "Only data cells");
  rownameRadio = radio(rows, "rownameRadio", "Names, data");
  rowsymRadio = radio(rows, "rowsymRadio", "Symbols, names, data");
  rowcolorRadio = radio(rows, "rowcolorRadio", "Colors, symbols, names, data");
  rownameRadio->setChecked(true);
  columns = new QGroupBox(QStringLiteral("Columns contain"), parent);
  new QVBoxLayout(columns);
  nocolumnRadio = radio(columns, "nocolumnRadio", "Only data cells");
  columnnameRadio = radio(columns, "columnnameRadio", "Names, data");
  columntypeRadio = radio(columns, "columntypeRadio", "Types, names, data");
  columnnameRadio->setChecked(true);
}

int ImportChoiceGroups::firstcol() const
{
  if (norowRadio->isChecked()) return 4;
  if (rowsymRadio->isChecked()) return 2;
  if (rowcolorRadio->isChecked()) return 1;
  return 3;
}

int ImportChoiceGroups::firstrow() const
{
  if (nocolumnRadio->isChecked()) return 3;
  if (columntypeRadio->isChecked()) return 1;
  return 2;
}
