#include "analyses/curvefit/sinusoidalForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "numerics/hooks.h"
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
  AniIndicator1 = named(new QProgressBar(Layout1), "AniIndicator1");
  AniIndicator1->setRange(0, 0);
  AniIndicator1->setTextVisible(false);
  AniIndicator1->hide();
  side->addWidget(AniIndicator1);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  // The number of sinusoids and the phase stay as they were at the start of a computation.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(Button1), static_cast<QAbstractButton*>(closeButton),
                             static_cast<QAbstractButton*>(periodCheck)})
    addstartbutton(b);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(436, 436);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 0);
  PageControl1->addTab(Grid1, QStringLiteral("Residuals"));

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
  sinusoidal::Data d;
  if (!sinusoidal::readpairs(*fresh, d)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  data = std::move(d);
  valid = false;
  err = 0;
  enablepartials();
  pers = sinusoidal::defaultperiods(data);
  for (int k = 1; k <= 8; ++k) Edit[k]->setText(general(pers[k], 4));
  compute();
  if (err == 0) show();
}

void TsinusoidalForm::enablepartials()
{
  const int m = nCombo->currentIndex() + 1;
  for (int k = 1; k <= 8; ++k) {
    const bool on = k <= m || k == 1;
    rowLabels[k]->setVisible(on);
    Edit[k]->setVisible(on);
    ampLabels[k]->setVisible(on);
    phaseLabels[k]->setVisible(on);
  }
}

void TsinusoidalForm::compute()
{
  RunGuard guard(this);
  if (!guard || !columns || data.n == 0) return;
  err = 0;
  const int m = nCombo->currentIndex() + 1;
  const auto phase = static_cast<sinusoidal::Phase>(phaseCombo->currentIndex());
  const int ma = sinusoidal::basiscount(m, phase);
  if (data.n < ma) {
    err = 1;
    dialogs().error(QStringLiteral("Need at least ") + QString::number(ma) + QStringLiteral(" data points"));
    return;
  }
  BusyScope busyscope(this);
  AniIndicator1->show();
  pumpevents();
  if (periodCheck->isChecked()) {
    for (int k = 1; k <= m; ++k) {
      pers[k] = sinusoidal::search(data, pers, k, phase, [] { pumpevents(); });
      Edit[k]->setText(general(pers[k], 4));
    }
  } else {
    for (int k = 1; k <= 8; ++k) {
      double v = 0;
      if (parsenumber(Edit[k]->text().trimmed().toStdString(), v)) pers[k] = v;
    }
  }
  pumpevents();
  sinusoidal::Fit f = sinusoidal::fit(data, pers, m, phase);
  pumpevents();
  err = f.err;
  if (err == 0) {
    chi2Label->setText(f.chi2text);
    akaikeLabel->setText(f.akaiketext);
    r2Label->setText(f.r2text);
    pLabel->setText(f.ptext);
    constLabel->setText(f.consttext);
    for (int k = 1; k <= 8; ++k) {
      ampLabels[k]->setText(f.amplitudetext[k]);
      phaseLabels[k]->setText(f.phasetext[k]);
    }
    shown = std::move(f);
    valid = true;
    columnsplot();
    fillgrid();
  }
  AniIndicator1->hide();
}

void TsinusoidalForm::columnsplot()
{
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
