#include "analyses/ordination/nmdsForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "analyses/shared/scatterplot.h"
#include "graphics/grbasics.h"
#include "graphics/grcontext.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
QString general4(double v) { return std::isfinite(v) ? QString::fromStdString(formatgeneral(v, 4)) : QStringLiteral("not computable"); }

// The scatter plot of r (none before a computation) on grc, axes 2 and 3 where asked for and there.
void drawscatter(const grcontextP& grc, const nmds::Result* r, const Tmyarray* sel, bool axes23,
                 const ordination::ScatterOverlays& o)
{
  grclear(grc);
  axes23 = axes23 && r && r->D == 3;
  grc->xlabeltext = axes23 ? QStringLiteral("Coordinate 2") : QStringLiteral("Coordinate 1");
  grc->ylabeltext = axes23 ? QStringLiteral("Coordinate 3") : QStringLiteral("Coordinate 2");
  grsetscale(grc);
  if (!r || !sel) return;
  const TarrayD& x = axes23 ? r->vec2 : r->vec1;
  const TarrayD& y = axes23 ? r->vec3 : r->vec2;
  ordination::scatterplot(grc, x, y, r->M, *sel, o);
  if (r->envN > 0)
    ordination::scatterarrows(grc, y, r->M, axes23 ? r->envcorr2 : r->envcorr1, axes23 ? r->envcorr3 : r->envcorr2,
                              r->envN, r->envnames, 0xFF008000u);
  grautoscale(grc, true, true);
}

// The Shepard plot of r (empty before a computation) on grc.
void drawshepard(const grcontextP& grc, const nmds::Result* r)
{
  grclear(grc);
  grsetscale(grc);
  if (r && r->P > 0 && grmakesrun(static_cast<std::size_t>(r->P))) {
    // The dots of hundreds of thousands of pairs are held as one run of marks, the one
    // grplotsymbols makes of rows of one symbol, without a copy of its name for every pair.
    otype kind = otype::Dot;
    int image = 0;
    grsymbolkind(grsymbolname(0), kind, image);
    grobject& o = gradd(grc, otype::Run);
    o.tag = 2;
    o.run.mut().kind = kind;
    o.Color = 0xFF000000u;
    o.pointlistx = std::vector<double>(r->shepvec1.begin() + 1, r->shepvec1.end());
    o.pointlisty = std::vector<double>(r->shepvec2.begin() + 1, r->shepvec2.end());
  } else if (r) {
    grplotsymbols(grc, r->shepvec1, r->shepvec2, 2, QStringList(r->P, grsymbolname(0)), TarrayCol(), false);
  }
  grautoscale(grc, true, true);
}
} // namespace

