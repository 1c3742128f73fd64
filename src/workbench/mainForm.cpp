#include "workbench/mainForm.h"

#include "numerics/random.h"
#include "widgets/formregistry.h"

TmainForm* mainForm = nullptr;

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("mainForm"));
  setWindowTitle(QStringLiteral("Qarn"));
  resize(1000, 700);
  registerform(this);
  // The library stream starts the same in every run, so results repeat.
  setrandomseed(-2);
  resetnormaldeviate(0);
}
