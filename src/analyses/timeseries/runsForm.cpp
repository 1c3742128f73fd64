#include "analyses/timeseries/runsForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "analyses/timeseries/runs.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TrunsForm::TrunsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Runs test"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* box = named(new QGroupBox(QStringLiteral("Preprocessing"), Layout1), "GroupBox1");
  auto* radios = new QVBoxLayout(box);
  noneRadio = named(new QRadioButton(QStringLiteral("None (binary data)"), box), "noneRadio");
  meanRadio = named(new QRadioButton(QStringLiteral("Runs about the mean"), box), "meanRadio");
  diffRadio = named(new QRadioButton(QStringLiteral("Runs up and down (on differences)"), box), "diffRadio");
  noneRadio->setChecked(true);
  for (QRadioButton* r : {noneRadio, meanRadio, diffRadio}) {
    radios->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  }
  outer->addWidget(box);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/runstest.htm"));
  resize(445, 284);
}

void TrunsForm::execute()
{
  std::vector<double> x;
  if (!readonecolumn(x)) return;
  if (x.size() < 10) {
    dialogs().error(QStringLiteral("At least 10 values required"));
    return;
  }
  vec = std::move(x);
  compute();
  show();
}

void TrunsForm::compute()
{
  if (vec.empty()) return;
  const runs::Preprocess pre = meanRadio->isChecked()   ? runs::Preprocess::Mean
                               : diffRadio->isChecked() ? runs::Preprocess::Differences
                                                        : runs::Preprocess::None;
  HTMLText1->setReport(runs::report(runs::compute(vec, pre)));
}
