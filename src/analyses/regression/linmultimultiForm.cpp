#include "analyses/regression/linmultimultiForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "analyses/regression/linmultimulti.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TlinmultimultiForm::TlinmultimultiForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate multiple linear regression"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = named(new QGroupBox(QStringLiteral("Overall MANOVA"), Layout1), "Panel1");
  auto* tl = new QGridLayout(top);
  auto value = [&](int col, const char* name, const char* caption) {
    tl->addWidget(new QLabel(QString::fromLatin1(caption), top), 0, 2 * col);
    auto* l = named(new QLabel(top), name);
    l->setMinimumWidth(60);
    tl->addWidget(l, 0, 2 * col + 1);
    return l;
  };
  lambdaLabel = value(0, "lambdaLabel", "Wilks' lambda:");
  FLabel = value(1, "FLabel", "F:");
  df1Label = value(2, "df1Label", "df1:");
  df2Label = value(3, "df2Label", "df2:");
  pregLabel = value(4, "pregLabel", "p(regression)");
  tl->setColumnStretch(10, 1);
  outer->addWidget(top);
  missingLabel = named(new QLabel(Layout1), "missingLabel");
  missingLabel->hide();
  outer->addWidget(missingLabel);
  Grid1 = named(new ResultGrid(Layout1), "Grid1");
  Grid1->setFixed(0, 0);
  Grid1->setDefaultColumnWidth(95);
  outer->addWidget(Grid1, 1);
  setmainview(Grid1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(740, 520);
}

void TlinmultimultiForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Linear regression"), QStringLiteral("Number of dependent vars:"), QString());
  int k = 0;
  // The answer is checked before anything is sized from it; a refusal keeps the window's results.
  if (!answer || answer->isEmpty() || !strtoint(*answer, k)) {
    mainForm->freearray(fresh);
    return;
  }
  const QString refused = linmultimulti::refusal(fresh->numrows, fresh->numcolumns, k);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    mainForm->freearray(fresh);
    return;
  }
  linmultimulti::Labels labels;
  QList<int> sections;
  err = 0;
  if (!linmultimulti::compute(*fresh, k, Grid1->grid(), labels, sections)) err = 1;
  else {
    depn = k;
    n = fresh->numrows;
    p = fresh->numcolumns - k;
    Grid1->setMergedRows(sections);
    lambdaLabel->setText(labels.lambda);
    FLabel->setText(labels.F);
    df1Label->setText(labels.df1);
    df2Label->setText(labels.df2);
    pregLabel->setText(labels.preg);
    missingLabel->setText(QStringLiteral("Missing values: ") + labels.missing);
    missingLabel->setVisible(!labels.missing.isEmpty());
  }
  // The record is not kept: nothing is recomputed from this window.
  mainForm->freearray(fresh);
  if (!err) show();
}
