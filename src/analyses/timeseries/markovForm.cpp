/*
 * Reads the selected columns as sequences of states and shows their transition tables with the
 * chi-square test. execute counts and tests a new selection, while compute, run by the check box,
 * repeats only the test on the chain already held. Both work in a background task that touches no
 * member and hands its results to publish, which stores them and refills the grid. A stopped task
 * publishes nothing, so the earlier results remain. Choosing another matrix only fills the grid
 * again from the held results.
 */
#include "analyses/timeseries/markovForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"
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
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/markov.htm"));
  ProgressBar1 = addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  // Connected after the items were added, as the first item added to an empty combo box changes
  // its current index and would signal.
  connect(matrixCombo, &QComboBox::currentIndexChanged, this, &TmarkovForm::fillgrid);
  connect(embedCheck, &QCheckBox::toggled, this, &TmarkovForm::compute);
  resize(520, 320);
}

void TmarkovForm::execute()
{
  // A selection is not read while a task of this window is still running.
  if (computing()) return;
  TcolumnsP columns = nullptr;
  if (!mainForm || !mainForm->getcolumns(columns)) return;
  // The columns have to be released on every way out, so the refusals inside the loop go through
  // here as well.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freecolumns(columns);
  };
  if (columns->columnlist.empty()) return refuse(QStringLiteral("No data selected"));
  auto sequences = std::make_shared<std::vector<std::vector<double>>>();
  QStringList ends; // where each sequence's last value stands
  for (const Tcolumn* c : columns->columnlist) {
    if (c->datatype == QLatin1String("String")) return refuse(QStringLiteral("Text columns can not be tested"));
    std::vector<double> s;
    int last = 0;
    // The values in vec start at index 1. Missing ones are skipped, which makes the values on
    // either side neighbours: 1, missing, 2 counts as a transition from 1 to 2.
    for (int i = 1; i <= c->nall && i < static_cast<int>(c->vec.size()); ++i)
      if (!ismissing(c->vec[static_cast<std::size_t>(i)])) {
        s.push_back(c->vec[static_cast<std::size_t>(i)]);
        // Remembers where the last present value stands, since its index in s no longer tells once
        // values were skipped.
        last = i;
      }
    // The row by its name, or by its number where it has none.
    const int row = c->firstrow + last - 1;
    const QString name = columns->rownames.value(row - columns->firstrow);
    // Sheet row 3 is numbered 1 in the message. With firstrow 3 and the last value at position 4,
    // row is 6, the name is looked up at index 3, and an unnamed row reads "row 4".
    ends << QStringLiteral("row %1 of column %2").arg(name.isEmpty() ? QString::number(row - 2) : onelinetext(name), onelinetext(c->name));
    sequences->push_back(std::move(s));
  }
  // The sequences and the texts in `ends` are copies, so nothing below needs the columns.
  freecolumns(columns);
  // markov::count makes the same check, but it can only name the sequence by its number. Here the
  // row and the column are known.
  if (const std::vector<markov::Orphan> orphans = markov::withoutsuccessor(*sequences); !orphans.empty()) {
    dialogs().error(markov::withoutsuccessormessage(orphans, [&ends](std::size_t k) { return ends[static_cast<qsizetype>(k)]; }));
    // The window goes, as it has nothing to show for these data.
    close();
    return;
  }
  // Every distinct value is a state: one row and one column of the tables each.
  const int states = markov::countstates(*sequences);
  if (!confirmbiggrid(states, states, markov::memoryneeded(states))) return;
  // Read before the task starts, because widgets may not be used from a background thread.
  const bool embedded = embedCheck->isChecked();
  show();
  // Turns null when the window is destroyed, which the publisher checks before it uses the window.
  QPointer<TmarkovForm> self(this);
  runtask([self, sequences, embedded](TaskContext& ctx) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<markov::Chain>();
    QString message;
    // Counting fills the first 0.3 of the progress and the test the rest, so a test half done
    // reports 0.65. States without a successor were refused above, so false here means a stop and
    // the message can be ignored.
    if (!markov::count(*sequences, *fresh, message, [&ctx](double f) { return ctx.step(0.3 * f, 1.0); })) return {};
    auto test = std::make_shared<markov::Test>(
        markov::compute(*fresh, embedded, [&ctx](double f) { return ctx.step(0.3 + 0.7 * f, 1.0); }));
    if (test->stopped) return {};
    return [self, fresh, test] {
      if (self) self->publish(std::move(*fresh), std::move(*test));
    };
  });
}

// Does nothing before the first results or while a task is running. The sequences are not needed
// again, as the test works from the counts alone.
void TmarkovForm::compute()
{
  if (!computed || computing()) return;
  const bool embedded = embedCheck->isChecked();
  // Beside the tables held, the test makes two new ones and the embedded test a work table.
  if (!fitsinmemory(chain.nsyms, chain.nsyms, markov::testmemoryneeded(chain.nsyms, embedded))) {
    restoresettings();
    return;
  }
  // The tables are shared, not copied: the task only reads them.
  const markov::Chain held = chain;
  QPointer<TmarkovForm> self(this);
  runtask([self, held, embedded](TaskContext& ctx) -> TaskRunner::Publisher {
    auto test = std::make_shared<markov::Test>(markov::compute(held, embedded, ctx.keepgoing()));
    if (test->stopped) return {};
    // The chain travels with its test, so that publish always receives a pair that belongs
    // together.
    return [self, held, test] {
      if (self) self->publish(markov::Chain(held), std::move(*test));
    };
  });
}

// Replaces the chain and the test in one step, so the tables, chi2 and p on show come from the
// same run. `computed` must be set before fillgrid, which otherwise returns at once.
void TmarkovForm::publish(markov::Chain&& freshchain, markov::Test&& freshtest)
{
  chain = std::move(freshchain);
  test = std::move(freshtest);
  computed = true;
  chi2Label->setText(QString::fromStdString(formatresult(test.chi2, 4)));
  // p can be the missing value, when the test has no degrees of freedom, so it does not go through
  // formatresult as chi2 does.
  pLabel->setText(resulttext(test.p, 4));
  fillgrid();
}

void TmarkovForm::fillgrid()
{
  if (!computed) return;
  // The items of the combo box must stay in the order of markov::Matrix. An index of -1, with
  // nothing selected, shows the frequencies.
  markov::fillgrid(Grid1->grid(), chain, test, static_cast<markov::Matrix>(std::max(matrixCombo->currentIndex(), 0)));
}
