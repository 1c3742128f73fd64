#include "analyses/spectral/multitaperForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <vector>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

TmultitaperForm::TmultitaperForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multitaper spectral analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  auto check = [&](const char* caption, const char* name, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), Layout1), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  multitaperCheck = check("Multitaper spectrum", "multitaperCheck", true);
  simpleCheck = check("Simple periodogram", "simpleCheck", false);
  smoothCheck = check("Smooth periodogram", "smoothCheck", false);
  FvaluesCheck = check("F values", "FvaluesCheck", false);
  dofCheck = check("Degrees of freedom", "dofCheck", false);
  auto* box = new QGroupBox(QStringLiteral("Number of tapers"), Layout1);
  auto* boxl = new QHBoxLayout(box);
  taper3Radio = named(new QRadioButton(QStringLiteral("3"), box), "taper3Radio");
  taper4Radio = named(new QRadioButton(QStringLiteral("4"), box), "taper4Radio");
  taper5Radio = named(new QRadioButton(QStringLiteral("5"), box), "taper5Radio");
  taper5Radio->setChecked(true);
  for (auto* r : {taper3Radio, taper4Radio, taper5Radio}) boxl->addWidget(r);
  side->addWidget(box);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/multitaper.htm"));

  // A spectrum and the F values or degrees of freedom have different units: one kind at a time.
  const auto exclusive = [this](QCheckBox* box, std::vector<QCheckBox*> others) {
    connect(box, &QCheckBox::toggled, this, [this, others](bool on) {
      if (switching) return;
      if (on) {
        switching = true;
        for (auto* o : others) o->setChecked(false);
        switching = false;
      }
      columnsplot();
    });
  };
  for (auto* s : {multitaperCheck, simpleCheck, smoothCheck}) exclusive(s, {FvaluesCheck, dofCheck});
  for (auto* s : {FvaluesCheck, dofCheck}) exclusive(s, {multitaperCheck, simpleCheck, smoothCheck});
  for (auto* r : {taper3Radio, taper4Radio, taper5Radio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

int TmultitaperForm::tapers() const { return taper3Radio->isChecked() ? 3 : taper4Radio->isChecked() ? 4 : 5; }

void TmultitaperForm::execute()
{
  if (computing()) return;
  std::vector<double> values;
  if (!readonecolumn(values)) return;
  TarrayD fresh;
  QString error;
  if (!multitaperwin::prepare(values, fresh, error)) {
    dialogs().error(error);
    return;
  }
  // Checked before the old series is replaced, so a refusal leaves the window as it was.
  multitaperwin::Result out;
  if (!multitaperwin::compute(fresh, tapers(), out, error)) {
    dialogs().error(error);
    return;
  }
  vec = std::move(fresh);
  res = std::move(out);
  computed = true;
  columnsplot();
  filltable();
  show();
}

bool TmultitaperForm::compute()
{
  if (highindex(vec) < 1) return false;
  RunGuard guard(this);
  if (!guard) return false;
  QString error;
  if (!multitaperwin::compute(vec, tapers(), res, error)) {
    dialogs().error(error);
    // The radio shows the taper count of the results still on screen.
    QRadioButton* shown = res.ntapers == 3 ? taper3Radio : res.ntapers == 4 ? taper4Radio : taper5Radio;
    const QSignalBlocker block(shown);
    shown->setChecked(true);
    return false;
  }
  computed = true;
  columnsplot();
  filltable();
  return true;
}

void TmultitaperForm::columnsplot()
{
  if (!computed) return;
  multitaperwin::Curves c;
  c.multitaper = multitaperCheck->isChecked();
  c.simple = simpleCheck->isChecked();
  c.smooth = smoothCheck->isChecked();
  c.F = FvaluesCheck->isChecked();
  c.dof = dofCheck->isChecked();
  multitaperwin::columnsplot(PaintBox1->graph(), res, c);
  PaintBox1->redraw();
}

void TmultitaperForm::filltable()
{
  if (computed) multitaperwin::filltable(Grid1->grid(), res);
}
