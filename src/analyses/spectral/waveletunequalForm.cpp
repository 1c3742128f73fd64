/*
 * Runs the wavelet Z transform of unevenly spaced data as a background task and shows it as an
 * image and a table. Execute reads and checks two columns, and start hands them to a task that
 * computes, draws and fills the table before its publisher updates the window. The cone check box
 * only redraws from the stored result and times.
 */
#include "analyses/spectral/waveletunequalForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TwaveletUnequalForm::TwaveletUnequalForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Wavelets for unequally spaced data"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  coiCheck = named(new QCheckBox(QStringLiteral("Cone of influence"), Layout1), "coiCheck");
  coiCheck->setChecked(true);
  side->addWidget(coiCheck);
  singularLabel = named(new QLabel(Layout1), "singularLabel");
  singularLabel->setWordWrap(true);
  // Stays hidden until a published result contains fits without a solution.
  singularLabel->hide();
  side->addWidget(singularLabel);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/wavelet_unequal.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  connect(coiCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 444);
}

void TwaveletUnequalForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD t, x;
  const QString error = wwzwin::readseries(*fresh, t, x);
  if (!error.isEmpty()) {
    dialogs().error(error);
    // Refused columns are released here; accepted ones are passed to holdcolumns below, so each
    // path disposes of them once.
    freecolumns(fresh);
    return;
  }
  // The first selected column holds the times, and its name becomes the label of the time axis.
  const QString name = fresh->columnlist[0]->name;
  holdcolumns(fresh);
  show();
  start(std::make_shared<const TarrayD>(std::move(t)), std::make_shared<const TarrayD>(std::move(x)), name);
}

// Repeats the transform on the stored series. A window that has none yet passes empty arrays,
// which start turns away by its length test.
void TwaveletUnequalForm::compute()
{
  if (!computing()) start(std::make_shared<const TarrayD>(dt), std::make_shared<const TarrayD>(dx), timename);
}

void TwaveletUnequalForm::start(std::shared_ptr<const TarrayD> t, std::shared_ptr<const TarrayD> x, const QString& name)
{
  // readseries refuses short input with a message; this test silently covers calls that bypass it.
  if (computing() || highindex(*t) < 32) return;
  QPointer<TwaveletUnequalForm> self(this);
  const PreparedGraph plot = PaintBox1->prepare();
  const bool coi = coiCheck->isChecked();
  auto grid = std::make_shared<CellGrid>();
  runtask([self, t, x, name, plot, coi, grid](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<wwzwin::Result>();
    // The answer of step goes back to wwt as its signal to go on or stop.
    if (!wwzwin::wwt(*t, *x, *out, [&](int percent) { return context.step(percent, 100); }))
      return {};
    out->timename = name;
    // The image and the table of hundreds of thousands of cells take a moment each: asked between.
    const auto going = [&context](double) { return !context.cancelled(); };
    // Cancellation is asked once more after the table is filled, so a stop during the last stretch
    // publishes nothing.
    if (!wwzwin::columnsplot(plot.graph(), *out, *t, coi, going) || !plot.draw() ||
        !wwzwin::fillgrid(*grid, *out, going) || context.cancelled())
      return {};
    return [self, t, x, name, out, plot, grid] {
      if (!self) return;
      // The series goes with its results: the cone of influence is drawn on its times.
      self->dt = *t;
      self->dx = *x;
      self->timename = name;
      // Moves the result out of the shared object, so the count of empty fits is read from res
      // afterwards.
      self->res = std::move(*out);
      self->computed = true;
      const int bad = self->res.singular;
      self->singularLabel->setText(QStringLiteral("%1 fits without a solution (left empty)").arg(bad));
      self->singularLabel->setVisible(bad > 0);
      self->PaintBox1->take(plot);
      self->Grid1->take(*grid);
    };
  });
}

// Needs dt as well as res, because the image and its time axis run from the first stored time to
// the last.
void TwaveletUnequalForm::columnsplot()
{
  if (!computed) return;
  wwzwin::columnsplot(PaintBox1->graph(), res, dt, coiCheck->isChecked());
  PaintBox1->redraw();
}

// Refills the widget's own grid from the stored result, without a new transform.
void TwaveletUnequalForm::fillgrid()
{
  if (computed) wwzwin::fillgrid(Grid1->grid(), res);
}
