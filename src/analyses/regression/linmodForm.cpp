/*
 * Lets the user fit lines to the columns picked in the main window and shows the fits as reports,
 * a residual table and two graphs. execute() takes a fresh record and compute() refits the held
 * one; both end in start(), which reads the widgets, hands the long work to a task and gets back a
 * closure that installs the results in one go. The slots for pair choice and plot options only
 * render again from the stored results, and do nothing until ready() holds. numreg and res are
 * replaced together by that closure, and filling silences the pair boxes while it refills them.
 */
#include "analyses/regression/linmodForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"

// Builds the widgets first and connects them last, so setting the initial radio buttons here
// starts no fit and draws nothing.
TlinmodForm::TlinmodForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Linear fit"));
  auto* outer = new QHBoxLayout(Layout1);

  // Options on the left.
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* method = new QGroupBox(QStringLiteral("Method"), Layout1);
  auto* mbox = new QVBoxLayout(method);
  // Makes a radio button, gives it its object name and returns it for the member. Buttons sharing
  // a parent exclude one another in Qt, so the group box passed as parent is what keeps the
  // methods and the plot types two independent choices.
  auto radio = [&](QWidget* parent, QBoxLayout* into, const char* name, const char* caption) {
    auto* r = named(new QRadioButton(QString::fromLatin1(caption), parent), name);
    into->addWidget(r);
    return r;
  };
  auto check = [&](QWidget* parent, QBoxLayout* into, const char* name, const char* caption) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), parent), name);
    into->addWidget(c);
    return c;
  };
  OLSButton = radio(method, mbox, "OLSButton", "Ordinary LS");
  RMAButton = radio(method, mbox, "RMAButton", "RMA");
  MAButton = radio(method, mbox, "MAButton", "MA");
  RobustButton = radio(method, mbox, "RobustButton", "Robust");
  praisButton = radio(method, mbox, "praisButton", "Prais-Winsten");
  OLSButton->setChecked(true);
  side->addWidget(method);
  zeroCheck = check(Layout1, side, "zeroCheck", "Zero intercept");
  loglogCheck = check(Layout1, side, "loglogCheck", "Log-log");
  confidenceCheck = check(Layout1, side, "confidenceCheck", "95% confidence");
  labelsCheck = check(Layout1, side, "labelsCheck", "Labels");
  Label3 = named(new QLabel(QStringLiteral("Slope:"), Layout1), "Label3");
  slopeLabel = named(new QLabel(Layout1), "slopeLabel");
  Label5 = named(new QLabel(QStringLiteral("Intercept:"), Layout1), "Label5");
  intLabel = named(new QLabel(Layout1), "intLabel");
  for (QLabel* l : {Label3, slopeLabel, Label5, intLabel}) side->addWidget(l);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);

  auto* right = new QVBoxLayout;
  outer->addLayout(right, 1);
  PageControl1 = addtabs(right, "PageControl1");
  auto* busyrow = new QHBoxLayout;
  right->addLayout(busyrow);
  ProgressBar1 = addbusyindicator(busyrow, QStringLiteral("ProgressBar1"));
  busyrow->addStretch(1);

  // The combo and its label come back through reference parameters because the caller keeps both:
  // start() later hides or shows them together.
  auto pairbox = [&](QWidget* page, QBoxLayout* into, const char* combo, const char* label, QComboBox*& c,
                     QLabel*& l) {
    auto* row = new QHBoxLayout;
    l = named(new QLabel(QStringLiteral("x-y pair:"), page), label);
    c = named(new QComboBox(page), combo);
    row->addWidget(l);
    row->addWidget(c, 1);
    into->addLayout(row);
  };

  // Plot.
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));

  // Statistics.
  auto* stats = new QWidget(PageControl1);
  auto* sbox = new QVBoxLayout(stats);
  pairbox(stats, sbox, "pairCombo", "pairLabel", pairCombo, pairLabel);
  stat_HTMLText = named(new ReportView(stats), "stat_HTMLText");
  sbox->addWidget(stat_HTMLText, 1);
  PageControl1->addTab(stats, QStringLiteral("Statistics"));

  // Residuals.
  auto* resid = new QWidget(PageControl1);
  auto* rbox = new QVBoxLayout(resid);
  pairbox(resid, rbox, "pairCombo2", "pairLabel2", pairCombo2, pairLabel2);
  auto* rrow = new QHBoxLayout;
  rbox->addLayout(rrow, 1);
  Grid1 = named(new ResultGrid(resid), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  Grid1->setFixed(1, 0);
  rrow->addWidget(Grid1, 2);
  res_HTMLText = named(new ReportView(resid), "res_HTMLText");
  rrow->addWidget(res_HTMLText, 1);
  PageControl1->addTab(resid, QStringLiteral("Residuals"));

  // Plot residuals.
  auto* rplot = new QWidget(PageControl1);
  auto* prow = new QHBoxLayout(rplot);
  PaintBox2 = named(new GraphView(rplot), "PaintBox2");
  PaintBox2->setMinimumSize(381, 346);
  watchgraph(PaintBox2);
  prow->addWidget(PaintBox2, 1);
  auto* pside = new QVBoxLayout;
  prow->addLayout(pside);
  pairbox(rplot, pside, "pairCombo3", "pairLabel3", pairCombo3, pairLabel3);
  auto* ptype = new QGroupBox(QStringLiteral("Plot type"), rplot);
  auto* tbox = new QVBoxLayout(ptype);
  res_scatRadio = radio(ptype, tbox, "res_scatRadio", "Scatter plot");
  res_histRadio = radio(ptype, tbox, "res_histRadio", "Histogram");
  res_scatRadio->setChecked(true);
  pside->addWidget(ptype);
  normalCheck = check(rplot, pside, "normalCheck", "Fit normal");
  kernelCheck = check(rplot, pside, "kernelCheck", "Kernel density");
  labelsCheck2 = check(rplot, pside, "labelsCheck2", "Labels");
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), rplot), "graphsetButton2");
  pside->addWidget(graphsetButton2);
  pside->addStretch(1);
  PageControl1->addTab(rplot, QStringLiteral("Plot residuals"));

  // Compare regressions.
  compare_HTMLText = named(new ReportView(PageControl1), "compare_HTMLText");
  PageControl1->addTab(compare_HTMLText, QStringLiteral("Compare regressions"));

  addstartbutton(closeButton);

  // Switching methods emits toggled twice, once for the button going off and once for the one
  // going on. Testing `on` makes that a single refit.
  for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on && !processing()) compute();
    });
  // These two options change the fit itself, so they need compute(); the confidence and label
  // boxes below change only the drawing and reuse the stored results.
  for (QCheckBox* c : {zeroCheck, loglogCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (!processing()) compute();
    });
  for (QCheckBox* c : {confidenceCheck, labelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (!processing()) columnsplot();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] { graphsettings(PaintBox2); });
  // The test of filling matters because clearing and refilling a combo also emits
  // currentIndexChanged, and the reports for the first pair have by then been made in the task.
  connect(pairCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) fillstats();
  });
  connect(pairCombo2, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) fillresidualstats();
  });
  connect(pairCombo3, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) columnsplot2();
  });
  // No test for a running task here: columnsplot2() must still bring the option boxes in line with
  // the plot type, and it leaves the graph alone unless ready() holds.
  for (QRadioButton* b : {res_scatRadio, res_histRadio})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot2();
    });
  for (QCheckBox* c : {normalCheck, kernelCheck, labelsCheck2})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });
  // Scatter is the initial plot type, and these two apply to the histogram only. columnsplot2()
  // and the closure in start() keep the same rule later.
  normalCheck->setEnabled(false);
  kernelCheck->setEnabled(false);
  resize(820, 540);
}

