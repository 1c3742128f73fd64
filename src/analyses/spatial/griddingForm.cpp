/*
 * Lets the user turn scattered points into a grid, a map and tables, with the long calculations
 * run as tasks. execute must come first: it reads the selection, bins the pairs and publishes a
 * starting semivariogram, setting haveprepared. compute then works on copies of the settings and
 * publishes grid, extent and cross-validation together, setting havecomputed, without which the
 * map and the numbers are not drawn. The semivariogram page edits vario, which the curve, the
 * optimiser and kriging share. Tasks change the form only through the publisher they return.
 */
#include "analyses/spatial/griddingForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTabWidget>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

namespace {
// Rounds for display. The fields of vario keep their full precision until floatedit reads an
// edit's text back.
QString g(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

// Signals are connected near the end, after the widgets have their initial states, so filling the
// combo box or checking the default buttons runs none of these handlers.
TgriddingForm::TgriddingForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Gridding (spatial interpolation)"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  // Settings.
  auto* settings = new QWidget(TabControl1);
  auto* sl = new QVBoxLayout(settings);
  auto* algo = new QGroupBox(QStringLiteral("Algorithm"), settings);
  auto* al = new QVBoxLayout(algo);
  inverseRadio = named(new QRadioButton(QStringLiteral("Inverse distance weighting"), algo), "inverseRadio");
  splineRadio = named(new QRadioButton(QStringLiteral("Thin-plate spline"), algo), "splineRadio");
  multiRadio = named(new QRadioButton(QStringLiteral("Multiquadric"), algo), "multiRadio");
  krigingRadio = named(new QRadioButton(QStringLiteral("Kriging"), algo), "krigingRadio");
  inverseRadio->setChecked(true);
  for (QRadioButton* r : {inverseRadio, splineRadio, multiRadio, krigingRadio}) al->addWidget(r);
  auto* nnrow = new QHBoxLayout;
  nnrow->addWidget(new QLabel(QStringLiteral("Neighbourhood:"), algo));
  NNEdit = named(new QLineEdit(QStringLiteral("0"), algo), "NNEdit");
  NNEdit->setMaximumWidth(80);
  nnrow->addWidget(NNEdit);
  nnrow->addStretch(1);
  al->addLayout(nnrow);
  sl->addWidget(algo);
  auto* size = new QGroupBox(QStringLiteral("Matrix size"), settings);
  auto* zl = new QGridLayout(size);
  zl->addWidget(new QLabel(QStringLiteral("Columns:"), size), 0, 0);
  columnEdit = named(new QLineEdit(QStringLiteral("100"), size), "columnEdit");
  zl->addWidget(columnEdit, 0, 1);
  zl->addWidget(new QLabel(QStringLiteral("Rows:"), size), 1, 0);
  rowEdit = named(new QLineEdit(QStringLiteral("100"), size), "rowEdit");
  zl->addWidget(rowEdit, 1, 1);
  sl->addWidget(size);
  crossvalCheck = named(new QCheckBox(QStringLiteral("Cross-validate (jackknife)"), settings), "crossvalCheck");
  sl->addWidget(crossvalCheck);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), settings), "computeButton");
  sl->addWidget(computeButton);
  sl->addStretch(1);
  TabControl1->addTab(settings, QStringLiteral("Settings"));

  // Semivariogram.
  auto* semi = new QWidget(TabControl1);
  auto* srow = new QHBoxLayout(semi);
  PaintBox1 = named(new GraphView(semi), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  srow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* sside = new QGridLayout;
  srow->addLayout(sside);
  int r = 0;
  sside->addWidget(new QLabel(QStringLiteral("Model:"), semi), r, 0);
  modelCombo = named(new QComboBox(semi), "modelCombo");
  // The items must stay in the order of gridding::Model, because the index in this box is used
  // directly as the model number.
  modelCombo->addItems({QStringLiteral("Spherical"), QStringLiteral("Exponential"), QStringLiteral("Gaussian"), QStringLiteral("Cubic")});
  sside->addWidget(modelCombo, r++, 1);
  // Adds a captioned edit in row r and moves r on. It captures r by reference, so the order of the
  // calls decides the order of the rows.
  auto edit = [&](const char* caption, const char* name, const QString& text) {
    sside->addWidget(new QLabel(QString::fromLatin1(caption), semi), r, 0);
    auto* e = named(new QLineEdit(text, semi), name);
    sside->addWidget(e, r++, 1);
    return e;
  };
  nuggetEdit = edit("Nugget:", "nuggetEdit", QString());
  rangeEdit = edit("Range:", "rangeEdit", QString());
  scaleEdit = edit("Scale:", "scaleEdit", QString());
  optimButton = named(new QPushButton(QStringLiteral("Optimize"), semi), "optimButton");
  sside->addWidget(optimButton, r++, 1);
  sside->addWidget(new QLabel(QStringLiteral("SSerror:"), semi), r, 0);
  r2Label = named(new QLabel(semi), "r2Label");
  sside->addWidget(r2Label, r++, 1);
  binsEdit = edit("Bins:", "binsEdit", QStringLiteral("10"));
  // Radio buttons exclude one another among siblings, so a group box as parent keeps this pair
  // independent of other buttons in the window.
  auto* plotbox = new QGroupBox(QStringLiteral("Plot"), semi);
  auto* pl = new QVBoxLayout(plotbox);
  semiRadio = named(new QRadioButton(QStringLiteral("Semivariogram"), plotbox), "semiRadio");
  countRadio = named(new QRadioButton(QStringLiteral("Distance counts"), plotbox), "countRadio");
  semiRadio->setChecked(true);
  pl->addWidget(semiRadio);
  pl->addWidget(countRadio);
  sside->addWidget(plotbox, r++, 0, 1, 2);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), semi), "graphsetButton");
  sside->addWidget(graphsetButton, r++, 0, 1, 2);
  // The empty row after the last control takes the spare height and keeps the controls together at
  // the top.
  sside->setRowStretch(r, 1);
  TabControl1->addTab(semi, QStringLiteral("Semivariogram"));

  // Plot.
  auto* plot = new QWidget(TabControl1);
  auto* prow = new QHBoxLayout(plot);
  PaintBox2 = named(new GraphView(plot), "PaintBox2");
  PaintBox2->setMinimumSize(381, 345);
  prow->addWidget(PaintBox2, 1);
  watchgraph(PaintBox2);
  auto* pside = new QVBoxLayout;
  prow->addLayout(pside);
  dataCheck = named(new QCheckBox(QStringLiteral("Data points"), plot), "dataCheck");
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), plot), "labelsCheck");
  contourCheck = named(new QCheckBox(QStringLiteral("Contours"), plot), "contourCheck");
  convexCheck = named(new QCheckBox(QStringLiteral("Crop to points"), plot), "convexCheck");
  for (QCheckBox* c : {dataCheck, labelsCheck, contourCheck, convexCheck}) pside->addWidget(c);
  plotGroupBox = named(new QGroupBox(QStringLiteral("Map"), plot), "plotGroupBox");
  auto* ml = new QVBoxLayout(plotGroupBox);
  valuesRadio = named(new QRadioButton(QStringLiteral("Values"), plotGroupBox), "valuesRadio");
  stdRadio = named(new QRadioButton(QStringLiteral("Std. error"), plotGroupBox), "stdRadio");
  valuesRadio->setChecked(true);
  ml->addWidget(valuesRadio);
  ml->addWidget(stdRadio);
  pside->addWidget(plotGroupBox);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), plot), "graphsetButton2");
  pside->addWidget(graphsetButton2);
  pside->addStretch(1);
  TabControl1->addTab(plot, QStringLiteral("Plot"));

  numbersGrid = named(new ResultGrid(TabControl1), "numbersGrid");
  TabControl1->addTab(numbersGrid, QStringLiteral("Numbers"));

  auto* cv = new QWidget(TabControl1);
  auto* cl = new QVBoxLayout(cv);
  crossvalGrid = named(new ResultGrid(cv), "crossvalGrid");
  cl->addWidget(crossvalGrid, 1);
  auto* mrow = new QHBoxLayout;
  mrow->addWidget(new QLabel(QStringLiteral("Mean squared error:"), cv));
  mseLabel = named(new QLabel(QStringLiteral("N/A"), cv), "mseLabel");
  mrow->addWidget(mseLabel);
  mrow->addStretch(1);
  cl->addLayout(mrow);
  TabControl1->addTab(cv, QStringLiteral("Cross validation"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/gridding.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);
  addstartbutton(optimButton);

  PaintBox1->graph()->axes = true;
  PaintBox2->graph()->axes = true;

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  // The neighbourhood is read only for inverse distance weighting, so its edit is disabled for the
  // other methods.
  connect(inverseRadio, &QRadioButton::toggled, this, [this](bool on) { NNEdit->setEnabled(on); });
  // These options change just the picture: the stored grid is drawn again, not computed again.
  auto redraw = [this] {
    if (havecomputed) columnsplot();
  };
  // Cropping and the choice of matrix alter the table as well as the map. The map goes first,
  // because columnsplot may switch the choice back to Values, which fillnumbers then reads.
  auto redrawboth = [this] {
    if (havecomputed) {
      columnsplot();
      fillnumbers();
    }
  };
  connect(contourCheck, &QCheckBox::toggled, this, redraw);
  connect(labelsCheck, &QCheckBox::toggled, this, redraw);
  connect(dataCheck, &QCheckBox::toggled, this, redraw);
  connect(convexCheck, &QCheckBox::toggled, this, redrawboth);
  // A change of choice toggles both buttons, one off and one on. Acting on the one that goes on
  // avoids redrawing twice.
  connect(valuesRadio, &QRadioButton::toggled, this, [redrawboth](bool on) {
    if (on) redrawboth();
  });
  connect(stdRadio, &QRadioButton::toggled, this, [redrawboth](bool on) {
    if (on) redrawboth();
  });
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { semicolumnsplot(); });
  connect(nuggetEdit, &QLineEdit::editingFinished, this, [this] { floatedit(nuggetEdit, vario.nugget, false); });
  connect(scaleEdit, &QLineEdit::editingFinished, this, [this] { floatedit(scaleEdit, vario.scale, false); });
  // The range must be positive because the model's argument is u = h / range; nugget and scale
  // take any number that parses.
  connect(rangeEdit, &QLineEdit::editingFinished, this, [this] { floatedit(rangeEdit, vario.range, true); });
  // This runs at every change of the text: typing 2 and then 5 into an empty edit bins with 2
  // classes, then with 25. Empty, unreadable or non-positive text leaves the last valid count in
  // use.
  connect(binsEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    int k = 0;
    if (parseinteger(text.toStdString(), k) && k > 0) {
      numbins = k;
      semicolumnsplot();
    }
  });
  connect(semiRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) semicolumnsplot();
  });
  connect(countRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) semicolumnsplot();
  });
  connect(optimButton, &QPushButton::clicked, this, &TgriddingForm::optimButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox2);
  });
  resize(720, 520);
}

