/*
 * Runs a window that computes several spectra of one series and shows them as curves and as a
 * table. execute() starts a run that reads the series from the sheet, while compute() repeats the
 * run on the stored series after a change of tapers; both go through start(). Its task publishes
 * vec, res and computed together and then calls columnsplot() and filltable(). The check boxes
 * only choose which curves of res are drawn, so they redraw without a new run.
 */
#include "analyses/spectral/multitaperForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QProgressBar>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/datasheet.h"
#include "workbench/selection.h"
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
  // The state is set here, before the toggled signals are connected further down, so building the
  // window starts neither a plot nor a run.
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
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/multitaper.htm"));
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  // A spectrum and the F values or degrees of freedom have different units: one kind at a time.
  const auto exclusive = [this](QCheckBox* box, std::vector<QCheckBox*> others) {
    // Unchecking the others sends their own toggled signals; switching makes those return early,
    // so one click redraws once. The list is captured by value because the connection outlives the
    // constructor. Boxes of the same kind are left alone and can be on together.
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
      // Changing the choice toggles two buttons, one off and one on; only the one switched on
      // starts a run.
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
  if (computing() || !mainForm) return;
  // Half a million values take seconds to read: the column is read in the task, from a copy of
  // the sheet. A refused selection shows its message and leaves the window as it was (one opened
  // by it goes again).
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const SheetSelection selection = mainForm->selection();
  // Noted before show(), which would make the window visible and hide whether this command opened
  // it.
  const bool opening = !isVisible();
  // Runs inside the task, so it works on the captured sheet and selection only. A series that
  // prepare() rejects is refused with its message.
  const Reader read = [sheet, selection](TaskContext& context, TarrayD& series) {
    std::vector<double> values;
    if (!readonecolumn(*sheet, selection, values) || !context.step(0, 1)) return false;
    QString error;
    if (multitaperwin::prepare(values, series, error)) return true;
    context.refuse(error);
    return false;
  };
  // The window is shown only if the run could be started.
  if (!start(nullptr, read)) return;
  if (opening)
    hidewhenrefused([this] { return computed; });
  show();
}

// Returns false without a run while another is computing or before a first series has been stored.
// The task gets its own copy of vec.
bool TmultitaperForm::compute()
{
  return !computing() && highindex(vec) > 0 && start(std::make_shared<const TarrayD>(vec));
}

// The caller gives either a series or a reader with a null series. A given series can be checked
// for length before the run; one that is read is checked in the task.
bool TmultitaperForm::start(std::shared_ptr<const TarrayD> series, Reader read)
{
  if (computing()) return false;
  // The number of tapers is fixed here, so the task does not look at the radio buttons.
  const int k = tapers();
  const QString tooshort = QStringLiteral("At least %1 values must be given for %1 tapers").arg(k);
  // Too short a series is refused before the run.
  if (series && highindex(*series) < k) {
    dialogs().error(tooshort);
    restoresettings();
    return false;
  }
  QPointer<TmultitaperForm> self(this);
  return runtask([self, series, read, k, tooshort](TaskContext& context) -> TaskRunner::Publisher {
    std::shared_ptr<const TarrayD> values = series;
    if (read) {
      auto fresh = std::make_shared<TarrayD>();
      if (!read(context, *fresh) || context.cancelled()) return {};
      if (highindex(*fresh) < k) return context.refuse(tooshort);
      // From here on both ways are alike: values holds the series, and the publisher stores it in
      // vec for later calls of compute().
      values = fresh;
    }
    auto out = std::make_shared<multitaperwin::Result>();
    QString error;
    const bool computed = multitaperwin::compute(*values, k, *out, error, context.keepgoing());
    // Cancelling is tested first, because multitaperwin::compute() also returns false when
    // stopped, and then leaves no error text to show.
    if (context.cancelled()) return {};
    if (!computed) return context.refuse(error);
    // Results reach the members only here, so a refused or cancelled run leaves the former
    // spectrum, table and series in place. Nothing is done if the window is gone.
    return [self, values, out] {
      if (!self) return;
      self->vec = *values;
      self->res = std::move(*out);
      // Must be set before the two calls below, which do nothing while it is false.
      self->computed = true;
      self->columnsplot();
      self->filltable();
    };
  });
}

void TmultitaperForm::columnsplot()
{
  // The boxes can be clicked before any series was read; there is nothing to draw then.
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
  // The table takes all the columns of res whatever the boxes say, so it is filled once for each
  // run and not from columnsplot().
  if (computed) multitaperwin::filltable(Grid1->grid(), res);
}
