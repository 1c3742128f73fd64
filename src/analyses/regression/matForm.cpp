/*
 * Builds the modern analog window, runs its calculations as tasks and shows what they return.
 * execute, newdistance and compute all lead to start, whose finished results come back through
 * showresults, the one place where the stored data, dissimilarities and estimates are replaced.
 * The dissimilarities are kept between runs, so a recomputation with other options reuses them.
 * The semivariogram lives in semi, which the edits, the bin count and the optimizer change in
 * place before semiplot redraws it.
 */
#include "analyses/regression/matForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "analyses/regression/matcalibration.h"
#include "graphics/grhistogram.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

constexpr int maxbins = 10000;

QString gen(double x, int digits)
{
  return QString::fromStdString(formatresult(x, digits, decimalseparator()));
}

bool readfloat(const QString& text, double& value)
{
  return parsenumber(text.toStdString(), decimalseparator(), value);
}

} // namespace

// Creates the widgets with their starting values first and connects the signals last, so that
// setting those values starts no computation or drawing. The entries of weightCombo, corrCombo and
// modelCombo must keep the order of mat::Weighting, mat::Measure and mat::Model, because the list
// index is passed on as the enum value.
TmatForm::TmatForm(QWidget* owner) : CalibrationForm(owner, QStringLiteral("Modern Analog Technique"))
{
  // Plot.
  {
    QVBoxLayout* side = plotside();
    auto* form = new QFormLayout;
    weightCombo = named(new QComboBox, "weightCombo");
    weightCombo->addItems({QStringLiteral("Equal"), QStringLiteral("Inverse dissimilarity"), QStringLiteral("Inverse rank")});
    form->addRow(QStringLiteral("Weighting"), weightCombo);
    corrCombo = named(new QComboBox, "corrCombo");
    corrCombo->addItems({QStringLiteral("Manhattan"), QStringLiteral("Squared Euclidean"), QStringLiteral("Squared cosine"),
                         QStringLiteral("Canberra"), QStringLiteral("Sqrd std Euclidean"), QStringLiteral("Squared chord"),
                         QStringLiteral("Squared chi2"), QStringLiteral("Bray-Curtis")});
    corrCombo->setCurrentIndex(mat::SqrdChord);
    form->addRow(QStringLiteral("Dissimilarity measure"), corrCombo);
    distEdit = named(new QLineEdit, "distEdit");
    form->addRow(QStringLiteral("Dist. thresh.:"), distEdit);
    NanaEdit = named(new QLineEdit(QStringLiteral("5")), "NanaEdit");
    form->addRow(QStringLiteral("N analogs:"), NanaEdit);
    jumpEdit = named(new QLineEdit(gen(0, 4)), "jumpEdit");
    form->addRow(QStringLiteral("Jump level:"), jumpEdit);
    side->addLayout(form);
    jumpCheck = named(new QCheckBox(QStringLiteral("Jump method")), "jumpCheck");
    side->addWidget(jumpCheck);
    auto* stats = new QFormLayout;
    r2Label = named(new QLabel, "r2Label");
    stats->addRow(QStringLiteral("R2:"), r2Label);
    rmsepLabel = named(new QLabel, "rmsepLabel");
    stats->addRow(QStringLiteral("RMSEP:"), rmsepLabel);
    side->addLayout(stats);
    computeButton = named(new QPushButton(QStringLiteral("Recompute")), "computeButton");
    side->addWidget(computeButton);
    graphsetButton1 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton1");
    side->addWidget(graphsetButton1);
    addplotpage(side);
  }
  // Dissimilarities.
  {
    auto* side = new QVBoxLayout;
    graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton2");
    side->addWidget(graphsetButton2);
    side->addStretch(1);
    PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Dissimilarities"), "PaintBox2", QSize(469, 416), side);
  }
  // Semivariogram.
  {
    auto* side = new QVBoxLayout;
    auto* form = new QFormLayout;
    modelCombo = named(new QComboBox, "modelCombo");
    modelCombo->addItems({QStringLiteral("Spherical"), QStringLiteral("Exponential"), QStringLiteral("Gaussian"), QStringLiteral("Cubic")});
    form->addRow(QStringLiteral("Model:"), modelCombo);
    nuggetEdit = named(new QLineEdit, "nuggetEdit");
    form->addRow(QStringLiteral("Nugget:"), nuggetEdit);
    rangeEdit = named(new QLineEdit, "rangeEdit");
    form->addRow(QStringLiteral("Range:"), rangeEdit);
    scaleEdit = named(new QLineEdit, "scaleEdit");
    form->addRow(QStringLiteral("Scale:"), scaleEdit);
    side->addLayout(form);
    optimButton = named(new QPushButton(QStringLiteral("Optimize")), "optimButton");
    side->addWidget(optimButton);
    auto* stats = new QFormLayout;
    r2matLabel = named(new QLabel, "r2matLabel");
    stats->addRow(QStringLiteral("SSerror:"), r2matLabel);
    binsEdit = named(new QLineEdit(QStringLiteral("10")), "binsEdit");
    stats->addRow(QStringLiteral("Bins:"), binsEdit);
    side->addLayout(stats);
    auto* group = new QGroupBox(QStringLiteral("Plot"));
    auto* g = new QVBoxLayout(group);
    semiRadio = named(new QRadioButton(QStringLiteral("Semivariogram")), "semiRadio");
    countRadio = named(new QRadioButton(QStringLiteral("Distance counts")), "countRadio");
    semiRadio->setChecked(true);
    g->addWidget(semiRadio);
    g->addWidget(countRadio);
    side->addWidget(group);
    graphsetButton3 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton3");
    side->addWidget(graphsetButton3);
    side->addStretch(1);
    PaintBox3 = addgraphpage(PageControl1, QStringLiteral("Semivariogram"), "PaintBox3", QSize(469, 416), side);
  }
  addgridpages();
  for (GraphView* v : {PaintBox2, PaintBox3}) v->graph()->axes = true;

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { newdistance(); });
  connect(graphsetButton1, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] { graphsettings(PaintBox2); });
  connect(graphsetButton3, &QPushButton::clicked, this, [this] { graphsettings(PaintBox3); });

  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { semiplot(); });
  // The model's edits act while being typed; text that is no number yet waits for the end of
  // the edit, which reports it.
  auto modeledit = [this](QLineEdit* edit, double mat::Semivariogram::*field, bool positive) {
    // textEdited comes only from typing, not from setText, so the rounded text that showmodel
    // writes never replaces the exact values in semi.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field, positive] {
      double v = 0;
      // The model is undefined unless the range is above 0: the 0 met on the way to typing 0.5 is
      // passed over, and semi keeps its last valid range.
      if (!readfloat(edit->text(), v) || (positive && !(v > 0))) return;
      semi.*field = v;
      semiplot();
    });
    connect(edit, &QLineEdit::editingFinished, this, [edit] {
      double v = 0;
      if (!readfloat(edit->text(), v)) strtofloat(edit->text(), v);
    });
  };
  modeledit(nuggetEdit, &mat::Semivariogram::nugget, false);
  modeledit(rangeEdit, &mat::Semivariogram::range, true);
  modeledit(scaleEdit, &mat::Semivariogram::scale, false);
  connect(binsEdit, &QLineEdit::textChanged, this, [this] {
    int n = -1;
    if (!parseinteger(binsEdit->text().toStdString(), n)) n = -1;
    if (n > 0 && n <= maxbins) {
      semi.numbins = n;
      semiplot();
    }
  });
  // Switching the choice makes both buttons emit toggled; testing on draws the graph once, for the
  // button just selected.
  connect(semiRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) semiplot();
  });
  connect(countRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) semiplot();
  });
  connect(optimButton, &QPushButton::clicked, this, [this] { optimButtonClick(); });
  resize(900, 580);
}

