/*
 * Lets the user choose a size-removal method and replaces the selected distances with the
 * corrected ones. Opening the window reads and holds the selection; pressing OK fills its gaps
 * with means, runs the numerical routine, restores the gaps and writes the block back. The held
 * array links the two steps, so the computation needs a successful opening first.
 */
#include "analyses/landmarks/remsizedistForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/landmarks/landtrans.h"
#include "widgets/sheethost.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

TremsizedistForm::TremsizedistForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Remove size from distances"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* box = new QGroupBox(QStringLiteral("Method"), Layout1);
  auto* bl = new QVBoxLayout(box);
  // Each button is parented to the group box, which makes the three mutually exclusive.
  auto radio = [&](const char* name, const char* caption) {
    auto* r = named(new QRadioButton(QString::fromLatin1(caption), box), name);
    bl->addWidget(r);
    return r;
  };
  RadioIsoBurnaby = radio("RadioIsoBurnaby", "Isometric Burnaby");
  RadioAlloBurnaby = radio("RadioAlloBurnaby", "Allometric Burnaby");
  RadioAlloStandard = radio("RadioAlloStandard", "Allometric vs. standard");
  RadioIsoBurnaby->setChecked(true);
  outer->addWidget(box);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  computeButton = named(new QPushButton(QStringLiteral("OK"), Layout1), "computeButton");
  buttons->addWidget(computeButton);
  addstandardbuttons(buttons, CloseBtn);
  connect(computeButton, &QPushButton::clicked, this, &TremsizedistForm::computeButtonClick);
}

void TremsizedistForm::execute()
{
  TmyarrayP fresh = nullptr;
  // A selection that cannot be read ends the command before the window is shown or the held array
  // replaced.
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  holdarray(fresh);
  show();
}

// Works on the copy x, so the missing marks in arr are still there to be put back into r
// afterwards. Nothing is written to the sheet unless the computation succeeds.
bool TremsizedistForm::burnaby()
{
  Workbook* book = activeworkbook();
  TarrayDD x, r;
  if (!arr || !book || !landtrans::fillmeans(*arr, x)) return false;
  // Isometric Burnaby is the fallback when neither of the other buttons is checked.
  const remsizedist::Method m = RadioAlloBurnaby->isChecked()    ? remsizedist::AlloBurnaby
                                : RadioAlloStandard->isChecked() ? remsizedist::AlloStandard
                                                                 : remsizedist::IsoBurnaby;
  SheetResults results(*book);
  if (!remsizedist::burnaby(x, arr->numrows, arr->numcolumns, m, r)) return false;
  // A missing measurement enters as its column mean but stays missing.
  for (int i = 1; i <= arr->numrows; ++i)
    for (int p = 1; p <= arr->numcolumns; ++p)
      if (ismissing(arr->arr[i][p])) r[i][p] = MISSING_VALUE;
  return landtrans::writeback(results, *arr, r, arr->numcolumns);
}

void TremsizedistForm::computeButtonClick()
{
  // The result is not consulted: the window closes after a refusal too, and another try starts
  // from the menu command.
  burnaby();
  close();
}
