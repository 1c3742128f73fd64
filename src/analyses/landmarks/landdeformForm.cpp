/*
 * Builds the page that shows one component as a deformation of the mean shape, and keeps its
 * drawing up to date. A picture comes about in two ways: firstdeformation returns a function that
 * draws after a computation without touching the window, and tookdeformation then stores the
 * extent it found; columnsplot2 redraws directly when a control changes. Both get their options
 * from deformoptions and share the stored extent and the first flag.
 */
#include "analyses/landmarks/landdeformForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/workbook.h"

void LandDeformForm::adddeformationpage()
{
  QVBoxLayout* side = nullptr;
  // graphpage sets both PaintBox2 and side, so it has to run before any control is made; the
  // controls take the graph's parent as their own.
  graphpage("Deformations", "PaintBox2", PaintBox2, side);
  QWidget* page2 = PaintBox2->parentWidget();
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), page2), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  vectorCheck = check("vectorCheck", "Vectors", true);
  splineCheck = check("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = check("jacobiCheck", "Expansion factors", false);
  linkCheck = check("linkCheck", "Links", true);
  side->addWidget(new QLabel(QStringLiteral("Grid lines"), page2));
  gridlinesSpin = named(new QSpinBox(page2), "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side->addWidget(gridlinesSpin);
  side->addWidget(new QLabel(QStringLiteral("Component"), page2));
  compoCombo = named(new QComboBox(page2), "compoCombo");
  side->addWidget(compoCombo);
  eigenvalCheck = check("eigenvalCheck", "Eigenvalue scale", false);
  side->addWidget(new QLabel(QStringLiteral("Score"), page2));
  scoreSpin = named(new QDoubleSpinBox(page2), "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(1);
  side->addWidget(scoreSpin);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page2), "graphsetButton2");
  side->addWidget(graphsetButton2);
  side->addStretch(1);
  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->frame = false;
  g2->colorscheme = 0;

  // The controls got their starting values before these connections, so building the page draws
  // nothing.
  auto redraw2 = [this] {
    if (!filling) columnsplot2();
  };
  connect(compoCombo, &QComboBox::currentIndexChanged, this, redraw2);
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck, eigenvalCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
}

// Components count from 1. The component and score are parameters because the first drawing uses
// fixed ones, whatever the page shows.
landpca::DeformOptions LandDeformForm::deformoptions(int component, double score) const
{
  landpca::DeformOptions o;
  o.component = component;
  o.score = score;
  o.eigscale = eigenvalCheck->isChecked();
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  return o;
}

LandDeformForm::Deformer LandDeformForm::firstdeformation() const
{
  const landpca::DeformOptions o = deformoptions(1, 0);
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  // The links are copied here and captured by value with the options, so the task reads neither
  // the workbook nor the controls, and an edit of the links meanwhile cannot reach it.
  const landlink3d::Links links = book ? book->landmarkpolygons : none;
  return [o, links](grcontextP grc, const landpca::Result& r, Extent& e) {
    // Makes the plot take a new extent instead of keeping the one passed in.
    e.fixed = false;
    landpca::deformationplot(grc, r, links, o, e.fixed, e.x0, e.x1, e.y0, e.y1);
  };
}

void LandDeformForm::tookdeformation(const Extent& e)
{
  {
    // The picture just made is at score 0 and the control has to agree. Unblocked, the change
    // would call columnsplot2 while the members still hold the extent of the previous results.
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  extentfixed = e.fixed;
  xstart = e.x0;
  xend = e.x1;
  ystart = e.y0;
  yend = e.y1;
  // The next columnsplot2 now keeps the score that the user sets instead of returning it to 0.
  first = false;
}

void LandDeformForm::columnsplot2()
{
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  // Without results, or before the component list is filled, there is nothing to draw; the two
  // controls above are still updated.
  if (!ready() || compoCombo->count() == 0) return;
  if (first) {
    // Without the blocker, a change to 0 would run columnsplot2 again from inside itself and draw
    // twice.
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  // The list counts from 0 and components from 1: index 2 draws component 3. An index of -1 is
  // taken as the first entry.
  const landpca::DeformOptions o = deformoptions(std::max(compoCombo->currentIndex(), 0) + 1, scoreSpin->value());
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  landpca::deformationplot(PaintBox2->graph(), landresult(), book ? book->landmarkpolygons : none, o, extentfixed, xstart,
                           xend, ystart, yend);
  PaintBox2->redraw();
  first = false;
}
