#include "analyses/timeseries/markovForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

TmarkovForm::TmarkovForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Markov chain"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);
  Grid1 = named(new ResultGrid(Layout1), "Grid1");
  row->addWidget(Grid1, 1);
  setmainview(Grid1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Matrix"), Layout1));
  matrixCombo = named(new QComboBox(Layout1), "matrixCombo");
  matrixCombo->addItems({QStringLiteral("Transition frequencies"), QStringLiteral("Transition probabilities"),
                         QStringLiteral("Expected frequencies"), QStringLiteral("Expected probabilities")});
  side->addWidget(matrixCombo);
  embedCheck = named(new QCheckBox(QStringLiteral("Embedded (no repeats)"), Layout1), "embedCheck");
  side->addWidget(embedCheck);
  auto* labels = new QGridLayout;
  side->addLayout(labels);
  labels->addWidget(new QLabel(QStringLiteral("chi2:"), Layout1), 0, 0);
  chi2Label = named(new QLabel(Layout1), "chi2Label");
  labels->addWidget(chi2Label, 0, 1);
  labels->addWidget(new QLabel(QStringLiteral("p:"), Layout1), 1, 0);
  pLabel = named(new QLabel(Layout1), "pLabel");
  labels->addWidget(pLabel, 1, 1);
  side->addStretch(1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/markov.htm"));
  connect(matrixCombo, &QComboBox::currentIndexChanged, this, &TmarkovForm::fillgrid);
  connect(embedCheck, &QCheckBox::toggled, this, [this] {
    compute();
    fillgrid();
  });
  resize(520, 320);
}

void TmarkovForm::execute()
{
  TcolumnsP columns = nullptr;
  if (!mainForm || !mainForm->getcolumns(columns)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freecolumns(columns);
  };
  if (columns->columnlist.empty()) return refuse(QStringLiteral("No data selected"));
  std::vector<std::vector<double>> sequences;
  for (const Tcolumn* c : columns->columnlist) {
    if (c->datatype == QLatin1String("String")) return refuse(QStringLiteral("Text columns can not be tested"));
    std::vector<double> s;
    for (int i = 1; i <= c->nall && i < static_cast<int>(c->vec.size()); ++i)
      if (!ismissing(c->vec[static_cast<std::size_t>(i)])) s.push_back(c->vec[static_cast<std::size_t>(i)]);
    sequences.push_back(std::move(s));
  }
  freecolumns(columns);
  // Every distinct value is a state: one row and one column of the tables each.
  const int states = markov::countstates(sequences);
  if (!confirmbiggrid(states, states)) return;
  markov::Chain fresh;
  QString message;
  if (!markov::count(sequences, fresh, message)) {
    dialogs().error(message);
    // The window goes, as it has nothing to show for these data.
    close();
    return;
  }
  chain = std::move(fresh);
  computed = true;
  compute();
  fillgrid();
  show();
}

void TmarkovForm::compute()
{
  if (!computed) return;
  test = markov::compute(chain, embedCheck->isChecked());
  chi2Label->setText(QString::fromStdString(formatresult(test.chi2, 4)));
  pLabel->setText(resulttext(test.p, 4));
}

void TmarkovForm::fillgrid()
{
  if (!computed) return;
  markov::fillgrid(Grid1->grid(), chain, test, static_cast<markov::Matrix>(std::max(matrixCombo->currentIndex(), 0)));
}
