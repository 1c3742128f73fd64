/*
 * Collects the choices and field texts of the window into an InsolaRequest, computes it as a
 * background task and shows the result as two columns, kyr and W/m2, in Grid1. The constructor
 * builds the controls and then asks for the orbital file, whose name goes into the request of
 * every run. insola() gives the task a copy of the orbital store and a grid of its own. The
 * publisher the task returns puts both into the window, so a run that stops or fails leaves the
 * store and the table as they were.
 */
#include "analyses/timeseries/insolationForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

TinsolationForm::TinsolationForm(QWidget* owner)
    : AnalysisForm(owner), orbital(std::make_unique<insolation::OrbitalStore>())
{
  setWindowTitle(QStringLiteral("Insolation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* control = new QWidget(PageControl1);
  control->setObjectName(QStringLiteral("controlTab"));
  PageControl1->addTab(control, QStringLiteral("Control"));
  auto* cl = new QHBoxLayout(control);

  auto* left = new QVBoxLayout;
  cl->addLayout(left);
  auto* output = named(new QGroupBox(QStringLiteral("Output"), control), "GroupBox1");
  auto* ol = new QVBoxLayout(output);
  RadioButton1 = named(new QRadioButton(QStringLiteral("Daily insolation/true longitude"), output), "RadioButton1");
  RadioButton2 = named(new QRadioButton(QStringLiteral("Daily insolation/mean longitude"), output), "RadioButton2");
  RadioButton3 = named(new QRadioButton(QStringLiteral("Insolation in a given month"), output), "RadioButton3");
  RadioButton4 = named(new QRadioButton(QStringLiteral("Mean annual insolation"), output), "RadioButton4");
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) ol->addWidget(b);
  // Checked before the toggled signals are connected further down, so this choice does not reach
  // outputChange() by itself.
  RadioButton3->setChecked(true);
  left->addWidget(output);

  auto* g = new QGridLayout;
  // Adds one caption and field per grid row. The caption is handed back through `label` just for
  // the two longitudes, which outputChange() greys together with their fields.
  auto edit = [&](int row, const QString& caption, const char* name, const QString& text, QLabel** label = nullptr) {
    auto* l = new QLabel(caption, control);
    auto* e = named(new QLineEdit(text, control), name);
    g->addWidget(l, row, 0);
    g->addWidget(e, row, 1);
    if (label) *label = l;
    return e;
  };
  startEdit = edit(0, QStringLiteral("Start time (myr):"), "startEdit", QStringLiteral("0,000"));
  endEdit = edit(1, QStringLiteral("End time (myr):"), "endEdit", QStringLiteral("0"));
  stepEdit = edit(2, QStringLiteral("Step size (years):"), "stepEdit", QStringLiteral("1000"));
  latEdit = edit(3, QStringLiteral("Earth latitude (degrees):"), "latEdit", QStringLiteral("0"));
  longEdit = edit(4, QStringLiteral("True longitude (degrees):"), "longEdit", QStringLiteral("0"), &longLabel);
  meanlongEdit = edit(5, QStringLiteral("Mean longitude (degrees):"), "meanlongEdit", QStringLiteral("0"), &meanlongLabel);
  longLabel->setObjectName(QStringLiteral("longLabel"));
  meanlongLabel->setObjectName(QStringLiteral("meanlongLabel"));
  left->addLayout(g);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), control), "computeButton");
  addstartbutton(computeButton);
  statusLabel = named(new QLabel(control), "statusLabel");
  auto* run = new QHBoxLayout;
  run->addWidget(computeButton);
  run->addWidget(statusLabel, 1);
  addbusyindicator(run, QStringLiteral("ProgressBar1"));
  left->addLayout(run);
  left->addStretch(1);

  ListBox1 = named(new QListWidget(control), "ListBox1");
  // A guide to the mean longitude, 30 degrees per row: insola() takes the value from meanlongEdit,
  // not from the row selected here.
  ListBox1->addItems({"0:   21. March", "30:  21. April", "60:  21. May", "90:  21. June", "120: 21. July",
                      "150: 21. August", "180: 21. September", "210: 21. October", "240: 21. November",
                      "270: 21. December", "300: 21. January", "330: 21. February"});
  cl->addWidget(ListBox1);

  GroupBox2 = named(new QGroupBox(QStringLiteral("Approximate dates"), control), "GroupBox2");
  auto* ml = new QVBoxLayout(GroupBox2);
  // The order fixes the month number of the request: the list starts at 21 December, so that span
  // is month 1 and the one from 21 November is month 12.
  static const char* months[12] = {"21. December - 20. January",  "21. January - 20. February", "21. February - 20. March",
                                   "21. March - 20. April",       "21. April - 20. May",        "21. May - 20. June",
                                   "21. June - 20. July",         "21. July - 20. August",      "21. August - 20. September",
                                   "21. September - 20. October", "21. October - 20. November", "21. November - 20. December"};
  auto* monthGroup = new QButtonGroup(this);
  for (int m = 0; m < 12; ++m) {
    monthButtons[m] = new QRadioButton(QString::fromLatin1(months[m]), GroupBox2);
    // The names continue after the four output buttons: m = 0 gives RadioButton5 and m = 11 gives
    // RadioButton16.
    monthButtons[m]->setObjectName(QStringLiteral("RadioButton%1").arg(m + 5));
    monthGroup->addButton(monthButtons[m], m + 1);
    ml->addWidget(monthButtons[m]);
  }
  monthButtons[0]->setChecked(true);
  cl->addWidget(GroupBox2);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 0);
  Grid1->grid().setSize(1, 2);
  PageControl1->addTab(Grid1, QStringLiteral("Output"));

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  // A change of output toggles two buttons, one off and one on; acting on the one that goes on
  // gives a single update per change.
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) outputChange();
    });
  connect(computeButton, &QPushButton::clicked, this, &TinsolationForm::computeButtonClick);
  // The status says what became of the run: its results shown, stopped, or (refused, failed) the
  // state of what the window shows, as before the run.
  connect(taskrunner(), &TaskRunner::finished, statusLabel, [this] {
    statusLabel->setText(taskrunner()->shown()     ? QStringLiteral("Done")
                         : taskrunner()->stopped() ? QStringLiteral("Cancelled")
                                                   : statusbefore);
  });
  // Sets the first enabled states by hand, as RadioButton3 was checked before its signal was
  // connected.
  outputChange();
  resize(746, 400);

  // The file is asked for once per window; another file needs the window opened anew.
  dialogs().information(QStringLiteral("Please open the orbital parameters file (see QARN manual)"));
  // The name is stored as the dialog returns it; nothing in this window opens or checks the file
  // before a run.
  insolationfilename = dialogs().openFileName(QStringLiteral("Open"), QString());
}

