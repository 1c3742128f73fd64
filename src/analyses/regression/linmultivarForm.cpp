/*
 * Shows a regression of several dependents on one independent as a plot with labels, a report and
 * a grid. execute reads and fits the selection, and only after a good fit replaces the held array
 * and results together; columnsplot and filltable then draw from that pair, for the dependent and
 * the table chosen in the two combo boxes. The signal handlers redraw from the held results and
 * never fit again. Two flags, computed and filling, keep the handlers quiet while the results or
 * the list are not ready.
 */
#include "analyses/regression/linmultivarForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/shared/lsqcore.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TlinmultivarForm::TlinmultivarForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate linear regression (1 independent, n dependent)"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  side->addLayout(form);
  varCombo = named(new QComboBox, "varCombo");
  form->addRow(QStringLiteral("Variate"), varCombo);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels")), "labelsCheck");
  form->addRow(labelsCheck);
  auto label = [&](const char* name, const char* caption) {
    auto* l = named(new QLabel, name);
    form->addRow(QString::fromLatin1(caption), l);
    return l;
  };
  slopeLabel = label("slopeLabel", "Slope a:");
  intLabel = label("intLabel", "Intercept b:");
  erraLabel = label("erraLabel", "Stderr a:");
  errbLabel = label("errbLabel", "Stderr b:");
  rLabel = label("rLabel", "r:");
  pLabel = label("pLabel", "p(uncorr.):");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(376, 345), side);

  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));

  auto* numbers = new QWidget(PageControl1);
  auto* nbox = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  gridCombo->addItems({QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  nbox->addWidget(gridCombo);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  nbox->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));
  PageControl1->setCurrentIndex(1);

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  // Clearing and refilling the list in execute also changes the index; filling holds back those
  // signals, so the plot is drawn once, by the direct call.
  connect(varCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (computed && !filling) columnsplot();
  });
  connect(labelsCheck, &QCheckBox::toggled, this, [this] {
    if (computed) columnsplot();
  });
  // Connected after the items were added, so filling the box in the constructor triggers nothing.
  // No flag is needed here because filltable returns while no results are held.
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] { filltable(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 480);
}

void TlinmultivarForm::execute()
{
  if (computing() || !mainForm) return;
  // Until holdarray takes it, the array belongs to this method, and each failing path after the
  // read must free it.
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const QString refused = linmultivar::refusal(fresh->numrows, fresh->numcolumns);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    mainForm->freearray(fresh);
    return;
  }
  linmultivar::Result fitted;
  // A selection refused here leaves the dependents' list and the results of the last good one
  // together: nothing of the new selection is shown.
  if (!linmultivar::compute(*fresh, fitted)) {
    error = 1;
    mainForm->freearray(fresh);
    return;
  }
  error = 0;
  // The array and the results have to change together, since the plot and the tables read both.
  holdarray(fresh);
  res = std::move(fitted);
  filling = true;
  varCombo->clear();
  varCombo->addItems(res.depnames);
  varCombo->setCurrentIndex(0);
  filling = false;
  columnsplot();
  filltable();
  stat_HTMLText->setReport(linmultivar::report(res));
  // Set last, so on the first run the handlers for the dependent and the labels stay idle until
  // everything is filled.
  computed = true;
  show();
}

void TlinmultivarForm::filltable()
{
  if (!arr || res.p == 0) return;
  linmultivar::filltable(Grid1->grid(), *arr, res, gridCombo->currentIndex());
}

void TlinmultivarForm::columnsplot()
{
  if (!arr || res.p == 0) return;
  // An empty selection in the box has index -1 and becomes dependent 1; index 2 becomes dependent
  // 3. The result vectors are read from 1 to p.
  const int k = std::clamp(varCombo->currentIndex() + 1, 1, res.p);
  linmultivar::columnsplot(PaintBox1->graph(), *arr, res, k, labelsCheck->isChecked());
  slopeLabel->setText(lsq::num(res.slopes[k], 5));
  intLabel->setText(lsq::num(res.intercepts[k], 5));
  erraLabel->setText(lsq::num(res.errslopes[k], 5));
  errbLabel->setText(lsq::num(res.errintercepts[k], 5));
  rLabel->setText(lsq::num(res.rs[k], 5));
  pLabel->setText(lsq::num(res.ps[k], 5));
  PaintBox1->redraw();
}
