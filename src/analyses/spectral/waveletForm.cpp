/*
 * Builds the window of the continuous wavelet transform and runs each computation as a background
 * task. A new selection, a changed option and the Recompute button all lead to start, which notes
 * the control settings, computes and draws away from the widgets, and returns a closure that
 * stores series, lag, interval and result together. The cone, significance and scale controls need
 * no new transform: columnsplot and columnsplot2 redraw from the stored result. The flag computed
 * guards the code that reads that result.
 */
#include "analyses/spectral/waveletForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <cmath>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

// The controls get their initial values before any signal is connected, so building the window
// starts no computation and no drawing.
TwaveletForm::TwaveletForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Continuous wavelet transform"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  side->addWidget(new QLabel(QStringLiteral("Basis function"), Layout1));
  basisCombo = named(new QComboBox(Layout1), "basisCombo");
  // The position in this list is passed on as Options::basis, so the order must match the
  // numbering that wavelet::compute expects.
  basisCombo->addItems({QStringLiteral("Morlet"), QStringLiteral("Paul, m=4"), QStringLiteral("DOG, m=2"),
                        QStringLiteral("DOG, m=6")});
  side->addWidget(basisCombo);
  auto check = [&](const char* caption, const char* name, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), Layout1), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  powerCheck = check("Power", "powerCheck", true);
  linearCheck = check("Linear scale units", "linearCheck", false);
  coiCheck = check("Cone of influence", "coiCheck", true);
  sigCheck = check("p=0.05 signif. level", "sigCheck", false);
  auto* form = new QFormLayout;
  Label1 = named(new QLabel(QStringLiteral("Lag:"), Layout1), "Label1");
  lagEdit = named(new QLineEdit(QStringLiteral("0"), Layout1), "lagEdit");
  form->addRow(Label1, lagEdit);
  intervalEdit = named(new QLineEdit(QStringLiteral("1"), Layout1), "intervalEdit");
  form->addRow(QStringLiteral("Sample interval:"), intervalEdit);
  side->addLayout(form);
  computeButton = named(new QPushButton(QStringLiteral("Recompute"), Layout1), "computeButton");
  side->addWidget(computeButton);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  // The lag is disabled to match sigCheck, which starts unticked; its toggle handler keeps the two
  // in step.
  Label1->setEnabled(false);
  lagEdit->setEnabled(false);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* side2 = new QVBoxLayout;
  PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Filter"), "PaintBox2", QSize(419, 380), side2);
  scaleTrack = named(new QSlider(Qt::Horizontal, Layout1), "scaleTrack");
  scaleTrack->setRange(1, 100);
  scaleTrack->setValue(1);
  side2->addWidget(scaleTrack);
  auto* form2 = new QFormLayout;
  scaleLabel = named(new QLabel(Layout1), "scaleLabel");
  logscaleLabel = named(new QLabel(Layout1), "logscaleLabel");
  form2->addRow(QStringLiteral("Scale:"), scaleLabel);
  form2->addRow(QStringLiteral("log2 scale:"), logscaleLabel);
  side2->addLayout(form2);
  filtcoiCheck = named(new QCheckBox(QStringLiteral("Cone of influence"), Layout1), "filtcoiCheck");
  side2->addWidget(filtcoiCheck);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton2");
  side2->addWidget(graphsetButton2);
  side2->addStretch(1);

  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/wavelet.htm"));
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(computeButton);
  addstartbutton(closeButton);

  connect(basisCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(powerCheck, &QCheckBox::toggled, this, [this] { compute(); });
  // Linear units are no input of the transform itself, but they change both the scalogram and the
  // table, and the task rebuilds both.
  connect(linearCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(coiCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  // Ticking the box redraws with the lag of the stored result. A newly typed lag counts only once
  // Recompute has read the field.
  connect(sigCheck, &QCheckBox::toggled, this, [this](bool on) {
    Label1->setEnabled(on);
    lagEdit->setEnabled(on);
    columnsplot();
  });
  connect(scaleTrack, &QSlider::valueChanged, this, [this] { columnsplot2(); });
  connect(filtcoiCheck, &QCheckBox::toggled, this, [this] { columnsplot2(); });
  connect(computeButton, &QPushButton::clicked, this, &TwaveletForm::computeButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox2);
  });
  resize(700, 500);
}

// Refuses to begin while a task runs, because vec may be replaced below. A column that cannot be
// read or prepared leaves the stored series and results as they were.
void TwaveletForm::execute()
{
  if (computing()) return;
  std::vector<double> values;
  if (!readonecolumn(values, true)) return;
  TarrayD fresh;
  QString error;
  if (!wavelet::prepare(values, fresh, error)) {
    dialogs().error(error);
    return;
  }
  // Shared as const, so the task and its publisher copy a pointer and not the values.
  auto series = std::make_shared<const TarrayD>(std::move(fresh));
  // A window without results computes on this series again (Recompute, its options) if this run
  // is stopped.
  if (!computed) vec = *series;
  // A new series starts without lag and with unit sampling interval.
  start(series, 0, 1);
  show();
}

// Repeats the transform with the stored lag and interval, not with the text now in the edit
// fields. Without a stored series it does nothing.
void TwaveletForm::compute()
{
  // The task gets its own copy of the series, as publishing a result assigns vec.
  if (!computing() && highindex(vec) > 0) start(std::make_shared<const TarrayD>(vec), lagval, interval);
}