// Enables the inputs that belong to the chosen output. With RadioButton4 the three flags are all
// false, so longitudes, date list and months are greyed together. A greyed field keeps its text,
// and insola() still sends it.
void TinsolationForm::outputChange()
{
  const bool truelong = RadioButton1->isChecked(), meanlong = RadioButton2->isChecked(), month = RadioButton3->isChecked();
  longEdit->setEnabled(truelong);
  longLabel->setEnabled(truelong);
  meanlongEdit->setEnabled(meanlong);
  meanlongLabel->setEnabled(meanlong);
  ListBox1->setEnabled(meanlong);
  GroupBox2->setEnabled(month);
}

// Opens the window without computing; the run waits for the Compute button. The start time becomes
// -2 at each call, replacing the constructor's text or whatever was typed, except while a task
// runs, when nothing is touched.
void TinsolationForm::execute()
{
  if (computing()) return;
  startEdit->setText(QStringLiteral("-2"));
  show();
}

void TinsolationForm::computeButtonClick()
{
  // insola() repeats this check because it is public and can be called without the button.
  if (!computing()) insola();
}

// Reads every widget here, before the task starts, so that the task works on plain values and
// never on the controls. The field texts go into the request unparsed.
void TinsolationForm::insola()
{
  if (computing()) return;
  insolation::InsolaRequest rq;
  rq.start = startEdit->text();
  rq.end = endEdit->text();
  rq.step = stepEdit->text();
  rq.latitude = latEdit->text();
  rq.truelongitude = longEdit->text();
  rq.meanlongitude = meanlongEdit->text();
  // The codes follow the order of the buttons; RadioButton4 is what remains when the first three
  // are off.
  rq.quantity = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 2 : RadioButton3->isChecked() ? 3 : 4;
  // Sent whatever the output is, so month is filled in even when the quantity does not depend on
  // it.
  for (int m = 0; m < 12; ++m)
    if (monthButtons[m]->isChecked()) rq.month = m + 1;
  rq.filename = insolationfilename;
  // The run reads into a copy of the store: the blocks it reads are kept only with its results.
  auto store = std::make_shared<insolation::OrbitalStore>(*orbital);
  // A table of a million steps is written in the task too, and shown at once.
  auto grid = std::make_shared<CellGrid>();
  // The window can be destroyed before the publisher runs; the pointer is then null and the
  // results are dropped.
  QPointer<TinsolationForm> self(this);
  if (!runtask([self, rq, store, grid](TaskContext& context) -> TaskRunner::Publisher {
        auto res = std::make_shared<insolation::InsolaResult>();
        // The rows take about nine tenths of the run, their table the rest.
        const auto keepgoing = context.keepgoing();
        // Either step ending early returns an empty publisher, and nothing reaches the window. The
        // two scales join into one share: half of the rows reports 0.45, half of the table 0.95.
        if (!insolation::insola(rq, *store, *res, {}, [&](double f) { return keepgoing(0.9 * f); }) ||
            !filltable(*grid, *res, [&](double f) { return keepgoing(0.9 + 0.1 * f); }))
          return {};
        return [self, store, grid] {
          if (!self) return;
          // The former store is destroyed here, so a reference taken earlier from store() must not
          // be kept across a run.
          self->orbital = std::make_unique<insolation::OrbitalStore>(std::move(*store));
          self->Grid1->take(*grid);
        };
      }))
    return;
  // Reached only when the run was accepted. The old text has to be saved before it is overwritten,
  // since the finished handler puts it back after a run that was neither shown nor stopped.
  statusbefore = statusLabel->text();
  statusLabel->setText(QStringLiteral("Computing"));
}