// Reads the method and the two fit options from the widgets as they stand now. Ordinary least
// squares is the fallback when none of the other four buttons is checked.
linmod::Options TlinmodForm::options() const
{
  linmod::Options o;
  o.method = RMAButton->isChecked()      ? linmod::Method::RMA
             : MAButton->isChecked()     ? linmod::Method::MA
             : RobustButton->isChecked() ? linmod::Method::Robust
             : praisButton->isChecked()  ? linmod::Method::Prais
                                         : linmod::Method::OLS;
  o.zero = zeroCheck->isChecked();
  o.loglog = loglogCheck->isChecked();
  return o;
}

// Fetches new columns and fits them. The record is held only once it is known to contain at least
// one regression; with none it is freed here and the window keeps its former record and results.
void TlinmodForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  const int count = linmod::numregressions(*fresh);
  if (count == 0) {
    freecolumns(fresh);
    return;
  }
  show();
  holdcolumns(fresh);
  start(count);
}

// Refits the held columns after a change of method or fit option. numreg is set only when a fit is
// published, so before the first finished fit this does nothing.
void TlinmodForm::compute()
{
  if (computing() || !columns || numreg == 0) return;
  start(numreg);
}

void TlinmodForm::start(int count)
{
  // The pairs of the held record and the options, read here; the fits, bootstraps and permutation
  // tests run in the task and replace what the window shows only when all pairs are done.
  struct Pair {
    TarrayD x, y;
    int n = 0;
  };
  // Pairs are numbered from 1 as in linmod, so there is one element more than pairs and element 0
  // stays unused: three pairs take four elements, 1 to 3.
  auto pairs = std::make_shared<std::vector<Pair>>(static_cast<std::size_t>(count) + 1);
  for (int k = 1; k <= count; ++k) {
    Pair& p = (*pairs)[static_cast<std::size_t>(k)];
    linmod::gatherpair(*columns, k, p.x, p.y, p.n);
  }
  const linmod::Options o = options();
  // Tens of thousands of rows take long to draw and to write out too: the table, the two graphs
  // and the reports of the first pair are made in the task and shown at once.
  const bool ols = o.method == linmod::Method::OLS;
  linmod::PlotOptions plotoptions;
  // The band is drawn for ordinary least squares only.
  plotoptions.confidence = ols && confidenceCheck->isChecked();
  plotoptions.labels = labelsCheck->isChecked();
  linmod::ResidualPlotOptions residualoptions;
  residualoptions.histogram = res_histRadio->isChecked();
  residualoptions.normal = normalCheck->isChecked();
  residualoptions.kernel = kernelCheck->isChecked();
  residualoptions.labels = labelsCheck2->isChecked();
  // The task reads this record instead of the member columns, which belongs to the window and
  // could be replaced or go away with it.
  const std::shared_ptr<const Tcolumns> record = copycolumns(*columns);
  const PreparedGraph plot = PaintBox1->prepare(), residuals = PaintBox2->prepare();
  auto grid = std::make_shared<CellGrid>();
  // Becomes null if the window is destroyed while the task runs; the closure tests it before
  // touching any member.
  QPointer<TlinmodForm> self(this);
  // Everything is captured by value, and the shared pointers keep the data alive after start()
  // returns. Use of a member in this body would silently capture this and bypass the guard in
  // self. Returning an empty publisher on cancel leaves the window's results as they were.
  runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, count)) return {};
    auto fresh = std::make_shared<linmod::Results>();
    auto m = std::make_shared<linmod::Moments>();
    fresh->allocate(count);
    m->allocate(count);
    for (int k = 1; k <= count; ++k) {
      const Pair& p = (*pairs)[static_cast<std::size_t>(k)];
      // Progress is counted in pairs, with the fraction of the current one added: halfway through
      // the second of four pairs it reports 1.5 of 4.
      linmod::oneregress(p.x, p.y, p.n, k, o, *fresh, *m,
                         [&context, k, count](double fraction) { return context.step(k - 1 + fraction, count); });
      if (context.cancelled()) return {};
    }
    QStringList names;
    // A single column has no partner, so its own name stands for the fit. Otherwise pair k takes
    // columns 2k-2 and 2k-1 counted from 0: pair 2 is named after columnlist[2] and columnlist[3].
    if (count == 1 && record->numcolumns == 1) {
      names << record->columnlist[0]->name;
    } else {
      for (int k = 1; k <= count; ++k)
        names << record->columnlist[static_cast<std::size_t>(2 * k - 2)]->name + QStringLiteral("-") +
                     record->columnlist[static_cast<std::size_t>(2 * k - 1)]->name;
    }
    linmod::preparegrid(*grid, *record, count);
    for (int k = 1; k <= count; ++k) {
      const Pair& p = (*pairs)[static_cast<std::size_t>(k)];
      linmod::fillgridpair(*grid, k, p.x, p.y, p.n, *fresh, o.loglog);
    }
    if (context.cancelled()) return {};
    linmod::columnsplot(plot.graph(), *record, *fresh, o, plotoptions);
    plot.draw();
    if (context.cancelled()) return {};
    // Pair 1 is drawn, and the two reports below are made for it too, because the closure selects
    // index 0 in all three pair boxes.
    linmod::columnsplot2(residuals.graph(), *record, *fresh, 1, o, residualoptions);
    residuals.draw();
    if (context.cancelled()) return {};
    const QString stats = linmod::fillstats(*fresh, 1, o, names.value(0));
    const QString residualstats = linmod::fillresidualstats(*fresh, 1);
    const QString compared = linmod::comparison(*fresh, *m, o);
    // Widgets may be used only in the GUI thread, so all changes to them wait for this closure.
    // The reports were made before it moves the contents of fresh and m into the window.
    return [=] {
      if (!self) return;
      TlinmodForm& w = *self;
      w.numreg = count;
      w.res = std::move(*fresh);
      w.moments = std::move(*m);
      // Filling an empty combo moves its index from -1 to 0 and would call the pair slots. They
      // would repeat work already done and draw over a half-updated window.
      w.filling = true;
      for (QComboBox* c : {w.pairCombo, w.pairCombo2, w.pairCombo3}) {
        c->clear();
        c->addItems(names);
        c->setCurrentIndex(0);
      }
      w.filling = false;
      const bool one = count == 1;
      // With one regression there is nothing to choose, so the pair boxes give way to the slope
      // and intercept labels; with several it is the reverse.
      for (QWidget* v : std::initializer_list<QWidget*>{w.pairCombo, w.pairCombo2, w.pairCombo3, w.pairLabel,
                                                        w.pairLabel2, w.pairLabel3})
        v->setVisible(!one);
      for (QLabel* l : {w.Label3, w.slopeLabel, w.Label5, w.intLabel}) l->setVisible(one);
      w.Grid1->take(*grid);
      if (one) {
        w.slopeLabel->setText(linmod::num(w.res.bvec[1]));
        w.intLabel->setText(linmod::num(w.res.avec[1]));
      }
      {
        // Unchecking the box would otherwise call columnsplot(). The prepared plot already lacks
        // the band, since plotoptions.confidence required ordinary least squares.
        const QSignalBlocker block(w.confidenceCheck);
        if (!ols) w.confidenceCheck->setChecked(false);
      }
      w.confidenceCheck->setEnabled(ols);
      const bool hist = w.res_histRadio->isChecked();
      w.normalCheck->setEnabled(hist);
      w.kernelCheck->setEnabled(hist);
      w.labelsCheck2->setEnabled(!hist);
      w.PaintBox1->take(plot);
      w.PaintBox2->take(residuals);
      w.stat_HTMLText->setReport(stats);
      w.res_HTMLText->setReport(residualstats);
      w.compare_HTMLText->setReport(compared);
    };
  });
}