// Reads every setting from the widgets before the task begins, so that the task itself touches
// none of them. A stopped task returns an empty publisher, and the previous results stay with
// their own lag and interval.
void TwaveletForm::start(std::shared_ptr<const TarrayD> series, double lag, double iv)
{
  if (computing()) return;
  wavelet::Options o;
  o.basis = basisCombo->currentIndex();
  o.power = powerCheck->isChecked();
  o.lag = lag;
  // The scalogram of tens of thousands of values takes long to draw and to write out too: the
  // graphs and the table are made in the task, and shown at once.
  const bool linear = linearCheck->isChecked(), coi = coiCheck->isChecked(), sig = sigCheck->isChecked(),
             filtcoi = filtcoiCheck->isChecked();
  const int track = scaleTrack->value();
  const PreparedGraph plot = PaintBox1->prepare(), filter = PaintBox2->prepare();
  auto grid = std::make_shared<CellGrid>();
  // The pointer becomes null if the window is destroyed while the task runs; the publisher tests
  // it before touching any member.
  QPointer<TwaveletForm> self(this);
  runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<wavelet::Result>();
    if (!wavelet::compute(*series, o, *out, context.keepgoing())) return {};
    // The graphs and the table of tens of thousands of times take a moment each: asked between.
    const auto going = [&context](double) { return !context.cancelled(); };
    if (!wavelet::columnsplot(plot.graph(), *out, iv, linear, coi, sig, going) || !plot.draw()) return {};
    // The returned k indexes the scales of the result, and the labels must use the same k as the
    // filter graph.
    const int k = wavelet::columnsplot2(filter.graph(), *out, iv, track, filtcoi);
    if (!filter.draw() || !wavelet::fillgrid(*grid, *out, iv, linear, going)) return {};
    // Scales are counted in samples, so the interval turns them into time units: scale 8 at
    // interval 0.5 is shown as 4, with log2 scale 2.
    const double s = out->scale[static_cast<std::size_t>(k)] * iv;
    const QString scale = QString::fromStdString(formatresult(s, 5)), logscale = QString::fromStdString(formatresult(std::log2(s), 5));
    return [=] {
      if (!self) return;
      // Series, lag, interval and result change in one call, so a later redraw or compute cannot
      // pair a result with the settings of another run.
      self->vec = *series;
      self->lagval = o.lag;
      self->interval = iv;
      // The result is moved out of the shared object, so this publisher is good for one call.
      self->res = std::move(*out);
      self->computed = true;
      self->PaintBox1->take(plot);
      self->PaintBox2->take(filter);
      self->scaleLabel->setText(scale);
      self->logscaleLabel->setText(logscale);
      self->Grid1->take(*grid);
    };
  });
}

void TwaveletForm::columnsplot()
{
  // Set before the test of computed, so the lag field follows the check box even in a window
  // without results.
  Label1->setEnabled(sigCheck->isChecked());
  lagEdit->setEnabled(sigCheck->isChecked());
  if (!computed) return;
  wavelet::columnsplot(PaintBox1->graph(), res, interval, linearCheck->isChecked(), coiCheck->isChecked(),
                       sigCheck->isChecked());
  PaintBox1->redraw();
}

// Redraws one scale along time for the slider position. The label arithmetic repeats that in start
// and must stay equal to it, or the labels would change at the first move of the slider.
void TwaveletForm::columnsplot2()
{
  if (!computed) return;
  const int k = wavelet::columnsplot2(PaintBox2->graph(), res, interval, scaleTrack->value(), filtcoiCheck->isChecked());
  const double s = res.scale[static_cast<std::size_t>(k)] * interval;
  scaleLabel->setText(QString::fromStdString(formatresult(s, 5)));
  logscaleLabel->setText(QString::fromStdString(formatresult(std::log2(s), 5)));
  PaintBox2->redraw();
}

// Rebuilds the table in the widget's own grid from the stored result; a finished task brings its
// own filled grid instead.
void TwaveletForm::fillgrid()
{
  if (computed) wavelet::fillgrid(Grid1->grid(), res, interval, linearCheck->isChecked());
}

void TwaveletForm::computeButtonClick()
{
  double lag = 0, iv = 0;
  if (!parsenumber(lagEdit->text().trimmed().toStdString(), lag)) {
    dialogs().error(QStringLiteral("Invalid numerical value for lag"));
    return;
  }
  // Written as a negated range so that NaN is refused too: 0 is accepted, 1 is not.
  if (!(lag >= 0 && lag < 1)) {
    dialogs().error(QStringLiteral("Lag must be between 0 and 1"));
    return;
  }
  // Both values are taken together or not at all: a lag kept from a refused "Recompute" would
  // change the next computation without the user having asked for it.
  if (!parsenumber(intervalEdit->text().trimmed().toStdString(), iv)) {
    dialogs().error(QStringLiteral("Invalid numerical value for sample interval"));
    return;
  }
  // Refuses zero, negative values and NaN; the scale labels take the logarithm of scale times
  // interval, which needs a positive product.
  if (!(iv > 0)) {
    dialogs().error(QStringLiteral("Sample interval must be positive"));
    return;
  }
  // The new lag and interval travel as arguments and are stored only when the task publishes, so a
  // stopped run leaves the old pair in force.
  if (!computing() && highindex(vec) > 0) start(std::make_shared<const TarrayD>(vec), lag, iv);
}
