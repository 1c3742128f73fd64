/*
 * Takes a selection of observed ranges, runs the annealing on it as a task and shows the result as
 * a history plot, a range table and a plot per section. execute must come first: it checks and
 * holds the selection and fills the section list. goButtonClick then reads the options, builds and
 * solves the problem on a private copy, and hands back a closure that moves the results into the
 * window. The flag done ties it together: execute clears it, the closure sets it, and the drawing
 * methods do nothing while it is false.
 */
#include "analyses/stratigraphy/conopForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>

#include "numerics/hooks.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }

} // namespace

TconopForm::TconopForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Constrained optimization"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* control = new QWidget(PageControl1);
  auto* box = new QVBoxLayout(control);
  auto* fields = new QGridLayout;
  box->addLayout(fields);
  // Adds one caption and edit field as a grid row and returns the field, so that readoptions can
  // parse its text later.
  auto edit = [&](int row, const QString& caption, const char* name, const QString& text) {
    fields->addWidget(new QLabel(caption, control), row, 0);
    auto* e = named(new QLineEdit(text, control), name);
    e->setMaximumWidth(90);
    fields->addWidget(e, row, 1);
    return e;
  };
  coolstepsEdit = edit(0, QStringLiteral("Cooling steps"), "coolstepsEdit", QStringLiteral("300"));
  trialsEdit = edit(1, QStringLiteral("Trials per step"), "trialsEdit", QStringLiteral("20"));
  tempEdit = edit(2, QStringLiteral("Initial temperature"), "tempEdit", QStringLiteral("400"));
  // The default is formatted rather than written as a literal, so its decimal separator is the one
  // readoptions expects when it parses the text back.
  coolEdit = edit(3, QStringLiteral("Cooling ratio"), "coolEdit",
                  QString::fromStdString(formatresult(0.95, 2)));
  auto* group = new QGroupBox(QStringLiteral("Initial sequence"), control);
  auto* radios = new QVBoxLayout(group);
  randomRadio = named(new QRadioButton(QStringLiteral("Random"), group), "randomRadio");
  firstRadio = named(new QRadioButton(QStringLiteral("First section"), group), "firstRadio");
  // goButtonClick reads only randomRadio, so this default means a start from the first section.
  firstRadio->setChecked(true);
  radios->addWidget(randomRadio);
  radios->addWidget(firstRadio);
  box->addWidget(group);
  goButton = named(new QPushButton(QStringLiteral("Compute"), control), "goButton");
  box->addWidget(goButton);
  addstartbutton(goButton);
  auto* status = new QGridLayout;
  box->addLayout(status);
  status->addWidget(new QLabel(QStringLiteral("Temperature:"), control), 0, 0);
  tempLabel = named(new QLabel(QStringLiteral("-"), control), "tempLabel");
  status->addWidget(tempLabel, 0, 1);
  status->addWidget(new QLabel(QStringLiteral("Penalty:"), control), 1, 0);
  penaltyLabel = named(new QLabel(QStringLiteral("-"), control), "penaltyLabel");
  status->addWidget(penaltyLabel, 1, 1);
  auto* busyrow = new QHBoxLayout;
  box->addLayout(busyrow);
  ProgressBar1 = addbusyindicator(busyrow, QStringLiteral("ProgressBar1"));
  busyrow->addStretch(1);
  box->addStretch(1);
  PageControl1->addTab(control, QStringLiteral("Control"));

  auto* side1 = new QVBoxLayout;
  graphsetButton1 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton1");
  side1->addWidget(graphsetButton1);
  side1->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Optimization history"), "PaintBox1", QSize(424, 370), side1);

  rangeGrid = named(new ResultGrid(PageControl1), "rangeGrid");
  PageControl1->addTab(rangeGrid, QStringLiteral("Composite ranges"));

  auto* side2 = new QVBoxLayout;
  side2->addWidget(new QLabel(QStringLiteral("Section:"), Layout1));
  sectionCombo = named(new QComboBox(Layout1), "sectionCombo");
  side2->addWidget(sectionCombo);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton2");
  side2->addWidget(graphsetButton2);
  side2->addStretch(1);
  PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Section ranges"), "PaintBox2", QSize(424, 370), side2);

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(goButton, &QPushButton::clicked, this, &TconopForm::goButtonClick);
  // Choosing another section only redraws from the stored problem; nothing is computed again.
  connect(sectionCombo, &QComboBox::currentIndexChanged, this, &TconopForm::sectionsplot);
  connect(graphsetButton1, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox2);
  });
  resize(620, 500);
}