// The result is a gridding::Method value; inverse distance is the fallback when none of the other
// three is checked.
int TgriddingForm::method() const
{
  if (splineRadio->isChecked()) return gridding::ThinPlate;
  if (multiRadio->isChecked()) return gridding::Multiquadric;
  if (krigingRadio->isChecked()) return gridding::Kriging;
  return gridding::InverseDistance;
}

// Writes straight into the member of vario passed as field, then redraws. Text that does not parse
// gives a message and leaves the field alone.
void TgriddingForm::floatedit(QLineEdit* edit, double& field, bool positive)
{
  double v = 0;
  if (!parsenumber(edit->text().trimmed().toStdString(), v)) {
    dialogs().error(QStringLiteral("'%1' is not a valid floating point value").arg(edit->text()));
    return;
  }
  // A range of 0 or below is passed over without a message and the old one stays in force. Written
  // as a negated comparison, the test would also refuse a NaN.
  if (positive && !(v > 0)) return;
  field = v;
  semicolumnsplot();
}

// Setting text from code does not emit editingFinished, so floatedit is not called and vario is
// not replaced by its rounded text.
void TgriddingForm::setedits()
{
  nuggetEdit->setText(g(vario.nugget, 6));
  scaleEdit->setText(g(vario.scale, 6));
  rangeEdit->setText(g(vario.range, 6));
}

