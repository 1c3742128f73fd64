/*
 * Builds the smoothing spline window and moves a selection of columns from the sheet through
 * fitting to a plot and two grids. A fit at the typed factor runs directly, while the search for
 * the best factor and the bootstrap run as tasks on copies of the data and hand back a publisher
 * that updates the window. A successful fit reaches the screen through showfit. Plot and grids are
 * drawn from the same held state: the columns, the data read from them, the last fit and, while
 * hasboot is set, the bootstrap limits.
 */
#include "analyses/curvefit/deboorForm.h"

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
#include "workbench/dialogs.h"

TdeboorForm::TdeboorForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Smoothing spline"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  smoothEdit = named(new QLineEdit(QStringLiteral("1"), Layout1), "smoothEdit");
  form->addRow(QStringLiteral("Smooth:"), smoothEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  monotoneCheck = named(new QCheckBox(QStringLiteral("Monotone optimizatn"), Layout1), "monotoneCheck");
  crossvalButton = named(new QPushButton(QStringLiteral("Optimize smoothing"), Layout1), "crossvalButton");
  bootstrapButton = named(new QPushButton(QStringLiteral("Bootstrap"), Layout1), "bootstrapButton");
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  pointsCheck = named(new QCheckBox(QStringLiteral("Data points"), Layout1), "pointsCheck");
  pointsCheck->setChecked(true);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  errorbarCheck = named(new QCheckBox(QStringLiteral("Data error bars"), Layout1), "errorbarCheck");
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  // The band needs bootstrap limits, so the box stays disabled until a bootstrap of the current
  // selection has succeeded.
  confCheck->setEnabled(false);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  for (QWidget* w : std::initializer_list<QWidget*>{computeButton, monotoneCheck, crossvalButton, bootstrapButton,
                                                    labelsCheck, pointsCheck, flipCheck, errorbarCheck, confCheck,
                                                    graphsetButton})
    side->addWidget(w);
  side->addStretch(1);
  auto* busyrow = new QHBoxLayout;
  side->addLayout(busyrow);
  ProgressBar1 = addbusyindicator(busyrow, QStringLiteral("ProgressBar1"));
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{closeButton, bootstrapButton, computeButton,
                                                                    crossvalButton})
    addstartbutton(b);
  // Leaving out a point needs two others.
  connect(taskrunner(), &TaskRunner::finished, this, [this] { crossvalButton->setEnabled(dat.npointsred > 2); });

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  Grid1->setFixedColumnWidths({100});
  PageControl1->addTab(Grid1, QStringLiteral("Given points"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  Grid2->setFixed(1, 0);
  PageControl1->addTab(Grid2, QStringLiteral("Interpolations"));

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(crossvalButton, &QPushButton::clicked, this, [this] { crossvalButtonClick(); });
  connect(bootstrapButton, &QPushButton::clicked, this, [this] { bootstrapButtonClick(); });
  // These boxes change only the drawing, so a toggle redraws the last fit without refitting or
  // refilling the grids.
  for (QCheckBox* c : {labelsCheck, pointsCheck, flipCheck, errorbarCheck, confCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(820, 520);
}

void TdeboorForm::execute()
{
  // Replacing the data during a run would let its publisher put a fit of the old selection beside
  // the new columns.
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  deboor::Data d;
  // Reading into a local keeps the earlier selection and its fit intact when the new columns are
  // refused; they are not yet held by the window then, so they are freed here.
  if (!deboor::readdata(*fresh, d)) {
    freecolumns(fresh);
    return;
  }
  // A new selection starts from the factor 1, without a bootstrap; when that fit stalls, the
  // selection stays for another factor, and nothing of the earlier one is drawn.
  holdcolumns(fresh);
  dat = std::move(d);
  hasboot = false;
  limits = deboor::Boot{};
  // Must come before the error bar box is changed below: unchecking it emits toggled, which calls
  // columnsplot, and that would draw the old fit with the new data if valid were still set.
  valid = false;
  confCheck->setEnabled(false);
  agterbergSF = 1;
  smoothEdit->setText(QStringLiteral("1"));
  if (dat.ncols < 3) errorbarCheck->setChecked(false);
  errorbarCheck->setEnabled(dat.ncols >= 3);
  monotoneCheck->setEnabled(dat.npointsred > 2);
  crossvalButton->setEnabled(dat.npointsred > 2);
  gasdev.reset();
  if (compute()) show();
}

// Fits at once on the calling thread and returns false when busy, without data or when the search
// stalls. The factor and the fit on show change only on success, through showfit.
bool TdeboorForm::compute()
{
  if (computing() || !columns || dat.npoints < 2) return false;
  // A text that is no number keeps the factor shown.
  double factor = agterbergSF;
  bool ok = false;
  const double typed = QLocale().toDouble(smoothEdit->text().trimmed(), &ok);
  // QLocale also parses texts such as inf and nan as numbers, hence the separate test for a finite
  // value.
  if (ok && std::isfinite(typed)) factor = typed;
  deboor::Fit f;
  if (!deboor::fit(spline, dat, factor, f)) {
    // An unfinished search leaves work values, not a spline: nothing of it is shown.
    dialogs().error(QStringLiteral("The smoothing did not converge"));
    return false;
  }
  showfit(factor, std::move(f));
  return true;
}

// Makes a finished fit the current one. The fit and valid must be set before the two drawing
// calls, which read both and return at once while valid is false.
void TdeboorForm::showfit(double factor, deboor::Fit&& f)
{
  agterbergSF = factor;
  // Fifteen digits hide the rounding of the candidate factors: 0.025 * 3 is shown as 0.075, not
  // 0.07500000000000001. An unreadable entry is also replaced here by the factor really used.
  smoothEdit->setText(QLocale().toString(factor, 'g', 15));
  shown = std::move(f);
  valid = true;
  columnsplot();
  fillgrid();
}

void TdeboorForm::crossvalButtonClick()
{
  if (computing() || !columns) return;
  // Every candidate factor leaves each point out in turn: in a task, with the fit at the factor
  // found.
  auto d = std::make_shared<const deboor::Data>(dat);
  const bool monotonic = monotoneCheck->isChecked();
  // The window may be destroyed before the result arrives; the guarded pointer then turns null and
  // the publisher does nothing.
  QPointer<TdeboorForm> self(this);
  runtask([self, d, monotonic](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    // A separate Deboor for the worker, because fitting and evaluation write its err and ilo
    // members while the window may be redrawing with its own spline.
    Deboor spline;
    const double factor = spline.crossvalidate(d->xred, d->yred, d->dyred, d->npointsred, monotonic, context.keepgoing());
    // A stopped search returns -1, so cancellation has to be ruled out before the factor is used.
    if (context.cancelled()) return {};
    auto f = std::make_shared<deboor::Fit>();
    if (!deboor::fit(spline, *d, factor, *f)) return context.refuse(QStringLiteral("The smoothing did not converge"));
    // The lambda holds a const pointer to a non-const fit, so the contents can be moved out
    // without copying; that leaves the fit usable for one publication only.
    return [self, factor, f] {
      if (self) self->showfit(factor, std::move(*f));
    };
  });
}

void TdeboorForm::bootstrapButtonClick()
{
  if (computing() || !columns) return;
  // A thousand cross-validated refits: in a task, on copies of the data and of the normal
  // deviates' state, which the window takes over with the limits.
  auto d = std::make_shared<const deboor::Data>(dat);
  const bool monotonic = monotoneCheck->isChecked();
  // The factor of the last fit shown, not a text typed since without pressing Compute.
  const double factor = agterbergSF;
  const deboor::Gasdev g = gasdev;
  QPointer<TdeboorForm> self(this);
  runtask([self, d, monotonic, factor, g](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    Deboor spline;
    auto state = std::make_shared<deboor::Gasdev>(g);
    auto b = std::make_shared<deboor::Boot>();
    const bool ok = deboor::bootstrap(spline, *d, monotonic, *state, *b, context.keepgoing());
    // Leaving here drops the worker's copies, so a cancelled bootstrap changes neither the earlier
    // limits nor the state of the deviates.
    if (context.cancelled()) return {};
    auto f = std::make_shared<deboor::Fit>();
    const bool fitted = deboor::fit(spline, *d, factor, *f);
    return [self, ok, b, state, factor, f, fitted] {
      if (!self) return;
      TdeboorForm& w = *self;
      // Taken over even when the bootstrap failed, so the next run continues the sequence instead
      // of repeating the same deviates.
      w.gasdev = *state;
      if (ok) {
        w.limits = std::move(*b);
        w.hasboot = true;
        w.confCheck->setEnabled(true);
      } else {
        // Clearing the flag is enough to retire earlier limits: plot and grids are given a null
        // pointer while it is false.
        w.hasboot = false;
        dialogs().error(QStringLiteral("Bootstrapping failed"));
      }
      // The limits are settled by now, so showfit draws them together with the fit. Without a new
      // fit the earlier one stays current, and the explicit redraw brings plot and grids in line
      // with the changed limits.
      if (fitted) {
        w.showfit(factor, std::move(*f));
      } else {
        dialogs().error(QStringLiteral("The smoothing did not converge"));
        w.columnsplot();
        w.fillgrid();
      }
    };
  });
}

void TdeboorForm::columnsplot()
{
  if (!valid || !columns) return;
  deboor::PlotOptions o;
  o.points = pointsCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.errorbars = errorbarCheck->isChecked();
  o.band = confCheck->isChecked();
  deboor::plot(PaintBox1->graph(), spline, *columns, dat, shown, hasboot ? &limits : nullptr, o);
  PaintBox1->redraw();
}

// Has to be called again whenever the fit or the limits change, since the grids are filled from
// both.
void TdeboorForm::fillgrid()
{
  if (!valid || !columns) return;
  deboor::fillgrids(Grid1->grid(), Grid2->grid(), *columns, dat, shown, hasboot ? &limits : nullptr);
}
