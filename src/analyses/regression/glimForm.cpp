/*
 * Runs the window that fits a generalized linear model to two sheet columns. A new selection
 * enters through execute(), which pairs and tests the values and stores them only after fitdata()
 * succeeds; a change of family or link goes through compute(), which refits the stored pairs. Both
 * end in showfit(), which keeps the fit that columnsplot() redraws when only the axes or labels
 * change.
 */
#include "analyses/regression/glimForm.h"


#include <QBoxLayout>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>

#include "numerics/descriptive.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TglimForm::TglimForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Generalized linear model"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  side->addLayout(form);
  distribCombo = named(new QComboBox, "distribCombo");
  // The order must match glim::Family, and that of the links below glim::Link, because the combo
  // index is passed on as the enum value: Binomial is 2 in both.
  distribCombo->addItems({QStringLiteral("Normal"), QStringLiteral("Gamma"), QStringLiteral("Binomial"), QStringLiteral("Poisson")});
  form->addRow(QStringLiteral("Distribution"), distribCombo);
  linkCombo = named(new QComboBox, "linkCombo");
  linkCombo->addItems({QStringLiteral("Identity"), QStringLiteral("Reciprocal"), QStringLiteral("Log"), QStringLiteral("Logit")});
  form->addRow(QStringLiteral("Link function"), linkCombo);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes")), "flipCheck");
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels")), "labelsCheck");
  side->addWidget(flipCheck);
  side->addWidget(labelsCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  stats_HTMLText = named(new ReportView(PageControl1), "stats_HTMLText");
  PageControl1->addTab(stats_HTMLText, QStringLiteral("Statistics"));
  PageControl1->setCurrentIndex(0);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(distribCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(linkCombo, &QComboBox::currentIndexChanged, this, [this] {
    // fitdata() itself moves this combo to Logit, and the signal arrives inside setCurrentIndex().
    // The flag swallows that one call, so the fit under way is not started again from within.
    if (notrig) {
      notrig = false;
      return;
    }
    compute();
  });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(720, 470);
}

void TglimForm::execute()
{
  if (computing() || !mainForm) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return;
  // Until holdcolumns() below, each exit after getcolumns() has succeeded must free the fresh
  // columns.
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    mainForm->freecolumns(fresh);
  };
  if (fresh->numcolumns != 2) return refuse("Two columns not selected");
  const Tcolumn& c1 = *fresh->columnlist[0];
  const Tcolumn& c2 = *fresh->columnlist[1];
  // A text column holds no values: its cells count as missing. Paired by sheet row, a row without
  // both values (an empty cell past the end of the shorter column too) is left out.
  Trowpairs pairs = rowpairs(c1, c2);
  TarrayD x = std::move(pairs.x), y = std::move(pairs.y);
  // Index 0 is unused, so the highest index is the number of pairs: four rows with one empty cell
  // give 3 and pass.
  const int count = highindex(x);
  if (count < 3) return refuse("At least 3 value pairs must be given");
  // The spread of the values brought near unit size: a deviation in the data's units may vanish.
  if (!(spreadknown(x).scaledsd > 0)) return refuse("All x values are identical");
  // The new selection replaces the old one only once it has been fitted: a failed fit leaves an
  // open window showing its last good fit, a first one keeps the window hidden.
  notrig = false;
  glim::Fit f;
  int link = 0;
  err = 0;
  if (!fitdata(x, y, count, f, link)) {
    err = 1;
    mainForm->freecolumns(fresh);
    return;
  }
  // The columns and the x range must be in place before showfit(), whose plot reads them.
  holdcolumns(fresh);
  N = count;
  vec1 = std::move(x);
  vec2 = std::move(y);
  minx = *std::min_element(vec1.begin() + 1, vec1.end());
  maxx = *std::max_element(vec1.begin() + 1, vec1.end());
  showfit(f, link);
  show();
}

bool TglimForm::fitdata(const TarrayD& x, const TarrayD& y, int count, glim::Fit& f, int& link)
{
  const int family = distribCombo->currentIndex();
  if (family == glim::Binomial && linkCombo->currentIndex() != glim::Logit) {
    // Set only when the index will really change: with Logit already chosen no signal would come,
    // and a flag left standing would swallow the user's next choice of link.
    notrig = true;
    linkCombo->setCurrentIndex(glim::Logit);
  }
  // Read after the switch, so the caller gets the link actually fitted: Binomial with Log (2)
  // comes back as Logit (3).
  link = linkCombo->currentIndex();
  const QString refused = glim::check(y, count, family, link);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    return false;
  }
  return glim::fit(x, y, count, family, link, f);
}

void TglimForm::showfit(const glim::Fit& f, int link)
{
  fitted = f;
  fitlink = link;
  // Must precede the plot, which draws nothing without it.
  havefit = true;
  columnsplot();
  stats_HTMLText->setReport(glim::report(fitted, distribCombo->currentIndex(), link));
}

void TglimForm::compute()
{
  if (!columns || N < 3) return;
  glim::Fit f;
  int link = 0;
  err = 0;
  if (!fitdata(vec1, vec2, N, f, link)) {
    // The last good fit, its plot and its report stay, while the combos keep the new choice.
    err = 1;
    return;
  }
  showfit(f, link);
}

void TglimForm::columnsplot()
{
  if (!columns || !havefit) return;
  // The link comes from the fit, not the combo: after a failed change from Identity to Log the
  // combo says 2 while the curve still has link 0.
  glim::columnsplot(PaintBox1->graph(), *columns, fitted, fitlink, minx, maxx, flipCheck->isChecked(),
                    labelsCheck->isChecked());
  PaintBox1->redraw();
}
