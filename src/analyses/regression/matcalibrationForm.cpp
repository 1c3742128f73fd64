/*
 * Assembles the widgets that the calibration windows have in common and draws their
 * observed-against-estimated plot. A derived window calls plotside before addplotpage, which needs
 * the panel it returns. Drawing relies on both: overlays reads the check boxes, while observed and
 * settitles write to the graph of PaintBox1.
 */
#include "analyses/regression/matcalibrationForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/regression/matcalibration.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

CalibrationForm::CalibrationForm(QWidget* owner, const QString& caption) : AnalysisForm(owner)
{
  setWindowTitle(caption);
  // Kept as a member because addgridpages later puts the button row into this same layout, below
  // the tabs.
  outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
}

QVBoxLayout* CalibrationForm::plotside()
{
  auto* side = new QVBoxLayout;
  labelsCheck = named(new QCheckBox(QStringLiteral("Row labels")), "labelsCheck");
  ellipseCheck = named(new QCheckBox(QStringLiteral("95% ellipses")), "ellipseCheck");
  convexCheck = named(new QCheckBox(QStringLiteral("Convex hulls")), "convexCheck");
  for (QCheckBox* c : {labelsCheck, ellipseCheck, convexCheck}) {
    side->addWidget(c);
    // replot is virtual, so a toggle runs the derived window's own drawing.
    connect(c, &QCheckBox::toggled, this, [this] { replot(); });
  }
  return side;
}

void CalibrationForm::addplotpage(QVBoxLayout* side)
{
  // The stretch takes the spare height below the controls added so far; a control added to the
  // panel afterwards would end up beneath it.
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(469, 416), side);
  PaintBox1->graph()->axes = true;
  PaintBox1->graph()->ylabeltext = QStringLiteral("Reconstructed");
}

void CalibrationForm::addgridpages()
{
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Reconstructions"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Cross validation"));
  PageControl1->setCurrentIndex(0);
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
}

ordination::ScatterOverlays CalibrationForm::overlays() const
{
  ordination::ScatterOverlays o;
  o.labels = labelsCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  return o;
}

// Dereferences arr, so a record must be held when this is called.
void CalibrationForm::observed(const TarrayD& obs, const TarrayD& est, int n, QLabel* r2Label)
{
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  double r2 = 0;
  QString error;
  if (!calibration::observedplot(grc, obs, est, n, *arr, overlays(), r2, error)) {
    dialogs().error(error);
    return;
  }
  r2Label->setText(QString::fromStdString(formatresult(r2, 4, decimalseparator())));
  PaintBox1->redraw();
}

// Column names count from 0 with the environmental variable first, so value(0) is its name and
// value(k) that of taxon k.
void CalibrationForm::settitles() { PaintBox1->graph()->xlabeltext = arr->colnames.value(0); }