// Reads the selection at once, so that bad data is reported before the window shows, and leaves
// the passes over pairs to a task. The array is freed here when it cannot be gridded, and
// otherwise goes to holdarray.
void TgriddingForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto p = std::make_shared<gridding::Points>();
  QString message;
  // The last argument skips the pairs; makepairs finds them in the task, where the pass reports
  // progress and can be stopped.
  if (!gridding::readpoints(*fresh, *p, message, false)) {
    dialogs().error(message);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  show();
  // The pairs of the semivariogram take a pass over all pairs of points: the window's task.
  QPointer<TgriddingForm> self(this);
  // The form may be destroyed while the task runs. The QPointer then turns null, and the publisher
  // checks it before touching a member.
  runtask([self, p](TaskContext& context) -> TaskRunner::Publisher {
    const auto keepgoing = context.keepgoing();
    // The pairs take the first half of the progress and the bins the second: calcbins at 0.5
    // reports 0.75. The order is fixed, since the class width is maxdist / numbins and makepairs
    // finds maxdist.
    if (!gridding::makepairs(*p, [&](double f) { return keepgoing(0.5 * f); })) return {};
    constexpr int bins = 10;
    auto b = std::make_shared<gridding::Bins>();
    if (!gridding::calcbins(*p, bins, *b, [&](double f) { return keepgoing(0.5 + 0.5 * f); })) return {};
    return [self, p, b] {
      if (!self) return;
      self->pts = p;
      // Must be set, with pts, before semicolumnsplot below, which returns at once without it.
      self->haveprepared = true;
      // The default is 10 neighbours, or all points when there are fewer: 7 points give 7. compute
      // refuses more than n.
      self->NNEdit->setText(QString::number(std::min(p->n, 10)));
      self->NNEdit->setEnabled(self->inverseRadio->isChecked());
      // Equal counts mark the bins as up to date, so the redraw below makes no second pass over
      // the pairs.
      self->numbins = self->binned = bins;
      self->bins = std::move(*b);
      self->vario.nugget = 0;
      // Starting guess for the curve: no nugget, 0.8 of maxxsemi as range (40 for 50) and the
      // highest bin as scale. A range that is not positive becomes 1, as it is a divisor.
      self->vario.range = 0.8 * self->bins.maxxsemi;
      if (!(self->vario.range > 0)) self->vario.range = 1;
      self->vario.scale = 0;
      // The bins are 1-based. Empty ones hold 0 and so cannot raise the maximum.
      for (int j = 1; j <= bins; ++j) self->vario.scale = std::max(self->vario.scale, self->bins.binsvec[j]);
      self->nuggetEdit->setText(g(self->vario.nugget, 5));
      self->rangeEdit->setText(g(self->vario.range, 5));
      self->scaleEdit->setText(g(self->vario.scale, 5));
      self->vario.model = -1;
      self->semicolumnsplot();
    };
  });
}

