/*
 * Loads an unevenly spaced series from the selection and, on request, computes its spectrum
 * against red noise in a background task. execute fills data and leaves the shown results alone;
 * compute turns the controls into options, has them checked and hands a copy of the series to the
 * task. On success the publisher replaces res, sets havecomputed and calls showresults, which
 * updates the labels, graph and table. The level boxes redraw from res without computing again.
 */
#include "analyses/spectral/redfitForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <new>

#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

TredfitForm::TredfitForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("REDFIT spectral analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  winCombo = named(new QComboBox(Layout1), "winCombo");
  // The item order is the iwin code, since compute passes currentIndex straight on: index 2
  // selects Hanning. Moving an item would change the taper behind its name.
  winCombo->addItems({QStringLiteral("Rectangle"), QStringLiteral("Welch"), QStringLiteral("Hanning"),
                      QStringLiteral("Triangle"), QStringLiteral("Blackman-Harris")});
  side->addRow(QStringLiteral("Window:"), winCombo);
  ofacSpinBox = named(new QSpinBox(Layout1), "ofacSpinBox");
  ofacSpinBox->setRange(1, 64);
  // With the starting value of 2 here and for the segments, runsshown() is false: the runs test
  // needs both at 1, the rectangle window and Monte Carlo.
  ofacSpinBox->setValue(2);
  side->addRow(QStringLiteral("Oversample:"), ofacSpinBox);
  segSpinBox = named(new QSpinBox(Layout1), "segSpinBox");
  segSpinBox->setRange(1, 10);
  segSpinBox->setValue(2);
  side->addRow(QStringLiteral("Segments:"), segSpinBox);
  monteCheck = named(new QCheckBox(QStringLiteral("Monte Carlo"), Layout1), "monteCheck");
  side->addRow(monteCheck);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);

  Expander1 = named(new QToolButton(Layout1), "Expander1");
  Expander1->setText(QStringLiteral("Significance lines"));
  Expander1->setCheckable(true);
  Expander1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Expander1->setArrowType(Qt::RightArrow);
  side->addRow(Expander1);
  auto* lines = new QWidget(Layout1);
  auto* linesLayout = new QVBoxLayout(lines);
  linesLayout->setContentsMargins(12, 0, 0, 0);
  auto check = [&](const char* caption, const char* name) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), lines), name);
    linesLayout->addWidget(c);
    connect(c, &QCheckBox::toggled, this, [this] {
      // Only complete results are drawn: none before the first, and not while a run rebuilds them.
      if (havecomputed && !processing()) columnsplot();
    });
    return c;
  };
  AR1Check = check("Theoretical AR(1)", "AR1Check");
  chi80Check = check("80% level chi2", "chi80Check");
  chi90Check = check("90% level chi2", "chi90Check");
  chi95Check = check("95% level chi2", "chi95Check");
  chi99Check = check("99% level chi2", "chi99Check");
  chicritCheck = check("Critical level chi2", "chicritCheck");
  mc80Check = check("80% Monte Carlo", "mc80Check");
  mc90Check = check("90% Monte Carlo", "mc90Check");
  mc95Check = check("95% Monte Carlo", "mc95Check");
  mc99Check = check("99% Monte Carlo", "mc99Check");
  side->addRow(lines);
  lines->hide();
  connect(Expander1, &QToolButton::toggled, this, [this, lines](bool open) {
    lines->setVisible(open);
    Expander1->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  });

  // Adds a captioned row whose value reads "-" until showresults fills it. captionLabel, when
  // given, receives the caption so that showresults can grey it out.
  auto value = [&](const char* caption, const char* name, QLabel** captionLabel = nullptr) {
    auto* l = named(new QLabel(QStringLiteral("-"), Layout1), name);
    auto* c = new QLabel(QString::fromLatin1(caption), Layout1);
    side->addRow(c, l);
    if (captionLabel) *captionLabel = c;
    return l;
  };
  tauLabel = value("tau:", "tauLabel");
  bwLabel = value("Bandwidth:", "bwLabel");
  alLabel = value("False-alarm:", "alLabel");
  redtestCaption = named(new QLabel(QStringLiteral("Red-noise test:"), Layout1), "redtestCaption");
  side->addRow(redtestCaption);
  runsLabel = value("Runs:", "runsLabel", &runsCaption);
  runsintLabel = value("5% interval:", "runsintLabel", &runsintCaption);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/redfit.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  connect(computeButton, &QPushButton::clicked, this, &TredfitForm::computeButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(680, 500);
}