// Rewrites the statistics for the chosen pair without refitting. Index 2 gives pair 3, named by
// item 2; an index of -1, meaning no selection, is raised to 0 and gives pair 1.
void TlinmodForm::fillstats()
{
  if (!ready()) return;
  const int k = std::max(pairCombo->currentIndex(), 0) + 1;
  stat_HTMLText->setReport(linmod::fillstats(res, k, options(), pairCombo->itemText(k - 1)));
}

void TlinmodForm::fillresidualstats()
{
  if (!ready()) return;
  const int k = std::max(pairCombo2->currentIndex(), 0) + 1;
  res_HTMLText->setReport(linmod::fillresidualstats(res, k));
}

// Redraws the fitted plot from the stored results after a change of the band or label box.
void TlinmodForm::columnsplot()
{
  if (!ready()) return;
  linmod::PlotOptions p;
  // The method is not tested here as it is in start(): publishing a fit by another method unchecks
  // and disables this box.
  p.confidence = confidenceCheck->isChecked();
  p.labels = labelsCheck->isChecked();
  linmod::columnsplot(PaintBox1->graph(), *columns, res, options(), p);
  PaintBox1->redraw();
}

// Sets which option boxes apply before testing ready(), so they follow the plot type even while
// there are no results to draw.
void TlinmodForm::columnsplot2()
{
  const bool hist = res_histRadio->isChecked();
  normalCheck->setEnabled(hist);
  kernelCheck->setEnabled(hist);
  labelsCheck2->setEnabled(!hist);
  if (!ready()) return;
  linmod::ResidualPlotOptions p;
  p.histogram = hist;
  p.normal = normalCheck->isChecked();
  p.kernel = kernelCheck->isChecked();
  p.labels = labelsCheck2->isChecked();
  // Needs no lower bound on the index: ready() requires a published fit, and publishing fills this
  // combo with at least one name and selects the first.
  linmod::columnsplot2(PaintBox2->graph(), *columns, res, pairCombo3->currentIndex() + 1, options(), p);
  PaintBox2->redraw();
}