// Checks the settings, then starts the run. The result arrives later through the publisher, so a
// true return does not mean that a grid exists yet.
bool TgriddingForm::compute()
{
  if (computing() || !haveprepared) return false;
  int m = -1, n = -1;
  // Text that does not parse becomes -1, so the range checks below refuse it with the same message
  // as a number out of range.
  if (!parseinteger(rowEdit->text().toStdString(), m)) m = -1;
  if (!parseinteger(columnEdit->text().toStdString(), n)) n = -1;
  // A grid needs two nodes along each side: its outer nodes lie on the edges of the extent. More
  // nodes along a side than the map has pixels cannot be drawn, and only take long to compute.
  if (m <= 1 || m > gridding::maxside) {
    dialogs().error(QStringLiteral("Invalid numerical value for rows"));
    return false;
  }
  if (n <= 1 || n > gridding::maxside) {
    dialogs().error(QStringLiteral("Invalid numerical value for columns"));
    return false;
  }
  const int meth = method();
  if (meth == gridding::Kriging && vario.model == -1) {
    dialogs().error(QStringLiteral("Semivariogram not specified"));
    return false;
  }
  int K = 0;
  if (meth == gridding::InverseDistance) {
    if (!parseinteger(NNEdit->text().toStdString(), K)) K = -1;
    if (K < 0 || K > pts->n) {
      dialogs().error(QStringLiteral("Invalid neighbourhood value"));
      return false;
    }
  }
  // The run shares the points as const and copies the settings, so edits made meanwhile do not
  // reach it.
  const std::shared_ptr<const gridding::Points> p = pts;
  const gridding::Variogram v = vario;
  const bool crossval = crossvalCheck->isChecked();
  QPointer<TgriddingForm> self(this);
  return runtask([self, p, v, m, n, meth, K, crossval](TaskContext& context) -> TaskRunner::Publisher {
    // The grid takes the first half of the progress when the points are cross-validated too.
    const gridding::KeepGoing keepgoing = context.keepgoing();
    const double gridshare = crossval ? 0.5 : 1;
    // With cross-validation, a grid 60% done reports 0.3, and crossvalidate continues from 0.5.
    const gridding::KeepGoing gridpart = [&](double f) { return keepgoing(gridshare * f); };
    auto r = std::make_shared<Result>();
    r->grd = newmatrix(m, n);
    r->varians = newmatrix(m, n);
    // Points spanning 10 in x and 4 in y give a square of side 10.5; 101 columns then lie 0.105
    // apart. The extent is kept with the grid, since map and table need it to place the nodes.
    r->ext = gridding::boundgridding(*p);
    bool ok = false;
    switch (meth) {
    case gridding::InverseDistance:
      ok = gridding::movingaverage(*p, K, r->ext, r->grd, m, n, gridpart);
      break;
    case gridding::ThinPlate:
    case gridding::Multiquadric:
      ok = gridding::gridspline(*p, meth == gridding::ThinPlate, r->ext, r->grd, m, n, gridpart);
      break;
    default:
      ok = gridding::kriging(*p, v, r->ext, r->grd, r->varians, m, n, gridpart);
      break;
    }
    // The grid runs yield residuals, so the plane is added once, after success. crossvalidate
    // restores the trend in its own estimates.
    if (ok) gridding::restoretrend(*p, r->ext, r->grd, m, n);
    if (ok && crossval)
      ok = gridding::crossvalidate(*p, meth, K, v, r->jack, [&](double f) { return keepgoing(0.5 + 0.5 * f); });
    // A run that stopped, or stopped at a message, leaves the grid, map and tables that were shown.
    if (!ok) return {};
    return [self, p, r, m, n, crossval] {
      if (!self) return;
      self->grd = std::move(r->grd);
      self->varians = std::move(r->varians);
      // drawn keeps the points this grid was made from. A later execute replaces pts, while the
      // old map and tables still need theirs.
      self->drawn = p;
      self->ext = r->ext;
      self->M = m;
      self->N = n;
      self->jack = std::move(r->jack);
      self->havejack = crossval;
      // Set before the calls below, because columnsplot and fillnumbers do nothing without it.
      self->havecomputed = true;
      self->columnsplot();
      self->fillnumbers();
      self->fillcrossval();
    };
  });
}