void TmatForm::replot()
{
  if (havedata) plot();
}

// Reads the selection into a Data of its own, not into d, which changes only when showresults
// takes over finished results. Passing no known dissimilarities makes start compute them afresh.
void TmatForm::execute()
{
  auto got = std::make_shared<mat::Data>();
  TmyarrayP fresh = readselection(*got, &mat::readdata);
  if (!fresh) return;
  // The analog count cannot exceed the candidates of the leave-one-out estimates.
  mat::ReconOptions o;
  // A count unusable for the new data is replaced without a message: with 5 modern samples at most
  // 4 analogs are possible, so a typed 5 becomes 4. showresults writes the count used back to the
  // edit.
  if (!parseinteger(NanaEdit->text().toStdString(), o.nretain) || o.nretain < 1 || o.nretain > mat::maxanalogs(got->nmod))
    o.nretain = std::min(5, mat::maxanalogs(got->nmod));
  // The threshold comes from the new dissimilarities.
  if (!options(o, false)) {
    freearray(fresh);
    return;
  }
  show();
  holdarray(fresh);
  start(got, nullptr, o, true);
}

// Does nothing before the first results or while a task runs. With estimate false only the
// dissimilarities and the threshold are renewed; the estimates shown stay until the next run that
// estimates.
void TmatForm::newdistance()
{
  if (!havedata || computing()) return;
  start(std::make_shared<const mat::Data>(d), nullptr, mat::ReconOptions{}, false);
}

