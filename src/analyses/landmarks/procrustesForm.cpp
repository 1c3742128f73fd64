#include "analyses/landmarks/procrustesForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/sheethost.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

TprocrustesForm::TprocrustesForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Procrustes fit"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* dims = new QGroupBox(QStringLiteral("Dimensionality"), Layout1);
  auto* dl = new QHBoxLayout(dims);
  Radio2D = new QRadioButton(QStringLiteral("2D"), dims);
  Radio2D->setObjectName(QStringLiteral("Radio2D"));
  Radio3D = new QRadioButton(QStringLiteral("3D"), dims);
  Radio3D->setObjectName(QStringLiteral("Radio3D"));
  Radio2D->setChecked(true);
  dl->addWidget(Radio2D);
  dl->addWidget(Radio3D);
  outer->addWidget(dims);
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), Layout1);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    outer->addWidget(c);
    return c;
  };
  majorCheck = check("majorCheck", "Rotate to major axis", true);
  rescaleCheck = check("rescaleCheck", "Keep size (only translate+rotate)", false);
  addsizeCheck = check("addsizeCheck", "Add size column", false);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  computeButton = new QPushButton(QStringLiteral("OK"), Layout1);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  buttons->addWidget(computeButton);
  addstandardbuttons(buttons, CloseBtn);
  connect(computeButton, &QPushButton::clicked, this, &TprocrustesForm::computeButtonClick);
}

void TprocrustesForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  holdarray(fresh);
  show();
}

bool TprocrustesForm::procrustes()
{
  Workbook* book = activeworkbook();
  if (!arr || !mainForm || !book) return false;
  procrustes::Options o;
  o.dims = Radio3D->isChecked() ? 3 : 2;
  o.major = majorCheck->isChecked();
  o.rescale = rescaleCheck->isChecked();
  o.addsize = addsizeCheck->isChecked();
  TarrayDD fitted;
  TarrayD S;
  SheetResults results(*book);
  if (!procrustes::fit(*arr, o, fitted, S)) return false;
  return procrustes::writeback(results, *arr, o, fitted, S);
}

void TprocrustesForm::computeButtonClick()
{
  procrustes();
  close();
}