void TgriddingForm::columnsplot()
{
  if (!havecomputed) return;
  if (krigingRadio->isChecked()) {
    plotGroupBox->setEnabled(true);
  } else {
    // Only the kriging run fills varians, so other methods show the values. If Std. error was
    // checked, this fires the toggled handler, which redraws map and table from within this call;
    // the nested call finds Values already checked and goes no deeper.
    valuesRadio->setChecked(true);
    plotGroupBox->setEnabled(false);
  }
  gridding::MapOptions o;
  o.data = dataCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.contours = contourCheck->isChecked();
  o.crop = convexCheck->isChecked();
  gridding::mapplot(PaintBox2->graph(), stdRadio->isChecked() ? varians : grd, ext, M, N, *drawn, o);
  PaintBox2->redraw();
}

void TgriddingForm::fillnumbers()
{
  if (!havecomputed) return;
  gridding::fillnumbers(numbersGrid->grid(), stdRadio->isChecked() ? varians : grd, ext, M, N, convexCheck->isChecked(), *drawn);
}

void TgriddingForm::fillcrossval()
{
  // The table is filled only when the run was asked to cross-validate.
  if (!havejack) {
    // Emptying the table keeps the estimates of an earlier run from standing beside a newer grid.
    crossvalGrid->grid().clear();
    crossvalGrid->grid().setSize(0, 0);
    mseLabel->setText(QStringLiteral("N/A"));
    return;
  }
  QString mse;
  gridding::fillcrossval(crossvalGrid->grid(), *drawn, jack, mse);
  mseLabel->setText(mse);
}

// The common end of every change to the semivariogram. The bins are brought up to date before the
// plot and the squared error, which both read them.
void TgriddingForm::semicolumnsplot()
{
  if (!haveprepared) return;
  // The combo box decides the model: each redraw copies its index into vario, and an index of -1
  // (no item) becomes 0, Spherical.
  vario.model = std::max(modelCombo->currentIndex(), 0);
  rebin();
  gridding::semiplot(PaintBox1->graph(), *pts, bins, vario, numbins, countRadio->isChecked());
  r2Label->setText(g(gridding::sserror(bins, vario), 5));
  PaintBox1->redraw();
}

// numbins is the count asked for, binned the count that bins was made with. Callers check
// haveprepared first, since pts is dereferenced here.
void TgriddingForm::rebin()
{
  // The classes take a pass over all pairs: only a new number of them does.
  if (binned == numbins) return;
  gridding::calcbins(*pts, numbins, bins);
  binned = numbins;
}

void TgriddingForm::optimButtonClick()
{
  if (!haveprepared || computing()) return;
  rebin();
  // optimize works on a copy, so vario is unchanged when it fails.
  gridding::Variogram best = vario;
  if (!gridding::optimize(bins, best)) return;
  vario.nugget = best.nugget;
  vario.scale = best.scale;
  vario.range = best.range;
  setedits();
  // vario must hold the new fit by now, because changing the index redraws at once. Setting the
  // same index emits no signal, hence the direct call in the other branch.
  if (modelCombo->currentIndex() != best.model)
    modelCombo->setCurrentIndex(best.model); // redraws
  else
    semicolumnsplot();
}
