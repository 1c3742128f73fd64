/*
 * Builds the option window for the landmark transform and runs it on the selection read when the
 * window was opened. The angle is parsed on each edit of its field and kept in rotval, so the OK
 * handler reads no text, only the radio buttons and that number. OK works on a copy with the gaps
 * filled, while the held selection still tells which cells were missing.
 */
#include "analyses/landmarks/landtransForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

TlandtransForm::TlandtransForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Transform landmarks"));
  auto* outer = new QVBoxLayout(Layout1);
  // Radio buttons with the same parent exclude each other, so `box` decides the group and `into`
  // only the place: the arbitrary angle sits in a nested row yet still belongs to the rotation
  // group.
  auto radio = [this](QWidget* box, QBoxLayout* into, const char* name, const char* caption) {
    auto* r = named(new QRadioButton(QString::fromLatin1(caption), box), name);
    into->addWidget(r);
    return r;
  };
  auto* rot = new QGroupBox(QStringLiteral("Rotation (degrees)"), Layout1);
  auto* rl = new QVBoxLayout(rot);
  rot0Radio = radio(rot, rl, "rot0Radio", "0");
  rotm90Radio = radio(rot, rl, "rotm90Radio", "-90");
  rot90Radio = radio(rot, rl, "rot90Radio", "90");
  rot180Radio = radio(rot, rl, "rot180Radio", "180");
  auto* arbrow = new QHBoxLayout;
  rl->addLayout(arbrow);
  rotarbRadio = radio(rot, arbrow, "rotarbRadio", "Arbitrary");
  rotEdit = named(new QLineEdit(QStringLiteral("0"), rot), "rotEdit");
  rotEdit->setAlignment(Qt::AlignRight);
  arbrow->addWidget(rotEdit);
  rot0Radio->setChecked(true);
  auto* flip = new QGroupBox(QStringLiteral("Flip"), Layout1);
  auto* fl = new QVBoxLayout(flip);
  flipnoneRadio = radio(flip, fl, "flipnoneRadio", "None");
  fliptopRadio = radio(flip, fl, "fliptopRadio", "Top-bottom");
  flipleftRadio = radio(flip, fl, "flipleftRadio", "Left-right");
  flipnoneRadio->setChecked(true);
  auto* groups = new QHBoxLayout;
  groups->addWidget(rot);
  groups->addWidget(flip);
  outer->addLayout(groups);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  computeButton = named(new QPushButton(QStringLiteral("OK"), Layout1), "computeButton");
  buttons->addWidget(computeButton);
  addstandardbuttons(buttons, CloseBtn);
  // Matches the initial choice of 0 degrees, since toggled fires only on a later change.
  rotEdit->setEnabled(false);
  connect(rotarbRadio, &QRadioButton::toggled, rotEdit, &QLineEdit::setEnabled);
  connect(rotEdit, &QLineEdit::textChanged, this, &TlandtransForm::rotEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TlandtransForm::computeButtonClick);
}

void TlandtransForm::execute()
{
  // A failed read returns before holdarray, so it neither replaces the held selection nor shows
  // the window.
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  holdarray(fresh);
  show();
}

void TlandtransForm::rotEditChange()
{
  const QString t = rotEdit->text().trimmed();
  // A sign typed before the digits is no error yet.
  if (t.isEmpty() || t == QLatin1String("-")) {
    rotval = 0;
    return;
  }
  // Text that does not parse leaves rotval at the last good number: after "12", typing "12x" gives
  // the error and rotval stays 12.
  double v = 0;
  if (parsenumber(t.toStdString(), v)) rotval = v;
  else dialogs().error(QStringLiteral("Invalid numerical value"));
}

void TlandtransForm::computeButtonClick()
{
  Workbook* book = activeworkbook();
  TarrayDD a;
  // Without a selection or a workbook, or when a column has no known value, nothing is written and
  // the window just closes.
  if (arr && book && landtrans::fillmeans(*arr, a)) {
    SheetResults results(*book);
    landtrans::Rotation rot = landtrans::Rot0;
    if (rotm90Radio->isChecked()) rot = landtrans::RotMinus90;
    else if (rot90Radio->isChecked()) rot = landtrans::Rot90;
    else if (rot180Radio->isChecked()) rot = landtrans::Rot180;
    else if (rotarbRadio->isChecked()) rot = landtrans::RotArbitrary;
    const landtrans::Flip flip = fliptopRadio->isChecked()    ? landtrans::FlipTopBottom
                                 : flipleftRadio->isChecked() ? landtrans::FlipLeftRight
                                                              : landtrans::FlipNone;
    const int N = arr->numcolumns;
    // rotval is passed for every rotation but counts only for the arbitrary one.
    TarrayDD t = landtrans::transform(a, arr->numrows, N, rot, rotval, flip);
    // Needs the same rot as the transform, to know which old coordinate each new one came from,
    // and must precede the write, or values computed from column means would land in the sheet.
    // With N = 5 the width passed is 4.
    landtrans::leavemissing(*arr, t, N - N % 2, rot);
    // An odd last column is neither read nor written.
    landtrans::writeback(results, *arr, t, N - N % 2);
  }
  close();
}