// Static, so the task can call it without the window. Row 0 takes the headings and value i goes to
// row i + 1. On false the grid is left partly filled and the caller discards it.
bool TinsolationForm::filltable(CellGrid& g, const insolation::InsolaResult& res, const std::function<bool(double)>& keepgoing)
{
  CellGridUpdate u(g);
  const int N = static_cast<int>(res.kyr.size());
  g.clear();
  // Sizing counts as the first half of the work, writing the cells as the second.
  if (!g.setSize(N + 1, 2, [&](double f) { return keepgoing(0.5 * f); })) return false;
  g.setCell(0, 0, QStringLiteral("kyr"));
  g.setCell(0, 1, QStringLiteral("W/m2"));
  const char sep = decimalseparator();
  char buf[formatgeneralsize];
  for (int i = 0; i < N; ++i) {
    // Asking every 4096 rows keeps the callback cheap beside the formatting. With N = 8192, row
    // 4096 reports 0.75. An empty result never enters the loop, so there is no division by zero.
    if (i % 4096 == 0 && !keepgoing(0.5 + 0.5 * i / N)) return false;
    // The buffer is reused for each row and the separator was read once before the loop, which
    // matters for a table of a million rows.
    const int n = formatresultto(buf, res.kyr[static_cast<std::size_t>(i)], 15, sep);
    g.setCell(i + 1, 0, QString::fromLatin1(buf, n));
  }
  // The second column goes in with one call instead of cell by cell. It covers N rows, so W has to
  // hold as many values as kyr; res is const, hence the copy.
  g.setNumbers(1, 1, N, 1, std::vector<double>(res.W), 6);
  return keepgoing(1);
}
