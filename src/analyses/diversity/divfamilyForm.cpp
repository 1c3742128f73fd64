/*
 * Shows diversity profiles of a selection as curves and a table. A new selection is computed at
 * once, or in a task if limits are wanted; ticking the box later starts a task that adds limits to
 * the profiles already shown. The task's publisher replaces res, then refreshes the table and the
 * plot.
 */
#include "analyses/diversity/divfamilyForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "numerics/descriptive.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TdivfamilyForm::TdivfamilyForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Diversity profiles"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  bootCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "bootCheck");
  side->addWidget(bootCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* numbers = named(new QWidget(TabControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  Grid1->setDefaultColumnWidth(80);
  ncol->addWidget(Grid1, 1);
  TabControl1->addTab(numbers, QStringLiteral("Numbers"));
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  // The limits are drawn in the background, with progress and Cancel.
  ProgressBar1 = addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  connect(bootCheck, &QCheckBox::toggled, this, &TdivfamilyForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 430);
}

void TdivfamilyForm::execute()
{
  // start does nothing while a task runs, so a new selection is not read then either.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Frees the selection, so it may be used only before holdarray hands fresh over to the form.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numrows < 2) return refuse(QStringLiteral("At least two rows must be selected"));
  // Has to come before check and the computation, neither of which tests for missing values.
  fillmissingmeans(fresh->arr);
  const QString refusal = divfamily::check(fresh->arr, fresh->numrows, fresh->numcolumns);
  if (!refusal.isEmpty()) return refuse(refusal);
  show();
  holdarray(fresh);
  // The profiles take a moment; with "95% confidence" ticked they come with their limits from a
  // task.
  if (bootCheck->isChecked()) {
    start(false);
    return;
  }
  res = divfamily::compute(arr->arr, arr->numrows, arr->numcolumns);
  computed = true;
  columnsplot();
  fillgrid();
}

void TdivfamilyForm::columnsplot()
{
  if (!computed) return;
  const bool limits = bootCheck->isChecked();
  // Starts the task, then goes on to draw the curves without limits. The publisher calls
  // columnsplot again with haveboot set, so this does not start a second run.
  if (limits && !res.haveboot) start(true);
  divfamily::columnsplot(PaintBox1->graph(), res, arr->colnames.mid(0, arr->numcolumns), limits && res.haveboot);
  PaintBox1->redraw();
}

void TdivfamilyForm::start(bool shownprofiles)
{
  // Ticking the box repeatedly during a run starts nothing more.
  if (computing()) return;
  // The limits of many samples take a while: in the background, on a copy of the selection, with
  // the profiles shown (or those of the new selection) beside them.
  auto data = std::make_shared<const TarrayDD>(arr->arr);
  const int taxa = arr->numrows, samples = arr->numcolumns;
  std::shared_ptr<const divfamily::Profiles> base;
  // A null base tells the task to compute the profiles itself, since res does not yet belong to
  // the new selection.
  if (shownprofiles) base = std::make_shared<const divfamily::Profiles>(res);
  QPointer<TdivfamilyForm> self(this);
  runtask([self, data, taxa, samples, base](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    // Works on a copy even when the profiles are given, so res stays as it is until the publisher
    // runs.
    auto fresh = std::make_shared<divfamily::Profiles>(base ? *base : divfamily::compute(*data, taxa, samples));
    if (!divfamily::bootstrap(*data, taxa, samples, *fresh, [&context](int percent) { context.step(percent, 100); },
                              [&context] { return context.cancelled(); }))
      return {};
    return [self, fresh] {
      if (!self) return;
      self->res = std::move(*fresh);
      // Set before the two calls below, which both return while it is false.
      self->computed = true;
      self->fillgrid();
      self->columnsplot();
    };
  });
}

void TdivfamilyForm::fillgrid()
{
  if (!computed) return;
  divfamily::fillgrid(Grid1->grid(), res, arr->colnames.mid(0, arr->numcolumns));
}
