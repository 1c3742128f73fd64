#include "analyses/diversity/divfamilyForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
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
  // The limits are drawn in the background, with the kit's Cancel beside their progress; the box
  // says whether limits are drawn, so it waits meanwhile and goes back when they do not come.
  ProgressBar1 = addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  connect(taskrunner(), &TaskRunner::started, bootCheck, [this] { bootCheck->setEnabled(false); });
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    bootCheck->setEnabled(true);
    if (bootCheck->isChecked() && !res.haveboot) {
      const QSignalBlocker block(bootCheck);
      bootCheck->setChecked(false);
    }
  });
  connect(bootCheck, &QCheckBox::toggled, this, &TdivfamilyForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 430);
}

void TdivfamilyForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numrows < 2) return refuse(QStringLiteral("At least two rows must be selected"));
  fillmissingmeans(fresh->arr);
  const QString refusal = divfamily::check(fresh->arr, fresh->numrows, fresh->numcolumns);
  if (!refusal.isEmpty()) return refuse(refusal);
  holdarray(fresh);
  res = divfamily::compute(arr->arr, arr->numrows, arr->numcolumns);
  computed = true;
  columnsplot();
  fillgrid();
  show();
}

void TdivfamilyForm::columnsplot()
{
  if (!computed) return;
  const bool limits = bootCheck->isChecked();
  if (limits && !res.haveboot) startbootstrap();
  divfamily::columnsplot(PaintBox1->graph(), res, arr->colnames.mid(0, arr->numcolumns), limits && res.haveboot);
  PaintBox1->redraw();
}

void TdivfamilyForm::startbootstrap()
{
  if (taskrunner()->busy()) return;
  // The limits of many samples take a while: in the background, on a copy of the selection, with
  // progress and Cancel; the profiles stay on show meanwhile.
  auto data = std::make_shared<TarrayDD>(arr->arr);
  const int taxa = arr->numrows, samples = arr->numcolumns;
  QPointer<TdivfamilyForm> self(this);
  runtask([self, data, taxa, samples](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<divfamily::Profiles>();
    if (!divfamily::bootstrap(*data, taxa, samples, *fresh, [&context](int percent) { context.progress(percent); },
                              [&context] { return context.cancelled(); }))
      return nullptr;
    return [self, fresh] {
      if (!self) return;
      self->res.lo = std::move(fresh->lo);
      self->res.hi = std::move(fresh->hi);
      self->res.haveboot = true;
      self->fillgrid();
      self->columnsplot();
    };
  });
}

void TdivfamilyForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}

void TdivfamilyForm::fillgrid()
{
  if (!computed) return;
  divfamily::fillgrid(Grid1->grid(), res, arr->colnames.mid(0, arr->numcolumns));
}