TnmdsForm::TnmdsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Non-metric Multidimensional Scaling"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Scatter plot with the options.
  auto* page1 = new QWidget(PageControl1);
  auto* row1 = new QHBoxLayout(page1);
  PaintBox1 = named(new GraphView(page1), "PaintBox1");
  PaintBox1->setMinimumSize(391, 356);
  row1->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  row1->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Similarity index"), page1));
  corrCombo = named(new QComboBox(page1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::A));
  side->addWidget(corrCombo);
  auto* dims = new QGroupBox(QStringLiteral("Dimensionality"), page1);
  auto* dimrow = new QHBoxLayout(dims);
  dim2DRadio = named(new QRadioButton(QStringLiteral("2D"), dims), "dim2DRadio");
  dim3DRadio = named(new QRadioButton(QStringLiteral("3D"), dims), "dim3DRadio");
  dim2DRadio->setChecked(true);
  dimrow->addWidget(dim2DRadio);
  dimrow->addWidget(dim3DRadio);
  side->addWidget(dims);
  auto* envrow = new QHBoxLayout;
  envrow->addWidget(new QLabel(QStringLiteral("Environm. variabs:"), page1));
  envirEdit = named(new QLineEdit(QStringLiteral("0"), page1), "envirEdit");
  envirEdit->setAlignment(Qt::AlignRight);
  envirEdit->setMaximumWidth(50);
  envrow->addWidget(envirEdit);
  side->addLayout(envrow);
  recomputeButton = named(new QPushButton(QStringLiteral("Compute"), page1), "recomputeButton");
  side->addWidget(recomputeButton);
  GroupBox2 = named(new QGroupBox(QStringLiteral("Plot axes"), page1), "GroupBox2");
  auto* axrow = new QHBoxLayout(GroupBox2);
  ax12Radio = named(new QRadioButton(QStringLiteral("1+2"), GroupBox2), "ax12Radio");
  ax23Radio = named(new QRadioButton(QStringLiteral("2+3"), GroupBox2), "ax23Radio");
  ax12Radio->setChecked(true);
  axrow->addWidget(ax12Radio);
  axrow->addWidget(ax23Radio);
  side->addWidget(GroupBox2);
  addoverlaychecks(page1, side);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), page1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PageControl1->addTab(page1, QStringLiteral("Scatter plot"));

  // Scores.
  auto* page2 = new QWidget(PageControl1);
  auto* col2 = new QVBoxLayout(page2);
  dataCombo = named(new QComboBox(page2), "dataCombo");
  dataCombo->addItems({QStringLiteral("Scores"), QStringLiteral("Environmental variables")});
  dataCombo->setEnabled(false);
  col2->addWidget(dataCombo, 0, Qt::AlignLeft);
  Grid1 = named(new ResultGrid(page2), "Grid1");
  col2->addWidget(Grid1, 1);
  PageControl1->addTab(page2, QStringLiteral("Scores"));

  // Shepard plot.
  auto* page3 = new QWidget(PageControl1);
  auto* row3 = new QHBoxLayout(page3);
  PaintBox2 = named(new GraphView(page3), "PaintBox2");
  PaintBox2->setMinimumSize(391, 356);
  row3->addWidget(PaintBox2, 1);
  watchgraph(PaintBox2);
  auto* side3 = new QGridLayout;
  row3->addLayout(side3);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page3), "graphsetButton2");
  side3->addWidget(graphsetButton2, 0, 0, 1, 2);
  side3->addWidget(new QLabel(QStringLiteral("Stress:"), page3), 1, 0);
  stressLabel = named(new QLabel(QStringLiteral("0"), page3), "stressLabel");
  side3->addWidget(stressLabel, 1, 1);
  side3->addWidget(new QLabel(QStringLiteral("R^2:"), page3), 2, 0);
  side3->addWidget(new QLabel(QStringLiteral("Axis 1:"), page3), 3, 0);
  R2Label1 = named(new QLabel(QStringLiteral("0"), page3), "R2Label1");
  side3->addWidget(R2Label1, 3, 1);
  side3->addWidget(new QLabel(QStringLiteral("Axis 2:"), page3), 4, 0);
  R2Label2 = named(new QLabel(QStringLiteral("0"), page3), "R2Label2");
  side3->addWidget(R2Label2, 4, 1);
  axis3Label = new QLabel(QStringLiteral("Axis 3:"), page3);
  side3->addWidget(axis3Label, 5, 0);
  R2Label3 = named(new QLabel(QStringLiteral("0"), page3), "R2Label3");
  side3->addWidget(R2Label3, 5, 1);
  axis3Label->hide();
  R2Label3->hide();
  side3->setRowStretch(6, 1);
  PageControl1->addTab(page3, QStringLiteral("Shepard plot"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/nmds.htm"));
  // The runs go on in the background, with the kit's Cancel beside their progress.
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);
  // The measure, the dimensionality and the environmental columns take effect with "Compute":
  // after Cancel they name the results shown.
  resultsettings({corrCombo, dim2DRadio, dim3DRadio, envirEdit});

  PaintBox1->graph()->axes = true;
  grcontextP g2 = PaintBox2->graph();
  g2->axes = true;
  g2->xlabeltext = QStringLiteral("Target rank");
  g2->ylabeltext = QStringLiteral("Obtained rank");

  connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
  for (QCheckBox* c : overlaychecks())
    connect(c, &QCheckBox::toggled, this, [this] { plotplot(); });
  for (QRadioButton* r : {ax12Radio, ax23Radio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) plotplot();
    });
  connect(dataCombo, &QComboBox::currentIndexChanged, this, [this] { fillscores(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] { graphsettings(PaintBox2); });
  resize(760, 540);
}

void TnmdsForm::execute()
{
  // The running computation owns the selection: a menu call while it lets events run is refused.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 2 rows and 2 columns required"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  // The results of an earlier selection go with it: the plots, the table and the labels start
  // empty until "Compute".
  havecomputed = false;
  res = nmds::Result();
  dataCombo->setCurrentIndex(0);
  dataCombo->setEnabled(false);
  plotplot();
  plotshepard();
  fillscores();
  show();
}

