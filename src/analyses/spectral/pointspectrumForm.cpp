/*
 * Reads event times from the selected column, runs the spectrum with its simulated level in a
 * background task and shows the outcome as a graph and a table. The times pass from execute
 * through start to the task, whose publisher sets vec, res and computed together before redrawing.
 * Changing the gamma shape or the wrapping correction starts a new run on vec; the significance
 * and phase boxes only redraw res.
 */
#include "analyses/spectral/pointspectrumForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TpointspectrumForm::TpointspectrumForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Point events spectrum"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "TabControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  auto* box = new QGroupBox(QStringLiteral("Gamma shape"), Layout1);
  auto* boxl = new QVBoxLayout(box);
  gamma1Radio = named(new QRadioButton(QStringLiteral("k=1 (exponential)"), box), "gamma1Radio");
  gamma2Radio = named(new QRadioButton(QStringLiteral("k=2"), box), "gamma2Radio");
  gamma3Radio = named(new QRadioButton(QStringLiteral("k=3"), box), "gamma3Radio");
  gamma1Radio->setChecked(true);
  for (auto* r : {gamma1Radio, gamma2Radio, gamma3Radio}) boxl->addWidget(r);
  side->addWidget(box);
  auto check = [&](const char* caption, const char* name, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), Layout1), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  wrapCheck = check("Wrapping correction", "wrapCheck", true);
  sigCheck = check("95% significance", "sigCheck", true);
  phaseCheck = check("Phases", "phaseCheck", false);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/pointspectrum.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);

  // A change of shape toggles two buttons, the one going off and the one going on; acting on the
  // latter alone starts one run. The connections follow the initial setChecked calls, so building
  // the window starts none.
  for (auto* r : {gamma1Radio, gamma2Radio, gamma3Radio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  connect(wrapCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(sigCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(phaseCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TpointspectrumForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD times;
  // On a refusal the new columns are freed and the earlier ones stay held; only an accepted
  // selection passes to holdcolumns.
  const QString error = pointspectrum::readtimes(*fresh, times);
  if (!error.isEmpty()) {
    dialogs().error(error);
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  show();
  start(std::make_shared<const TarrayD>(std::move(times)));
}

// Repeats the run on the times last published, not on the present selection. Before the first
// publication vec is empty and the size test in start turns it back.
void TpointspectrumForm::compute()
{
  if (!computing()) start(std::make_shared<const TarrayD>(vec));
}

void TpointspectrumForm::start(std::shared_ptr<const TarrayD> times)
{
  if (computing() || highindex(*times) < 4) return;
  // The task works on copies; the window's fields change only when the results are published.
  pointspectrum::Options o;
  o.shape = gamma3Radio->isChecked() ? 3 : gamma2Radio->isChecked() ? 2 : 1;
  o.wrap = wrapCheck->isChecked();
  QPointer<TpointspectrumForm> self(this);
  runtask([self, times, o](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<pointspectrum::Result>();
    // mont counts finished simulations, so 250 reports a quarter of the 1000. compute2 calls this
    // from its simulation threads, one at a time, and gives up on a false answer.
    const bool done = pointspectrum::compute2(*times, o, *out, [&](int mont) {
      return context.step(mont, pointspectrum::monteN);
    });
    if (!done) return {};
    return [self, times, out] {
      if (!self) return;
      // vec changes only together with res, so after a stopped run the old times still match the
      // old curves.
      self->vec = *times;
      self->res = std::move(*out);
      self->computed = true;
      self->columnsplot();
      self->filltable();
    };
  });
}

void TpointspectrumForm::columnsplot()
{
  if (!computed) return;
  pointspectrum::Curves c;
  // With phases on, the phase curve replaces both R and its level, so sig then has no effect.
  c.sig = sigCheck->isChecked();
  c.phases = phaseCheck->isChecked();
  pointspectrum::columnsplot(PaintBox1->graph(), res, c);
  PaintBox1->redraw();
}

void TpointspectrumForm::filltable()
{
  if (computed) pointspectrum::filltable(Grid1->grid(), res);
}