void TredfitForm::execute()
{
  if (processing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  redfit::Series s = redfit::readseries(*fresh);
  if (!s.error.isEmpty()) {
    // The series already loaded stays: a refused selection replaces nothing.
    dialogs().error(s.error);
    freecolumns(fresh);
    return;
  }
  data = std::move(s);
  holdcolumns(fresh);
  show();
}

void TredfitForm::computeButtonClick()
{
  if (!processing()) compute();
}

void TredfitForm::compute()
{
  // np is 0 until execute has accepted a series, so pressing Compute with nothing loaded ends
  // here.
  if (computing() || data.np < 2) return;
  redfit::Options o;
  o.ofac = ofacSpinBox->value();
  o.n50 = segSpinBox->value();
  o.iwin = winCombo->currentIndex();
  o.mctest = monteCheck->isChecked();
  const QString refusal = redfit::checkoptions(data, o);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    return;
  }
  // The task reads this copy, not the window's data, and the shared pointer keeps it alive for the
  // task even if the window is destroyed.
  auto series = std::make_shared<const redfit::Series>(data);
  QPointer<TredfitForm> self(this);
  runtask([self, series, o](TaskContext& context) -> TaskRunner::Publisher {
    // The estimator keeps tables of the run: each run has its own.
    redfit::Estimator est;
    auto out = std::make_shared<redfit::Result>();
    bool tauknown = false, ok = false;
    // Memory can run out here: by default the sine and cosine tables may each hold up to 16 << 20
    // doubles, 128 MiB apiece at 8 bytes. The exception is caught inside the task and becomes a
    // refusal message, with res left as it was.
    try {
      ok = est.compute(*series, o, *out, {}, tauknown, context.keepgoing());
    } catch (const std::bad_alloc&) {
      return context.refuse(QStringLiteral("Not enough memory for this computation"));
    }
    // Has to precede the test of ok: a stop also makes compute return false, perhaps before tau is
    // known, and would then be reported as an error in the tau fit.
    if (context.cancelled()) return {};
    // A fit that fails has said why; the results shown stay, and so does their tau.
    if (!ok) return tauknown ? TaskRunner::Publisher{} : context.refuse(QStringLiteral("Error in GETTAU"));
    return [self, out] {
      if (!self) return;
      self->res = std::move(*out);
      // Set before showresults, because columnsplot and fillgrid do nothing while it is false.
      self->havecomputed = true;
      self->showresults();
    };
  });
}

void TredfitForm::showresults()
{
  tauLabel->setText(general(res.tau, 5));
  const bool runsshown = res.runsshown();
  // When the run does not qualify, the captions stay in place, greyed, while the values are
  // hidden, so numbers from an earlier run do not remain in view.
  for (QLabel* l : {redtestCaption, runsCaption, runsintCaption}) l->setEnabled(runsshown);
  runsLabel->setVisible(runsshown);
  runsintLabel->setVisible(runsshown);
  if (runsshown) {
    runsLabel->setText(QString::number(res.runs));
    runsintLabel->setText(QStringLiteral("%1-%2").arg(res.runslo).arg(res.runshi));
  }
  // The Monte Carlo levels belong to runs that asked for them; after other runs the boxes are
  // cleared and locked. Clearing a box fires its toggled handler, which may redraw at once, but
  // res is already the new result by then. A later Monte Carlo run unlocks the boxes without
  // ticking them again.
  for (QCheckBox* c : {mc80Check, mc90Check, mc95Check, mc99Check}) {
    if (!res.mctest) c->setChecked(false);
    c->setEnabled(res.mctest);
  }
  bwLabel->setText(general(res.bandwidth, 4));
  alLabel->setText(general(res.falsealarm, 4));
  columnsplot();
  fillgrid();
}

void TredfitForm::columnsplot()
{
  if (!havecomputed) return;
  // The position picks the curve: 0 the theoretical AR(1), 1 to 4 the chi-square levels, 5 the
  // critical level, 6 to 9 the Monte Carlo levels. The parameter type checks only the length, so
  // two swapped entries would compile and draw the wrong line.
  const bool show[10] = {AR1Check->isChecked(),   chi80Check->isChecked(), chi90Check->isChecked(),
                         chi95Check->isChecked(), chi99Check->isChecked(), chicritCheck->isChecked(),
                         mc80Check->isChecked(),  mc90Check->isChecked(),  mc95Check->isChecked(),
                         mc99Check->isChecked()};
  redfit::columnsplot(PaintBox1->graph(), res, show);
  PaintBox1->redraw();
}

void TredfitForm::fillgrid()
{
  if (havecomputed) redfit::fillgrid(Grid1->grid(), res);
}
