/*
 * Draws the thin-plate spline from one shape to another and redraws it whenever an option changes.
 * The constructor builds the controls and connects them to columnsplot; execute takes the
 * selection, fills its missing cells, lists the shapes and makes the first drawing. columnsplot
 * turns the state of the controls into landTPS::Options and has landTPS::plot solve and draw from
 * data, M and k, which execute must have set. The filling flag keeps the list changes made by
 * execute from drawing.
 */
#include "analyses/landmarks/landTPSForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "analyses/landmarks/landlinreg.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

TlandTPSForm::TlandTPSForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Thin-plate spline deformation"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);
  PaintBox1 = named(new GraphView(Layout1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 369);
  row->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  setmainview(PaintBox1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("From shape"), Layout1));
  fromCombo = named(new QComboBox(Layout1), "fromCombo");
  side->addWidget(fromCombo);
  side->addWidget(new QLabel(QStringLiteral("To shape"), Layout1));
  toCombo = named(new QComboBox(Layout1), "toCombo");
  side->addWidget(toCombo);
  // One entry per specimen: sizing the lists by their widest name would measure thousands of them.
  for (QComboBox* c : {fromCombo, toCombo}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
  }
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), Layout1), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  vectorCheck = check("vectorCheck", "Vectors", true);
  splineCheck = check("splineCheck", "Grid", true);
  jacobiCheck = check("jacobiCheck", "Expansion factors", false);
  linkCheck = check("linkCheck", "Links", true);
  strainCheck = check("strainCheck", "Principal strains", false);
  side->addWidget(new QLabel(QStringLiteral("Grid lines"), Layout1));
  gridlinesSpin = named(new QSpinBox(Layout1), "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side->addWidget(gridlinesSpin);
  extendxCheck = check("extendxCheck", "Extend grid x", false);
  extendyCheck = check("extendyCheck", "Extend grid y", false);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  statusLabel = named(new QLabel(Layout1), "statusLabel");
  statusLabel->setWordWrap(true);
  side->addWidget(statusLabel);
  side->addStretch(1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->frame = false;

  // Clearing and filling the combos emits currentIndexChanged; without the flag, execute would
  // draw from half-filled lists.
  auto redraw = [this] {
    if (!filling) columnsplot();
  };
  connect(fromCombo, &QComboBox::currentIndexChanged, this, redraw);
  connect(toCombo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck, strainCheck, extendxCheck, extendyCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    // M stays 0 until execute has accepted a selection, so before that the button does nothing.
    if (M > 0) graphsettings(PaintBox1);
  });
  resize(600, 460);
}

void TlandTPSForm::execute()
{
  TmyarrayP fresh = nullptr;
  // When no selection is read, the previous data, lists and drawing stay as they are. From here on
  // fresh belongs to this method: every early return must free it, until holdarray takes it over.
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A configuration needs at least one whole landmark; missing cells take their column's mean
  // rather than entering the spline as huge coordinates.
  if (fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 2 columns (one landmark) required"));
    freearray(fresh);
    return;
  }
  TarrayDD filled;
  // This fails when a column has no value at all, so that it has no mean; the message has been
  // shown by then. The filled copy is separate, and the matrix in fresh keeps its missing cells.
  if (!landlinreg::fillmeans(*fresh, filled)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  // The members change only after both checks have passed, so data, M and k always describe the
  // same selection.
  data = std::move(filled);
  M = arr->numrows;
  // Two columns make a landmark and an odd last one is left out: 7 columns give k = 3, using
  // columns 1 to 6.
  k = arr->numcolumns / 2;
  filling = true;
  fromCombo->clear();
  toCombo->clear();
  QStringList names;
  names.reserve(M);
  // Rows count from 1 but rownames from 0; a row without a name is listed by its number.
  for (int i = 1; i <= M; ++i) names.append(i - 1 < arr->rownames.size() ? arr->rownames[i - 1] : QString::number(i));
  fromCombo->addItem(QStringLiteral("Mean shape"));
  fromCombo->addItems(names);
  toCombo->addItems(names);
  // The two lists are offset by one: index 0 is the mean shape in fromCombo but row 1 in toCombo,
  // so the first drawing goes from the mean to row 1.
  fromCombo->setCurrentIndex(0);
  toCombo->setCurrentIndex(0);
  filling = false;
  columnsplot();
  show();
}

void TlandTPSForm::columnsplot()
{
  // These two only affect the grid. They are set before the return below, so they follow the Grid
  // box even while there is no data.
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  if (M < 1 || k < 1) return;
  landTPS::Options o;
  o.from = std::max(fromCombo->currentIndex(), 0);
  // An index of -1 (no current entry) counts as 0. In fromCombo the index is the row itself, with
  // 0 for the mean; in toCombo one is added, so index 4 means row 5.
  o.to = std::max(toCombo->currentIndex(), 0) + 1;
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.strains = strainCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  o.extendx = extendxCheck->isChecked();
  o.extendy = extendyCheck->isChecked();
  // Stands in for the workbook's links when no workbook is active.
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  // A singular system still gives a picture with dots, links and vectors, so the result only
  // decides the status text and what singular() reports. box is rewritten by each drawing.
  solved = landTPS::plot(PaintBox1->graph(), data, M, k, book ? book->landmarkpolygons : none, o, box);
  statusLabel->setText(solved ? QString() : QStringLiteral("Singular spline system: no grid drawn"));
  PaintBox1->redraw();
}