// Stops at the first unusable entry, so o may be partly filled on false. With typed false the
// caller's nretain stays and start fills in the threshold, since the number in distEdit belongs to
// earlier dissimilarities.
bool TmatForm::options(mat::ReconOptions& o, bool typed)
{
  if (typed) {
    if (!strtoint(NanaEdit->text(), o.nretain)) return false;
    const int most = mat::maxanalogs(d.nmod);
    if (o.nretain < 1 || o.nretain > most) {
      dialogs().error(QStringLiteral("N analogs must be between 1 and %1").arg(most));
      return false;
    }
  }
  if (!strtofloat(jumpEdit->text(), o.jump_threshold)) return false;
  if (typed && !strtofloat(distEdit->text(), o.dist_threshold)) return false;
  o.weighting = std::max(weightCombo->currentIndex(), 0);
  o.jump = jumpCheck->isChecked();
  return true;
}

// Hands the stored dissimilarities to start, so the threshold typed in distEdit takes effect. True
// means that the task was started, not that it has finished.
bool TmatForm::compute()
{
  if (!havedata || computing()) return false;
  mat::ReconOptions o;
  if (!options(o, true)) return false;
  start(std::make_shared<const mat::Data>(d), distances, o, true);
  return true;
}

// The measure is read from the combo box before the task begins and the inputs are captured by
// value, so the work itself touches no widget; only the returned publisher does.
void TmatForm::start(std::shared_ptr<const mat::Data> data, std::shared_ptr<const Distances> known,
                     const mat::ReconOptions& typed, bool estimate)
{
  // The dissimilarities of every pair of samples, their threshold and the estimates from them take
  // seconds for thousands of samples: in a task. Without dissimilarities known they are made
  // with the measure shown, and the threshold made with them is the one used.
  const int measure = std::max(corrCombo->currentIndex(), 0);
  // The window may be destroyed while the task runs; the pointer then becomes null and the
  // publisher does nothing.
  QPointer<TmatForm> self(this);
  runtask([self, data, known, typed, estimate, measure](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    const mat::Data& dd = *data;
    // The dissimilarities are the first half of the work when the estimates follow.
    const double share = known ? 0 : estimate ? 0.5 : 1;
    // Maps a routine's progress from 0 to 1 onto its slice of the whole. With share 0.5 the modern
    // dissimilarities take 0 to 0.2, the threshold 0.2 to 0.4, the downcore ones 0.4 to 0.5, and
    // the two recon calls 0.5 to 0.9 and 0.9 to 1. With known dissimilarities share is 0 and recon
    // starts at 0.
    const auto part = [&context](double from, double to) {
      return [&context, from, to](double f) { return context.step(from + (to - from) * f, 1); };
    };
    std::shared_ptr<const Distances> dist = known;
    mat::ReconOptions o = typed;
    if (!dist) {
      auto made = std::make_shared<Distances>();
      mat::dissimilarity(measure, made->moddist, dd.modernarr, dd.modernarr, dd.nmod, dd.nmod, dd.ntax,
                         part(0, 0.4 * share));
      // A routine told to stop returns early with unusable output, so this test must come before
      // the next step reads it. The empty publisher then leaves the window's results as they were.
      if (context.cancelled()) return {};
      // The threshold in effect is the number "Dist. thresh." shows, as "Recompute" reads it.
      made->threshold = mat::shownthreshold(
          mat::compute_threshold(made->moddist, dd.nmod, made->vec, made->ndist, part(0.4 * share, 0.8 * share)));
      if (context.cancelled()) return {};
      mat::dissimilarity(measure, made->crossdist, dd.palarr, dd.modernarr, dd.npal, dd.nmod, dd.ntax,
                         part(0.8 * share, share));
      if (context.cancelled()) return {};
      o.dist_threshold = made->threshold;
      dist = made;
    }
    auto est = std::make_shared<Estimates>();
    if (estimate) {
      est->options = o;
      // With leaveout true a modern sample is not its own candidate; otherwise it would find
      // itself at dissimilarity 0 and the error would look too small.
      mat::recon(dist->moddist, dd.env, est->modrecon, dd.nmod, dd.nmod, true, o, part(share, share + 0.8 * (1 - share)));
      if (context.cancelled()) return {};
      mat::recon(dist->crossdist, dd.env, est->palrecon, dd.nmod, dd.npal, false, o, part(share + 0.8 * (1 - share), 1));
      if (context.cancelled()) return {};
      if (!mat::setup(est->semi, dist->moddist, dd.env, dd.nmod, part(1, 1))) return {};
    }
    return [self, data, dist, est, estimate] {
      if (self) self->showresults(data, dist, estimate ? est.get() : nullptr);
    };
  });
}

