/*
 * Lets the user split one column into mixture components and see the result as a graph and two
 * grids. A new selection and a change of distribution or group count both end in the same task,
 * which works on its own copy of the values and on settings read beforehand. The task returns a
 * closure that replaces the held values and fit together, then refreshes labels, grids and graph.
 * Changes of bins, limits or check boxes only redraw from the held fit. Drawing also writes the
 * bins and limits back into their controls, so those writes must not trigger another drawing.
 */
#include "analyses/curvefit/mixtureForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "graphics/grhistogram.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TmixtureForm::TmixtureForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Mixture analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  side->addLayout(form);
  modelCombo = named(new QComboBox, "modelCombo");
  // The order must follow mixture::Family, because start() casts the index plus 1: Exponential at
  // index 1 becomes 2.
  modelCombo->addItems({QStringLiteral("Normal"), QStringLiteral("Exponential"), QStringLiteral("Poisson")});
  form->addRow(QStringLiteral("Distributions"), modelCombo);
  groupSpin = named(new QSpinBox, "groupSpin");
  groupSpin->setRange(1, 8);
  groupSpin->setValue(2);
  form->addRow(QStringLiteral("Groups:"), groupSpin);
  lhoodLabel = named(new QLabel, "lhoodLabel");
  form->addRow(QStringLiteral("Log lk.hood:"), lhoodLabel);
  akaLabel = named(new QLabel, "akaLabel");
  form->addRow(QStringLiteral("Akaike IC:"), akaLabel);
  binsSpin = named(new QSpinBox, "binsSpin");
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(1);
  form->addRow(QStringLiteral("Bins:"), binsSpin);
  startEdit = named(new QLineEdit, "startEdit");
  form->addRow(QStringLiteral("Start:"), startEdit);
  endEdit = named(new QLineEdit, "endEdit");
  form->addRow(QStringLiteral("End:"), endEdit);
  kdeCheck = named(new QCheckBox(QStringLiteral("Kernel density")), "kdeCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes")), "flipCheck");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(kdeCheck);
  side->addWidget(flipCheck);
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(390, 345), side);
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 0);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  // fillgrids puts headings in row 0 of both grids, and here also the row names in column 0.
  Grid2->setFixed(1, 1);
  PageControl1->addTab(Grid2, QStringLiteral("Assignments"));
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/mixture.htm"));
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  // Connected after the initial values are set, so filling the combo and setting the spins calls
  // no slot.
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(groupSpin, &QSpinBox::valueChanged, this, [this] { compute(); });
  connect(kdeCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(binsSpin, &QSpinBox::valueChanged, this, [this](int v) {
    options.numbins = v;
    columnsplot();
  });
  // Makes a slot bound to one limit in options; text that does not parse leaves that limit and the
  // graph as they were.
  auto edited = [this](double& target) {
    return [this, &target](const QString& text) {
      double v = 0;
      if (!parsenumber(text.trimmed().toStdString(), v)) return;
      target = v;
      columnsplot();
    };
  };
  // textEdited, unlike textChanged, is not emitted by setText, so the limits columnsplot() writes
  // do not come back here.
  connect(startEdit, &QLineEdit::textEdited, this, edited(options.startbin));
  connect(endEdit, &QLineEdit::textEdited, this, edited(options.endbin));
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(720, 480);
}

void TmixtureForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto v = std::make_shared<mixture::Values>();
  // A refused selection is freed here, before anything held by the window changes.
  if (!mixture::readvalues(*fresh, *v)) {
    freecolumns(fresh);
    return;
  }
  show();
  holdcolumns(fresh);
  start(v, true);
}

void TmixtureForm::compute()
{
  // readvalues refuses fewer than 5 values, so a smaller N means that no fit has been published
  // yet.
  if (computing() || !columns || values.N < 5) return;
  start(std::make_shared<const mixture::Values>(values), false);
}

void TmixtureForm::start(std::shared_ptr<const mixture::Values> v, bool newselection)
{
  // Five EM runs of up to 10000 iterations over the distinct values: in a task.
  const int g = groupSpin->value();
  const auto family = static_cast<mixture::Family>(modelCombo->currentIndex() + 1);
  // Becomes null if the window is destroyed while the task runs; the publisher then does nothing.
  QPointer<TmixtureForm> self(this);
  runtask([self, v, g, family, newselection](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    // The deviates only place the starting means, one per group and run: 2 groups take 10 draws.
    // Fitting the same values again can therefore start elsewhere.
    auto f = std::make_shared<mixture::Fit>(mixture::compute(
        v->vecorg, v->N, g, family, [] { return platformRandom(); }, mixture::maxiterations, context.keepgoing()));
    // A stopped fit publishes nothing, so the previous values and fit stay on show.
    if (f->stopped) return {};
    return [self, v, f, newselection] {
      if (!self) return;
      TmixtureForm& w = *self;
      w.values = *v;
      // Moves the fit out of the shared object, so the publisher can deliver it only once.
      w.fit = std::move(*f);
      // Missing limits make plot() take them from the new data; a refit of the held values keeps
      // the user's bins and limits.
      if (newselection) {
        w.options.numbins = grhistbins(w.values.vecorg);
        w.options.startbin = w.options.endbin = MISSING_VALUE;
      }
      w.lhoodLabel->setText(w.fit.lhoodtext);
      w.akaLabel->setText(w.fit.akatext);
      w.fillgrid();
      w.columnsplot();
    };
  });
}

void TmixtureForm::fillgrid() { mixture::fillgrids(Grid1->grid(), Grid2->grid(), values, fit); }

void TmixtureForm::columnsplot()
{
  if (!columns || values.N < 5) return;
  options.kde = kdeCheck->isChecked();
  options.flip = flipCheck->isChecked();
  mixture::plot(PaintBox1->graph(), values.vecorg, fit, options);
  PaintBox1->redraw();
  // Without the block, setValue would emit valueChanged and enter this method again.
  const QSignalBlocker block(binsSpin);
  binsSpin->setValue(options.numbins);
  // The field shows a shortened number, while options keeps the full value until the user edits
  // the text.
  if (!ismissing(options.startbin)) startEdit->setText(QString::fromStdString(formatresult(options.startbin, 4)));
  if (!ismissing(options.endbin)) endEdit->setText(QString::fromStdString(formatresult(options.endbin, 4)));
}
