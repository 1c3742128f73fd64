/*
 * Resamples a selected series onto an even grid, given either a new row count or a new spacing.
 * Opening the form reads and prepares the selection, keeps the array and the series, and fills the
 * fields with the present size and spacing. Each Apply button derives the missing one of the pair
 * from the other, stores both in newM and newdt, and calls compute, which reads them from there
 * together with the chosen method. The window closes only when that succeeds.
 */
#include "app/reginterpolForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

TreginterpolForm::TreginterpolForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Regular interpolation"));
  resize(362, 336);
  auto* outer = new QVBoxLayout(Layout1);
  auto* info = new QGridLayout;
  nLabel = named(new QLabel(Layout1), "nLabel");
  dtLabel = named(new QLabel(Layout1), "dtLabel");
  info->addWidget(new QLabel(QStringLiteral("N:"), Layout1), 0, 0);
  info->addWidget(nLabel, 0, 1);
  info->addWidget(new QLabel(QStringLiteral("Mean spacing:"), Layout1), 1, 0);
  info->addWidget(dtLabel, 1, 1);
  outer->addLayout(info);

  auto* group = new QGroupBox(QStringLiteral("Interpolation method"), Layout1);
  auto* gl = new QVBoxLayout(group);
  nearestRadio = named(new QRadioButton(QStringLiteral("Nearest"), group), "nearestRadio");
  linearRadio = named(new QRadioButton(QStringLiteral("Linear"), group), "linearRadio");
  quadraticRadio = named(new QRadioButton(QStringLiteral("Quadratic"), group), "quadraticRadio");
  antialiasRadio = named(new QRadioButton(QStringLiteral("Antialiasing"), group), "antialiasRadio");
  // Linear is the starting choice. The four buttons share the group box as parent, so Qt keeps
  // them mutually exclusive.
  linearRadio->setChecked(true);
  for (QRadioButton* r : {nearestRadio, linearRadio, quadraticRadio, antialiasRadio}) gl->addWidget(r);
  outer->addWidget(group);

  auto* edits = new QGridLayout;
  nEdit = named(new QLineEdit(Layout1), "nEdit");
  // Only digits can be typed, so no sign or decimal point, but an empty field still passes and has
  // to be dealt with in nButtonClick. The spacing field has no validator; dtButtonClick checks its
  // text instead.
  nEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), nEdit));
  nButton = named(new QPushButton(QStringLiteral("Apply"), Layout1), "nButton");
  dtEdit = named(new QLineEdit(Layout1), "dtEdit");
  dtButton = named(new QPushButton(QStringLiteral("Apply"), Layout1), "dtButton");
  edits->addWidget(new QLabel(QStringLiteral("New N:"), Layout1), 0, 0);
  edits->addWidget(nEdit, 0, 1);
  edits->addWidget(nButton, 0, 2);
  edits->addWidget(new QLabel(QStringLiteral("New spacing:"), Layout1), 1, 0);
  edits->addWidget(dtEdit, 1, 1);
  edits->addWidget(dtButton, 1, 2);
  outer->addLayout(edits);
  outer->addStretch(1);
  auto* buttons = new QHBoxLayout;
  addstandardbuttons(buttons, CloseBtn);
  outer->addLayout(buttons);
  connect(nButton, &QPushButton::clicked, this, &TreginterpolForm::nButtonClick);
  connect(dtButton, &QPushButton::clicked, this, &TreginterpolForm::dtButtonClick);
}

void TreginterpolForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  reginterpol::Series s;
  // Preparation works on a local series, so a refusal leaves the form's members untouched. The
  // array has not been passed to holdarray at that point and must be freed here.
  if (!reginterpol::prepare(*fresh, s)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  series = std::move(s);
  M = newM = series.M;
  N = series.N;
  meandt = newdt = series.meandt;
  // The same formatted text goes into the label and the edit field. An Apply on the unedited
  // spacing parses this text back, so it works with the displayed figure and not with the full
  // precision of meandt.
  const QString dt = QString::fromStdString(formatresult(meandt, 4));
  nLabel->setText(QString::number(M));
  dtLabel->setText(dt);
  nEdit->setText(QString::number(M));
  dtEdit->setText(dt);
  show();
}

reginterpol::Method TreginterpolForm::method() const
{
  if (nearestRadio->isChecked()) return reginterpol::Method::Nearest;
  if (quadraticRadio->isChecked()) return reginterpol::Method::Quadratic;
  if (antialiasRadio->isChecked()) return reginterpol::Method::Antialiasing;
  // Linear is also the fallback if no button is checked.
  return reginterpol::Method::Linear;
}

bool TreginterpolForm::compute()
{
  Workbook* book = activeworkbook();
  if (!book || !arr) return false;
  return reginterpol::compute(*book, *arr, series, method(), newM, newdt);
}

void TreginterpolForm::nButtonClick()
{
  if (!arr) return;
  int n = -1;
  // Empty or unreadable text becomes -1, whatever the parser may have left in n, and
  // spacingforrows decides on it like on any other count.
  if (!parseinteger(nEdit->text().toStdString(), n)) n = -1;
  double dt = 0;
  // newM and newdt change only once the count is accepted, so a refused entry keeps the previous
  // pair.
  if (!reginterpol::spacingforrows(series, n, arr->firstrow, dt)) return;
  newM = n;
  newdt = dt;
  // A failed computation leaves the window open with its entries, ready for another try.
  if (compute()) close();
}

void TreginterpolForm::dtButtonClick()
{
  if (!arr) return;
  double dt = 0;
  if (!parsenumber(dtEdit->text().toStdString(), dt)) {
    dialogs().error(QStringLiteral("Invalid numerical value"));
    return;
  }
  int n = 0;
  // The reverse of nButtonClick: here the spacing is given and the row count is derived from it.
  if (!reginterpol::rowsforspacing(series, dt, arr->firstrow, n)) return;
  newM = n;
  newdt = dt;
  if (compute()) close();
}
