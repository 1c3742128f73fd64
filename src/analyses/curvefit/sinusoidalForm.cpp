/*
 * Runs a window that fits a sum of sinusoids to two selected columns, with periods that are either
 * typed or searched for. execute() takes a new selection and compute() the one already kept; both
 * end in start(), which fits typed periods at once and sends a search to a background task. Either
 * way a good fit arrives in showresult(), which stores data, periods and fit together and then
 * redraws the graph and the grid from them. The task works on copies and leaves the widgets to the
 * function it returns.
 */
#include "analyses/curvefit/sinusoidalForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

TsinusoidalForm::TsinusoidalForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Sum-of-sinusoids fit"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  nCombo = named(new QComboBox(Layout1), "nCombo");
  for (int k = 1; k <= 8; ++k) nCombo->addItem(QString::number(k));
  form->addRow(QStringLiteral("Partials"), nCombo);
  phaseCombo = named(new QComboBox(Layout1), "phaseCombo");
  // The items stand in the order of the Phase values, since start() casts the index to the enum;
  // the plot styles below follow PlotStyle for the same reason.
  phaseCombo->addItems({QStringLiteral("Free"), QStringLiteral("Cosines"), QStringLiteral("Sines")});
  form->addRow(QStringLiteral("Phase"), phaseCombo);
  plotCombo = named(new QComboBox(Layout1), "plotCombo");
  plotCombo->addItems({QStringLiteral("Graph"), QStringLiteral("Points"), QStringLiteral("Spectrum")});
  form->addRow(QStringLiteral("Plot style"), plotCombo);
  periodCheck = named(new QCheckBox(QStringLiteral("Fit periods"), Layout1), "periodCheck");
  side->addWidget(periodCheck);

  auto* rows = new QGridLayout;
  side->addLayout(rows);
  rows->addWidget(new QLabel(QStringLiteral("Period"), Layout1), 0, 1);
  rows->addWidget(new QLabel(QStringLiteral("Amplitude"), Layout1), 0, 2);
  rows->addWidget(new QLabel(QStringLiteral("Phase"), Layout1), 0, 3);
  // Entry 0 of the arrays stays unused, so that k is at once the sinusoid's number, its index and
  // its grid row below the headings.
  for (int k = 1; k <= 8; ++k) {
    const QByteArray n = QByteArray::number(k);
    rowLabels[k] = named(new QLabel(QString::number(k), Layout1), ("Label" + n).constData());
    Edit[k] = named(new QLineEdit(Layout1), ("Edit" + n).constData());
    Edit[k]->setMaximumWidth(90);
    ampLabels[k] = named(new QLabel(Layout1), ("a" + n + "Label").constData());
    phaseLabels[k] = named(new QLabel(Layout1), ("p" + n + "Label").constData());
    rows->addWidget(rowLabels[k], k, 0);
    rows->addWidget(Edit[k], k, 1);
    rows->addWidget(ampLabels[k], k, 2);
    rows->addWidget(phaseLabels[k], k, 3);
  }
  auto* stats = new QFormLayout;
  side->addLayout(stats);
  auto label = [&](const char* name, const char* caption) {
    auto* l = named(new QLabel(Layout1), name);
    stats->addRow(QString::fromLatin1(caption), l);
    return l;
  };
  constLabel = label("constLabel", "Offset:");
  chi2Label = label("chi2Label", "Chi-sq:");
  akaikeLabel = label("akaikeLabel", "Akaike IC:");
  r2Label = label("r2Label", "R^2:");
  pLabel = label("pLabel", "p:");
  Button1 = named(new QPushButton(QStringLiteral("Compute"), Layout1), "Button1");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(Button1);
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* busyrow = new QHBoxLayout;
  side->addLayout(busyrow);
  AniIndicator1 = addbusyindicator(busyrow, QStringLiteral("AniIndicator1"));
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(Button1);
  addstartbutton(closeButton);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(436, 436);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 0);
  PageControl1->addTab(Grid1, QStringLiteral("Residuals"));

  // Connected after the combos are filled, because adding the first item already changes the
  // index. The number of partials, the phase and the period check start no fit; they take effect
  // at the next Compute.
  connect(nCombo, &QComboBox::currentIndexChanged, this, [this] { enablepartials(); });
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(Button1, &QPushButton::clicked, this, [this] { compute(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  enablepartials();
  resize(900, 560);
}

void TsinusoidalForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto d = std::make_shared<sinusoidal::Data>();
  if (!sinusoidal::readpairs(*fresh, *d)) {
    freecolumns(fresh);
    return;
  }
  // A new selection starts from the default periods, as the edits show them.
  const sinusoidal::Periods p = sinusoidal::defaultperiods(*d);
  std::array<QString, 9> typed;
  // start() parses these texts again when the periods are not searched, so the fit uses the
  // periods as displayed: for a range of 10 the third is the rounded text of 10 / 3, not 10 / 3
  // itself.
  for (int k = 1; k <= 8; ++k) typed[k] = general(p[k], 4);
  // False means that start() has not held the new columns, so they still have to be freed here.
  if (!start(d, p, typed, fresh)) freecolumns(fresh);
}

void TsinusoidalForm::enablepartials()
{
  const int m = nCombo->currentIndex() + 1;
  for (int k = 1; k <= 8; ++k) {
    // With nothing chosen the index is -1 and m is 0, yet the first row stays visible. Hidden rows
    // keep their texts, which compute() still reads.
    const bool on = k <= m || k == 1;
    rowLabels[k]->setVisible(on);
    Edit[k]->setVisible(on);
    ampLabels[k]->setVisible(on);
    phaseLabels[k]->setVisible(on);
  }
}

void TsinusoidalForm::compute()
{
  if (computing() || !columns || data.n == 0) return;
  std::array<QString, 9> typed;
  for (int k = 1; k <= 8; ++k) typed[k] = Edit[k]->text();
  // The fit gets its own copy of the data, which a later showresult() cannot change under it. No
  // columns are passed, as those in use are already held.
  start(std::make_shared<sinusoidal::Data>(data), pers, typed, nullptr);
}

// Returns false with err set when there are too few points or the immediate fit fails; fresh then
// still belongs to the caller. True means that fresh, if given, is held, but after a search is
// started the result is yet to come and a failed fit shows only later in err.
bool TsinusoidalForm::start(std::shared_ptr<const sinusoidal::Data> d, sinusoidal::Periods p,
                            std::array<QString, 9> typed, TcolumnsP fresh)
{
  const int m = nCombo->currentIndex() + 1;
  const auto phase = static_cast<sinusoidal::Phase>(phaseCombo->currentIndex());
  const int ma = sinusoidal::basiscount(m, phase);
  // Two free sinusoids have 5 coefficients and so need 5 pairs, although readpairs accepts 4.
  if (d->n < ma) {
    err = 1;
    dialogs().error(QStringLiteral("Need at least ") + QString::number(ma) + QStringLiteral(" data points"));
    return false;
  }
  if (!periodCheck->isChecked()) {
    // Typed periods: one fit, at once. A text that is no number keeps its period.
    for (int k = 1; k <= 8; ++k) {
      double v = 0;
      if (parsenumber(typed[k].trimmed().toStdString(), v)) p[k] = v;
    }
    const sinusoidal::Fit f = sinusoidal::fit(*d, p, m, phase);
    if (f.err != 0) {
      err = f.err;
      return false;
    }
    // Held before showresult(), whose call of columnsplot() draws with the held columns.
    if (fresh) holdcolumns(fresh);
    showresult(*d, p, typed, f);
    show();
    return true;
  }
  // The search of each period tries 2000 of them, each a fit: in a task.
  show();
  if (fresh) holdcolumns(fresh);
  // The window may be destroyed before the task ends; self is then null, which the returned
  // functions test before they touch it.
  QPointer<TsinusoidalForm> self(this);
  runtask([self, d, p, typed, m, phase](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, m)) return {};
    // Copies the task may change. Periods and texts beyond m pass through as they came.
    auto found = std::make_shared<sinusoidal::Periods>(p);
    auto texts = std::make_shared<std::array<QString, 9>>(typed);
    // Each search holds the periods found before it, so the loop must go upwards, and earlier
    // periods are not revisited. Progress counts in sinusoids: half-way through the third of four
    // it reports 2.5 of 4.
    for (int k = 1; k <= m; ++k) {
      (*found)[k] = sinusoidal::search(*d, *found, k, phase,
                                       [&context, k, m](double done) { return context.step(k - 1 + done, m); });
      // A stopped search still returns a period, so cancellation has to be asked about here before
      // the period is used.
      if (context.cancelled()) return {};
      (*texts)[k] = general((*found)[k], 4);
    }
    auto f = std::make_shared<const sinusoidal::Fit>(sinusoidal::fit(*d, *found, m, phase));
    if (f->err != 0)
      return [self, e = f->err] {
        if (!self) return;
        self->err = e;
        self->nothingshown();
      };
    // The shared pointers keep the data and the results alive until they have been shown.
    return [self, d, found, texts, f] {
      if (self) self->showresult(*d, *found, *texts, *f);
    };
  });
  return true;
}

