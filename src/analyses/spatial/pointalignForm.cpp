/*
 * Builds the window, reads two columns into a point set and runs the alignment search on it in a
 * background task. A new selection and a press of Compute both end in start, which searches, fills
 * the table and prepares the plot, then returns a publisher that puts all of it into the window.
 * The held points and results are replaced only by that publisher, so they belong together, and a
 * cancelled search leaves them as they were. Compute and columnsplot work on the points of an
 * earlier run.
 */
#include "analyses/spatial/pointalignForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "analyses/spatial/pointpattern.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TpointalignForm::TpointalignForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Point alignments"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(360, 380), side);
  radiusEdit = named(new QLineEdit(Layout1), "radiusEdit");
  side->addRow(QStringLiteral("Radius:"), radiusEdit);
  alphaEdit = named(new QLineEdit(Layout1), "alphaEdit");
  side->addRow(QStringLiteral("Alpha:"), alphaEdit);
  dispersionCheck = named(new QCheckBox(QStringLiteral("Dispersion filter"), Layout1), "dispersionCheck");
  side->addRow(dispersionCheck);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);
  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (pts.NP > 0) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TpointalignForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto p = std::make_shared<pointalign::Points>();
  QString message;
  if (!pointpattern::readpoints(*fresh, p->vec1, p->vec2, p->NP, message)) {
    dialogs().error(message);
    // Ownership has not passed to holdcolumns on this path, so the columns are released here.
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  // Has to precede start: the proposed radius is a tenth of the x extent, so x from 20 to 70 gives
  // 5.
  pointalign::boundingbox(*p);
  show();
  // New points: the radius proposed for them and the usual level.
  start(p, (p->xmax - p->xmin) / 10, 0.1);
}

bool TpointalignForm::compute()
{
  if (computing() || pts.NP < 2) return false;
  double r = 0;
  if (!parsenumber(radiusEdit->text().toStdString(), r)) {
    dialogs().error(QStringLiteral("Invalid value for radius"));
    return false;
  }
  // The test below is written as a negation so that NaN is refused along with values above 1; 1
  // itself passes.
  double a = 0;
  // Above 1 every point would pass, also those without a direction of their own.
  if (!parsenumber(alphaEdit->text().toStdString(), a) || !(a <= 1)) {
    dialogs().error(QStringLiteral("Invalid value for alpha"));
    return false;
  }
  // A copy, because the publisher moves the points out of the set it was given, and pts must stay
  // intact for columnsplot while the search runs.
  return start(std::make_shared<pointalign::Points>(pts), r, a);
}

bool TpointalignForm::start(std::shared_ptr<pointalign::Points> p, double radius, double level)
{
  // Turns null when the window is destroyed, which the publisher checks before it touches a
  // member.
  QPointer<TpointalignForm> self(this);
  const bool dispersion = dispersionCheck->isChecked();
  // The table and the plot of tens of thousands of points are made in the task too.
  const PreparedGraph plot = PaintBox1->prepare();
  auto grid = std::make_shared<CellGrid>();
  return runtask([self, p, radius, level, dispersion, plot, grid](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<pointalign::Result>();
    if (!pointalign::compute(*p, radius, level, dispersion, *r, context.keepgoing())) return {};
    pointalign::filltable(*grid, *p, *r);
    const bool drawn = p->NP >= 2;
    if (drawn) {
      pointalign::plot(plot.graph(), *p, *r);
      plot.draw();
    }
    // The table and the plot are made after the search has stopped asking keepgoing, so a
    // cancellation during them is caught here.
    if (context.cancelled()) return {};
    return [self, p, r, radius, level, plot, grid, drawn] {
      if (!self) return;
      self->pts = std::move(*p);
      self->res = std::move(*r);
      // Compute parses this text again, so 15 digits keep the next radius close to the one used
      // here.
      self->radiusEdit->setText(QString::fromStdString(formatresult(radius, 15)));
      self->alphaEdit->setText(QString::fromStdString(formatresult(level, 15)));
      self->Grid1->take(*grid);
      if (drawn) self->PaintBox1->take(plot);
    };
  });
}

void TpointalignForm::columnsplot()
{
  if (pts.NP < 2) return;
  pointalign::plot(PaintBox1->graph(), pts, res);
  PaintBox1->redraw();
}