void TconopForm::execute()
{
  // A running task will publish into this window, so the selection and the section list must not
  // change under it.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A missing cell is no observation: read as the level 0 of an event not observed, not as an
  // event above every real level.
  fillmissingzeros(fresh->arr);
  // Must follow the zero filling, since the check takes level 0 as not observed. On refusal the
  // array is not yet held by the window and has to be freed here; the previous selection and
  // results stay as they were.
  const QString refusal = conop::checkselection(*fresh);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  // A warning only, and the window still opens: 20 rows pass silently, 21 bring up the message.
  if (fresh->numrows > 20) dialogs().error(QString::number(fresh->numrows) + QStringLiteral(" sections - will be slow!"));
  if (fresh->numcolumns > 75) dialogs().error(QString::number(fresh->numcolumns) + QStringLiteral(" taxa - will be slow!"));
  holdarray(fresh);
  // From here the stored problem belongs to an earlier selection. Clearing the flag keeps it from
  // being drawn under the new section names until the next run is published.
  done = false;
  {
    // Clearing and refilling the list changes its current index several times; blocked signals
    // keep sectionsplot from being called for each change.
    const QSignalBlocker block(sectionCombo);
    sectionCombo->clear();
    sectionCombo->addItems(arr->rownames);
    sectionCombo->setCurrentIndex(0);
  }
  show();
}

// Reads the four fields and replaces each unusable value by a default, with one message per field.
// The run therefore always gets at least 2 steps, at least 1 trial, a positive temperature and a
// ratio above 0 and up to 1. The text in the fields is not corrected, so the same message returns
// at the next Compute.
conop::Options TconopForm::readoptions()
{
  conop::Options o;
  int steps = -1, trials = -1;
  // A failed parse is set to -1, which the range test below rejects, so unreadable and
  // out-of-range input share one path. The other fields work the same way.
  if (!parseinteger(coolstepsEdit->text().toStdString(), steps)) steps = -1;
  if (steps < 2) {
    dialogs().error(QStringLiteral("Invalid cooling steps, using 300"));
    steps = 300;
  }
  if (!parseinteger(trialsEdit->text().toStdString(), trials)) trials = -1;
  if (trials < 1) {
    dialogs().error(QStringLiteral("Invalid trials per step, using 100"));
    trials = 100;
  }
  double T = -1, R = -1;
  if (!parsenumber(tempEdit->text().toStdString(), T)) T = -1;
  // Written as a negated comparison so that a NaN is rejected too; T <= 0 would let it through.
  if (!(T > 0)) {
    dialogs().error(QStringLiteral("Invalid initial temperature, using 400"));
    T = 400;
  }
  // The ratio is used as typed, a fraction, with the program's decimal separator.
  if (!parsenumber(coolEdit->text().toStdString(), R)) R = -1;
  // A ratio of exactly 1 is accepted, 1.01 and 0 are not.
  if (!(R > 0) || R > 1) {
    dialogs().error(QStringLiteral("Invalid cooling ratio, using ") + general(0.95, 2));
    R = 0.95;
  }
  o.steps = steps;
  o.trials = trials;
  o.T = T;
  o.R = R;
  return o;
}

void TconopForm::goButtonClick()
{
  // There is nothing to compute before execute has held a selection, and a second run must not
  // start while one is going.
  if (!arr || computing()) return;
  const conop::Options o = readoptions();
  const bool randomstart = randomRadio->isChecked();
  // The run reads its own copy of the selection; the window takes the problem, the run and the
  // names when they are shown.
  auto data = std::make_shared<const Tmyarray>(*arr);
  // Becomes null when the window is destroyed, so the closure can tell whether there is still a
  // window to fill.
  QPointer<TconopForm> self(this);
  runtask([self, data, o, randomstart](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<conop::Problem>();
    conop::build(*fresh, data->arr, data->numrows, data->numcolumns);
    auto run = std::make_shared<conop::Run>();
    // A stopped run returns an empty publisher: the window keeps the results and labels of the run
    // before.
    if (!conop::simana(*fresh, o, *run, context.keepgoing(), randomstart)) return {};
    if (run->stuck)
      librarymessage(QStringLiteral("No move keeps the ranges and the coexistences: the run stopped after %1 cooling steps")
                         .arg(run->stepsdone)
                         .toStdString());
    // Widgets and members are touched only in this closure, not in the computation above. It
    // shares ownership of the problem and the run, so both outlive the task body until they are
    // moved out.
    return [self, data, fresh, run] {
      if (!self) return;
      self->prob = std::move(*fresh);
      self->last = std::move(*run);
      self->names = data->colnames;
      // Must be set before the three drawing calls below, which return at once while it is false.
      self->done = true;
      const double T = self->last.Thistory.size() > 1 ? self->last.Thistory.back() : 0;
      // A run that got stuck before finishing a cooling step has no temperature to report and
      // shows a dash.
      self->tempLabel->setText(self->last.stepsdone > 0 ? general(T, 4) + QStringLiteral("       ") : QStringLiteral("-"));
      self->penaltyLabel->setText(general(self->last.best, 5) + QStringLiteral("   "));
      self->optimplot();
      self->fillrangegrid();
      self->sectionsplot();
    };
  });
}

void TconopForm::optimplot()
{
  if (!done) return;
  conop::optimplot(PaintBox1->graph(), last);
  PaintBox1->redraw();
}

void TconopForm::fillrangegrid()
{
  if (!done) return;
  conop::fillrangegrid(rangeGrid->grid(), prob, last, names);
}

void TconopForm::sectionsplot()
{
  if (!done) return;
  // The list counts from 0 and the sections from 1: the third entry, index 2, is section 3.
  conop::sectionsplot(PaintBox2->graph(), prob, sectionCombo->currentIndex() + 1, names);
  PaintBox2->redraw();
}