// Stores the results first and draws afterwards, because plot, plotdistances and semiplot read the
// members. est is null after newdistance; otherwise its vectors are moved out, leaving it spent.
void TmatForm::showresults(std::shared_ptr<const mat::Data> data, std::shared_ptr<const Distances> dist, Estimates* est)
{
  // compute passes the stored pointer back, so fresh is then false and the threshold the user
  // typed stays in the edit.
  const bool fresh = dist != distances;
  d = *data;
  distances = dist;
  havedata = true;
  settitles();
  PaintBox2->graph()->xlabeltext = QStringLiteral("Distance");
  PaintBox2->graph()->ylabeltext = QStringLiteral("Frequency");
  if (fresh) distEdit->setText(gen(distances->threshold, 4));
  if (!est) {
    dist_threshold = distances->threshold;
    return;
  }
  dist_threshold = est->options.dist_threshold;
  NanaEdit->setText(QString::number(est->options.nretain));
  modrecon = std::move(est->modrecon);
  palrecon = std::move(est->palrecon);
  semi = std::move(est->semi);
  showmodel(5);
  const double rmsep = calibration::rms(modrecon, d.env, d.nmod);
  rmsepLabel->setText(ismissing(rmsep) ? calibration::notcomputable() : gen(rmsep, 4));
  plot();
  plotdistances();
  semiplot();
  calibration::fillrecon(Grid1->grid(), *arr, d.nmod, d.npal, palrecon);
  calibration::fillcrossval(Grid2->grid(), *arr, d.nmod, d.env, modrecon);
}

void TmatForm::showmodel(int digits)
{
  nuggetEdit->setText(gen(semi.nugget, digits));
  rangeEdit->setText(gen(semi.range, digits));
  scaleEdit->setText(gen(semi.scale, digits));
}

void TmatForm::plot()
{
  if (!havedata || highindex(modrecon) < d.nmod) return;
  observed(d.env, modrecon, d.nmod, r2Label);
}

// vec is ascending, so vec[ndist] is the largest dissimilarity and ends the histogram's span from
// 0. Without a known pair the graph stays empty.
void TmatForm::plotdistances()
{
  grcontextP grc = PaintBox2->graph();
  grclear(grc);
  if (distances && distances->ndist > 0) {
    double start = 0, finish = distances->vec[distances->ndist];
    grhistogram(grc, distances->vec, 1, 1, 0xFF0000FFu, 50, start, finish, false, false, false, false, false, true);
  }
  grautoscale(grc, false, true);
  PaintBox2->redraw();
}

// The bins are rebuilt on every drawing because numbins may have changed, and this comes before
// the graph and sserror, which both read the bin means.
void TmatForm::semiplot()
{
  if (!havedata || highindex(semi.dvec) < 0 || semi.bincount.empty()) return;
  mat::calcbins(semi);
  grcontextP grc = PaintBox3->graph();
  grclear(grc);
  const int model = std::max(modelCombo->currentIndex(), 0);
  mat::semiplot(grc, semi, model, countRadio->isChecked());
  const double e = mat::sserror(semi, model);
  r2matLabel->setText(ismissing(e) ? QString() : gen(e, 5));
  PaintBox3->redraw();
}

// Fits the bins left by the last semiplot. The model shown goes in through model and the best one
// comes out; on failure the edits and the list stay as they are.
void TmatForm::optimButtonClick()
{
  if (!havedata || semi.bincount.empty()) return;
  int model = std::max(modelCombo->currentIndex(), 0);
  QString error;
  if (!mat::optimize(semi, model, error)) {
    dialogs().error(error);
    return;
  }
  showmodel(6);
  {
    // Without the blocker a changed index would call semiplot through its signal; the call below
    // draws once and also covers a fit that keeps the same model.
    const QSignalBlocker quiet(modelCombo);
    modelCombo->setCurrentIndex(model);
  }
  semiplot();
}
