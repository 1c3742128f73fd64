/*
 * Builds the rarefaction window and ties its controls to calculation or redrawing. execute takes a
 * new selection and compute repeats the work for the held one; both go through start, which runs
 * the numbers in a task and stores them in res at the end. columnsplot and fillgrid draw from res
 * and do nothing until computed is set, so a change of sample, index or error needs no new
 * calculation.
 */
#include "analyses/diversity/rarefactForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TrarefactForm::TrarefactForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Rarefaction"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  auto combo = [&](const char* label, const char* name, const QStringList& items) {
    side->addWidget(new QLabel(QString::fromLatin1(label), Layout1));
    auto* c = named(new QComboBox(Layout1), name);
    c->addItems(items);
    side->addWidget(c);
    return c;
  };
  sampleCombo = combo("Sample", "sampleCombo", {QStringLiteral("All")});
  // The item positions here and in the confidence and sigma lists are cast to the enums of
  // rarefact, so their order has to match Index, Conf and GridError.
  indexCombo = combo("Index", "indexCombo",
                     {QStringLiteral("Richness S"), QStringLiteral("Shannon exp(H)"), QStringLiteral("Simpson 1/D"),
                      QStringLiteral("Shannon H")});
  confCombo = combo("95% confidence", "confCombo",
                    {QStringLiteral("None"), QStringLiteral("Conditional"), QStringLiteral("Unconditional")});
  // Chosen before the signals are connected, so it starts no redraw.
  confCombo->setCurrentIndex(1);
  CheckBox1 = named(new QCheckBox(QStringLiteral("Step by one"), Layout1), "CheckBox1");
  side->addWidget(CheckBox1);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  auto* numbers = named(new QWidget(PageControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  gridCombo->addItems({QStringLiteral("One-sigma"), QStringLiteral("Two-sigma"), QStringLiteral("None")});
  ncol->addWidget(gridCombo, 0, Qt::AlignLeft);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  ncol->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/rarefaction.htm"));
  addbusyindicator(buttons, QStringLiteral("AniIndicator1"));

  // The table lists every sample, so the choice of sample concerns the plot only.
  connect(sampleCombo, &QComboBox::currentIndexChanged, this, &TrarefactForm::columnsplot);
  connect(indexCombo, &QComboBox::currentIndexChanged, this, &TrarefactForm::indexchange);
  connect(confCombo, &QComboBox::currentIndexChanged, this, [this] {
    columnsplot();
    fillgrid();
  });
  // Another step means other sizes, so the curves are computed anew instead of redrawn.
  connect(CheckBox1, &QCheckBox::toggled, this, &TrarefactForm::compute);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, &TrarefactForm::fillgrid);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(620, 440);
}

void TrarefactForm::execute()
{
  // While a task runs, the held selection must not change: the closure at its end takes the sample
  // names from arr.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Refused selections are freed before holdarray is reached, so the earlier one stays in use.
  if (fresh->numrows <= 2) {
    dialogs().error(QStringLiteral("More than two rows must be given"));
    freearray(fresh);
    return;
  }
  // The counts index the frequency table: anything but whole counts is refused.
  const QString refusal = rarefact::checkcounts(fresh->arr, fresh->numrows, fresh->numcolumns);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  show();
  holdarray(fresh);
  start(true);
}

void TrarefactForm::compute()
{
  if (!arr || computing()) return;
  start(false);
}

void TrarefactForm::start(bool newselection)
{
  // Large totals take seconds to minutes: a task computes while the window shows the earlier
  // curves, and Cancel keeps them.
  auto data = std::make_shared<const TarrayDD>(arr->arr);
  const int taxa = arr->numrows, samples = arr->numcolumns;
  // Read here, in the window, so that the task touches no widget.
  const bool stepbyone = CheckBox1->isChecked();
  QPointer<TrarefactForm> self(this);
  runtask([self, data, taxa, samples, stepbyone, newselection](TaskContext& context) -> TaskRunner::Publisher {
    auto curves = std::make_shared<rarefact::Curves>(rarefact::compute(*data, taxa, samples, stepbyone, context.keepgoing()));
    // An empty publisher leaves res and the lists as they were.
    if (curves->stopped) return {};
    // The curves shown stay, and so do the step and the selection they were computed with.
    if (!curves->error.isEmpty()) return context.refuse(curves->error);
    return [self, curves, newselection] {
      // The pointer is null if the window was destroyed while the task ran.
      if (!self) return;
      TrarefactForm& w = *self;
      w.res = std::move(*curves);
      // Set before the two redraws below, which return at once without it.
      w.computed = true;
      if (newselection) {
        // Clearing and refilling would otherwise emit index changes and redraw from a half-filled
        // list; the calls below draw once.
        const QSignalBlocker block(w.sampleCombo);
        w.sampleCombo->clear();
        // With All at position 0, sample i stands at position i, which is the number
        // rarefact::columnsplot expects.
        w.sampleCombo->addItem(QStringLiteral("All"));
        w.sampleCombo->addItems(w.arr->colnames.mid(0, w.arr->numcolumns));
        w.sampleCombo->setCurrentIndex(0);
      }
      w.columnsplot();
      w.fillgrid();
    };
  });
}

void TrarefactForm::indexchange()
{
  if (computed) {
    columnsplot();
    fillgrid();
  }
  // Standard errors belong to the richness only.
  const bool richness = indexCombo->currentIndex() == 0;
  if (!richness) {
    // Blocked so that the two changes do not each trigger a redraw; positions 0 and 2 are
    // Conf::None and GridError::None.
    const QSignalBlocker b1(confCombo), b2(gridCombo);
    confCombo->setCurrentIndex(0);
    gridCombo->setCurrentIndex(2);
    if (computed) {
      columnsplot();
      fillgrid();
    }
  }
  confCombo->setEnabled(richness);
  gridCombo->setEnabled(richness);
}

void TrarefactForm::fillgrid()
{
  if (!computed) return;
  // currentIndex is -1 when nothing is selected; the maximum turns that into the first entry.
  rarefact::fillgrid(Grid1->grid(), res, arr->colnames.mid(0, arr->numcolumns),
                     static_cast<rarefact::Index>(std::max(indexCombo->currentIndex(), 0)),
                     static_cast<rarefact::Conf>(std::max(confCombo->currentIndex(), 0)),
                     static_cast<rarefact::GridError>(std::max(gridCombo->currentIndex(), 0)));
}

void TrarefactForm::columnsplot()
{
  if (!computed) return;
  rarefact::columnsplot(PaintBox1->graph(), res, arr->colnames.mid(0, arr->numcolumns),
                        std::max(sampleCombo->currentIndex(), 0),
                        static_cast<rarefact::Index>(std::max(indexCombo->currentIndex(), 0)),
                        static_cast<rarefact::Conf>(std::max(confCombo->currentIndex(), 0)));
  PaintBox1->redraw();
}