bool TnmdsForm::recompute()
{
  if (!arr || computing()) return false;
  int envN = 0;
  if (!strtoint(envirEdit->text(), envN)) return false;
  const int D = dim2DRadio->isChecked() ? 2 : 3;
  const QString refused = nmds::refusal(arr->numrows, arr->numcolumns, envN, D);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    return false;
  }
  // The distances of hundreds of rows can take a minute (Raup-Crick): they are made in the task.
  // "Mixed" asks for its measures here, and the starts are drawn here, so that a seeded generator
  // repeats them.
  const int position = std::max(corrCombo->currentIndex(), 0);
  if (!preparemeasure(MeasureList::A, position, arr->numrows, arr->numcolumns - envN, arr->datatypes.mid(envN), this,
                      mixed))
    return false;
  auto in = std::make_shared<nmds::Input>();
  nmds::readinput(*arr, D, envN, *in);
  auto sel = std::make_shared<const Tmyarray>(*arr);
  const MixedMeasures measures = mixed;
  // The Shepard plot of a thousand rows has half a million points, and the tables and graphs are
  // made in the task too, with the options shown now.
  const PreparedGraph scatter = PaintBox1->prepare(), shepard = PaintBox2->prepare();
  const bool axes23 = ax23Radio->isChecked();
  const bool environmental = dataCombo->currentIndex() == 1;
  const ordination::ScatterOverlays o = overlays();
  auto table = std::make_shared<CellGrid>();
  QPointer<TnmdsForm> self(this);
  return runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    // The distances take the first fifth of the progress, the runs most of the rest.
    constexpr double measured = 0.2, solved = 0.95;
    MixedMeasures mx = measures;
    if (!nmds::measure(*sel, position, envN, *in, nullptr, mx, true,
                       [&context](double f) { return context.step(measured * f, 1.0); }))
      return nullptr; // stopped, or the measure said why
    auto fresh = std::make_shared<nmds::Result>();
    if (!nmds::solve(*in, *fresh,
                     [&context](int percent) { context.step(measured + (solved - measured) * percent / 100.0, 1.0); },
                     [&context] { return context.cancelled(); }))
      return nullptr;
    // The dissimilarities are not needed for the plots: their memory goes before the plots'.
    in->carr.clear();
    // The axes 2+3 stay chosen only for a 3D result; the environmental table only with columns.
    drawscatter(scatter.graph(), fresh.get(), sel.get(), axes23 && fresh->D == 3, o);
    if (!scatter.draw() || !context.step(solved, 1.0)) return nullptr;
    drawshepard(shepard.graph(), fresh.get());
    if (!shepard.draw()) return nullptr;
    nmds::fillscores(*table, *fresh, environmental && fresh->envN > 0);
    if (context.cancelled()) return nullptr;
    const bool drawn23 = axes23 && fresh->D == 3;
    return [self, fresh, scatter, shepard, table, o, drawn23] {
      if (!self) return;
      if (fresh->coincided > 0) dialogs().error(QStringLiteral("All points coincide"));
      self->publish(std::move(*fresh), scatter, shepard, *table);
      // Overlays or axes chosen while the runs went on are drawn now.
      const ordination::ScatterOverlays now = self->overlays();
      if (now.ellipses != o.ellipses || now.hulls != o.hulls || now.spantree != o.spantree || now.labels != o.labels ||
          now.grouplabels != o.grouplabels || (self->ax23Radio->isChecked() && self->res.D == 3) != drawn23)
        self->plotplot();
    };
  });
}

void TnmdsForm::publish(nmds::Result&& fresh, const PreparedGraph& scatter, const PreparedGraph& shepard, CellGrid& table)
{
  res = std::move(fresh);
  havecomputed = true;
  // The plot axes follow the configuration shown: a cancelled 2D run leaves a 3D one choosable.
  if (res.D == 2) {
    const QSignalBlocker block12(ax12Radio), block23(ax23Radio);
    ax12Radio->setChecked(true);
  }
  GroupBox2->setEnabled(res.D == 3);
  {
    const QSignalBlocker block(dataCombo);
    dataCombo->setEnabled(res.envN > 0);
    if (res.envN < 1) dataCombo->setCurrentIndex(0);
  }
  PaintBox1->take(scatter);
  PaintBox2->take(shepard);
  showstress();
  Grid1->take(table);
}

void TnmdsForm::showstress()
{
  stressLabel->setText(general4(havecomputed ? res.beststress : 0));
  R2Label1->setText(general4(res.ax1r2));
  R2Label2->setText(general4(res.ax2r2));
  const bool three = havecomputed && res.D == 3;
  R2Label3->setText(general4(res.ax3r2));
  R2Label3->setVisible(three);
  axis3Label->setVisible(three);
}

void TnmdsForm::plotplot()
{
  drawscatter(PaintBox1->graph(), havecomputed && arr ? &res : nullptr, arr, ax23Radio->isChecked(), overlays());
  PaintBox1->redraw();
}

void TnmdsForm::plotshepard()
{
  showstress();
  drawshepard(PaintBox2->graph(), havecomputed ? &res : nullptr);
  PaintBox2->redraw();
}

void TnmdsForm::fillscores()
{
  CellGrid& g = Grid1->grid();
  if (!havecomputed) {
    CellGridUpdate update(g);
    g.setSize(0, 0);
    return;
  }
  nmds::fillscores(g, res, dataCombo->currentIndex() == 1 && res.envN > 0);
}
