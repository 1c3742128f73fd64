/*
 * Builds the smoothing window and carries a two-column selection through a task into a plot and a
 * grid. execute() reads a new selection and compute() reuses the current pairs. Both hand a shared
 * copy of the pairs to start(), whose task works on that copy and returns a closure that stores
 * the result in the form. The drawing methods read only the stored members, so a stopped task
 * leaves the previous data and fit in place.
 */
#include "analyses/curvefit/loessForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TloessForm::TloessForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("LOESS smoothing"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  smoothEdit = named(new QLineEdit(Layout1), "smoothEdit");
  form->addRow(QStringLiteral("Smoothing factor:"), smoothEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  bootCheck = named(new QCheckBox(QStringLiteral("Bootstrap"), Layout1), "bootCheck");
  pointsCheck = named(new QCheckBox(QStringLiteral("Data points"), Layout1), "pointsCheck");
  // Ticked before the connections below exist, so building the window triggers no drawing.
  pointsCheck->setChecked(true);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  for (QWidget* w : {static_cast<QWidget*>(computeButton), static_cast<QWidget*>(bootCheck),
                     static_cast<QWidget*>(pointsCheck), static_cast<QWidget*>(labelsCheck),
                     static_cast<QWidget*>(flipCheck), static_cast<QWidget*>(graphsetButton)})
    side->addWidget(w);
  side->addStretch(1);
  auto* busyrow = new QHBoxLayout;
  side->addLayout(busyrow);
  ProgressBar1 = addbusyindicator(busyrow, QStringLiteral("ProgressBar1"));
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  // The band is part of the computed fit, so both ticking and unticking run the smooth again. The
  // three boxes below change only the drawing and reuse the stored fit.
  connect(bootCheck, &QCheckBox::toggled, this, [this] { compute(); });
  for (QCheckBox* c : {pointsCheck, labelsCheck, flipCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 480);
}

void TloessForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Shared ownership keeps the pairs alive for the task and its closure, while the member data
  // stays untouched until the result is stored.
  auto p = std::make_shared<loess::Pairs>();
  if (!loess::readpairs(*fresh, *p)) {
    freearray(fresh);
    return;
  }
  show();
  // Reached only once the pairs are readable; on the refusal above the array is freed here instead
  // of being held.
  holdarray(fresh);
  // A new selection starts from the default smoothing.
  start(p, 0.2);
}

void TloessForm::compute()
{
  if (computing() || !arr || data.nomiss < 1) return;
  // A text that is no number keeps the factor shown.
  double f = smoothfact;
  bool ok = false;
  // Read with the default locale, the same one that writes the text back after a run. With 0.2 in
  // use, typing "abc" computes with 0.2 again and the field then shows 0.2.
  const double typed = QLocale().toDouble(smoothEdit->text().trimmed(), &ok);
  if (ok && std::isfinite(typed)) f = typed;
  start(std::make_shared<loess::Pairs>(data), f);
}

void TloessForm::start(std::shared_ptr<const loess::Pairs> p, double f)
{
  // The box is read before the task starts and captured by value, so the work itself touches no
  // widget.
  const bool boot = bootCheck->isChecked();
  // Turns null when the window is destroyed, which the closure checks before it writes to any
  // member.
  QPointer<TloessForm> self(this);
  runtask([self, p, f, boot](TaskContext& context) -> TaskRunner::Publisher {
    // The smooth is a tenth of the work with the bootstrap, all of it without.
    const double share = boot ? 0.1 : 1.0;
    if (!context.step(0, 1)) return {};
    auto s = std::make_shared<loess::Smooth>(loess::smooth(*p, f, [&context, share](double done) {
      return context.step(share * done, 1);
    }));
    if (s->stopped) return {};
    // Progress continues where the smooth ended: with the bootstrap, a half-done smooth reports
    // 0.1 * 0.5 = 0.05 and a half-done bootstrap 0.1 + 0.9 * 0.5 = 0.55.
    if (boot && !loess::bootstrap(*p, f, *s, [&context, share](double done) {
          return context.step(share + (1 - share) * done, 1);
        }))
      return {};
    return [self, p, f, s] {
      if (!self) return;
      self->data = *p;
      self->smoothfact = f;
      // Fifteen significant digits show 0.2 as 0.2, without the tail of its binary value.
      self->smoothEdit->setText(QLocale().toString(f, 'g', 15));
      self->fit = std::move(*s);
      // Must be set before the two calls below, which return at once without it.
      self->valid = true;
      self->columnsplot();
      self->fillgrid();
    };
  });
}

void TloessForm::columnsplot()
{
  if (!valid || !arr) return;
  loess::plot(PaintBox1->graph(), *arr, data, fit, pointsCheck->isChecked(), labelsCheck->isChecked(),
              flipCheck->isChecked());
  PaintBox1->redraw();
}

void TloessForm::fillgrid()
{
  if (!valid || !arr) return;
  loess::fillgrid(Grid1->grid(), *arr, data, fit);
}