void TsinusoidalForm::showresult(const sinusoidal::Data& d, const sinusoidal::Periods& p,
                                 const std::array<QString, 9>& typed, const sinusoidal::Fit& f)
{
  // Replaced together, and only after a good fit, so that the grid and the graph never pair a fit
  // with the data of another.
  data = d;
  pers = p;
  err = 0;
  for (int k = 1; k <= 8; ++k) Edit[k]->setText(typed[k]);
  chi2Label->setText(f.chi2text);
  akaikeLabel->setText(f.akaiketext);
  r2Label->setText(f.r2text);
  pLabel->setText(f.ptext);
  constLabel->setText(f.consttext);
  // Texts beyond m, and all phases of a fit with fixed phase, are empty and so clear what an
  // earlier fit left in the labels.
  for (int k = 1; k <= 8; ++k) {
    ampLabels[k]->setText(f.amplitudetext[k]);
    phaseLabels[k]->setText(f.phasetext[k]);
  }
  shown = f;
  valid = true;
  columnsplot();
  fillgrid();
}

void TsinusoidalForm::columnsplot()
{
  // The held columns give the plot its axis names and row symbols, data and shown the numbers, so
  // it needs both.
  if (!valid || !columns) return;
  sinusoidal::plot(PaintBox1->graph(), *columns, data, shown,
                   static_cast<sinusoidal::PlotStyle>(plotCombo->currentIndex()));
  PaintBox1->redraw();
}

void TsinusoidalForm::fillgrid()
{
  if (!valid) return;
  sinusoidal::fillgrid(Grid1->grid(), data, shown);
}
