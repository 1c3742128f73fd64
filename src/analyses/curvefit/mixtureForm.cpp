#include "analyses/curvefit/mixtureForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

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
  Grid2->setFixed(1, 1);
  PageControl1->addTab(Grid2, QStringLiteral("Assignments"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/mixture.htm"));

  auto refit = [this] {
    compute();
    columnsplot();
  };
  connect(modelCombo, &QComboBox::currentIndexChanged, this, refit);
  connect(groupSpin, &QSpinBox::valueChanged, this, refit);
  connect(kdeCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(binsSpin, &QSpinBox::valueChanged, this, [this](int v) {
    options.numbins = v;
    columnsplot();
  });
  auto edited = [this](double& target) {
    return [this, &target](const QString& text) {
      double v = 0;
      if (!parsenumber(text.trimmed().toStdString(), v)) return;
      target = v;
      columnsplot();
    };
  };
  connect(startEdit, &QLineEdit::textEdited, this, edited(options.startbin));
  connect(endEdit, &QLineEdit::textEdited, this, edited(options.endbin));
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(720, 480);
}

void TmixtureForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  mixture::Values v;
  if (!mixture::readvalues(*fresh, v)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  values = std::move(v);
  compute();
  options.numbins = grhistbins(values.vecorg);
  options.startbin = options.endbin = MISSING_VALUE;
  columnsplot();
  show();
}

void TmixtureForm::compute()
{
  if (!columns || values.N < 5) return;
  fit = mixture::compute(values.vecorg, values.N, groupSpin->value(),
                         static_cast<mixture::Family>(modelCombo->currentIndex() + 1), [] { return platformRandom(); });
  lhoodLabel->setText(fit.lhoodtext);
  akaLabel->setText(fit.akatext);
  fillgrid();
}

void TmixtureForm::fillgrid() { mixture::fillgrids(Grid1->grid(), Grid2->grid(), values, fit); }

void TmixtureForm::columnsplot()
{
  if (!columns || values.N < 5) return;
  options.kde = kdeCheck->isChecked();
  options.flip = flipCheck->isChecked();
  mixture::plot(PaintBox1->graph(), values.vecorg, fit, options);
  PaintBox1->redraw();
  const QSignalBlocker block(binsSpin);
  binsSpin->setValue(options.numbins);
  if (!ismissing(options.startbin)) startEdit->setText(QString::fromStdString(formatresult(options.startbin, 4)));
  if (!ismissing(options.endbin)) endEdit->setText(QString::fromStdString(formatresult(options.endbin, 4)));
}
