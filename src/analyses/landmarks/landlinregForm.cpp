/*
 * Regresses two-coordinate landmarks on one variable and draws the shape predicted for a chosen
 * value as a deformation of the shape at the middle of x. execute holds a checked selection and
 * starts the base window's background task, which ends in published. The deformation is drawn by
 * the landmark PCA plot, with the slopes standing in for a component's loadings. Changing an
 * option or the value redraws from the stored result, and the grid's extent is kept between those
 * drawings.
 */
#include "analyses/landmarks/landlinregForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>


#include "analyses/landmarks/landpca.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"
#include "workbench/workbook.h"

TlandlinregForm::TlandlinregForm(QWidget* owner) : LandLinregBaseForm(owner)
{
  // Deformations.
  auto* side2 = new QVBoxLayout;
  // The boxes get their state before redraw2 is connected below, so building the page triggers no
  // drawing.
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption)), name);
    c->setChecked(on);
    side2->addWidget(c);
    return c;
  };
  vectorCheck = check("vectorCheck", "Vectors", true);
  splineCheck = check("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = check("jacobiCheck", "Expansion factors", false);
  linkCheck = check("linkCheck", "Links", true);
  side2->addWidget(new QLabel(QStringLiteral("Grid lines")));
  gridlinesSpin = named(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side2->addWidget(gridlinesSpin);
  indvarLabel = named(new QLabel(QStringLiteral("-")), "indvarLabel");
  indvarLabel->setTextFormat(Qt::PlainText); // a column's name, as typed
  side2->addWidget(indvarLabel);
  scoreSpin = named(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setDecimals(3);
  side2->addWidget(scoreSpin);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton2");
  side2->addWidget(graphsetButton2);
  side2->addStretch(1);
  PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Deformations"), "PaintBox2", QSize(381, 346), side2);

  addbuttons();

  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->frame = false;
  g2->colorscheme = 0;

  auto redraw2 = [this] {
    if (havecomputed) columnsplot2();
  };
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox2);
  });
  resize(680, 500);
}

void TlandlinregForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString why = landlinreg::checkshape(fresh->numrows, fresh->numcolumns, 2);
  // A refused selection was never handed to holdarray, so it is freed here and the one held before
  // stays in place.
  if (!why.isEmpty()) {
    dialogs().error(why);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  compute();
}

bool TlandlinregForm::compute() { return startregression(); }

void TlandlinregForm::published()
{
  indvarLabel->setText(onelinetext(arr->colnames.value(0)));
  double lo = 0, hi = 0, m = 0, step = 0;
  int decimals = 3;
  landlinreg::scorerange(res, lo, hi, m, step, decimals);
  {
    // valueChanged is connected to columnsplot2, which would otherwise draw during these calls
    // with the new result but the old shownmiddle.
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setDecimals(decimals);
    scoreSpin->setRange(lo, hi);
    scoreSpin->setSingleStep(step);
    scoreSpin->setValue(m);
    // The rounded value is the zero point for the score: a middle of 0.12345 shown as 0.123 still
    // gives a score of exactly 0 at rest.
    shownmiddle = scoreSpin->value();
  }
  // New results may lie elsewhere in the plane, so the next grid must take a fresh extent instead
  // of the one stored for the previous run.
  first = true;
  showresults();
  columnsplot2();
}

void TlandlinregForm::columnsplot2()
{
  // These two settings act on the grid alone. They are updated ahead of the test for results, so
  // the boxes also respond before a first run.
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  if (!havecomputed) return;
  // The predicted shape is the middle shape moved along the slopes: one component whose score
  // is the distance of the value from the middle.
  landpca::Result shape;
  shape.meanshape = res.meanshape;
  shape.pc.N = res.p;
  shape.pc.K = 1;
  shape.pc.d = newvector(1);
  shape.pc.V = newmatrix(res.p, 1);
  // The slopes go in at their own length, not scaled to unit length, so a score counts units of x:
  // slope 0.5 and score 2 move the coordinate by 1.
  for (int j = 1; j <= res.p; ++j) shape.pc.V[j][1] = res.slopes[j];
  landpca::DeformOptions o;
  o.component = 1;
  // The steps taken from the middle (landlinreg::valueat).
  o.score = scoreSpin->value() - shownmiddle;
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  // When fixed is true the plot reuses xstart to yend; when false it measures them, stores them
  // and sets fixed.
  bool fixed = !first;
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  landpca::deformationplot(PaintBox2->graph(), shape, book ? book->landmarkpolygons : none, o, fixed, xstart, xend,
                           ystart, yend);
  // After a drawing with a grid the extent is known, so first turns false. Without a grid nothing
  // was measured and the next grid still has to do it.
  if (o.grid) first = !fixed;
  PaintBox2->redraw();
}
