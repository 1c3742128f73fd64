/*
 * Drives the ranking and scaling of events from a tabbed dialog with settings, two tables and four
 * graphs. execute takes in the selected array; goButtonClick reads the settings, copies the array
 * and runs the whole chain of steps in a task. The finished data, ranking and scaling reach
 * showresults together, which stores them, sets done and fills every page. The scattergram and
 * variance pages have their own controls, and these redraw from the stored results without a new
 * computation.
 */
#include "analyses/stratigraphy/rankingForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"

namespace {

// The grid's first column is the view's vertical header.
void setupgrid(ResultGrid* grid, int defaultwidth)
{
  grid->setDefaultColumnWidth(defaultwidth);
  grid->verticalHeader()->setFixedWidth(60);
}

} // namespace

TrankingForm::TrankingForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Ranking-scaling"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  auto* control = new QWidget(TabControl1);
  auto* form = new QGridLayout(control);
  auto edit = [&](int row, const QString& caption, const char* name, const QString& text) {
    form->addWidget(new QLabel(caption, control), row, 0);
    auto* e = named(new QLineEdit(text, control), name);
    e->setMaximumWidth(80);
    form->addWidget(e, row, 1);
    return e;
  };
  // The defaults match the fallbacks used for bad input: 1 for the three thresholds and 0 for the
  // tolerance.
  Edit1 = edit(0, QStringLiteral("Well threshold"), "Edit1", QStringLiteral("1"));
  Edit2 = edit(1, QStringLiteral("Tolerance"), "Edit2", QStringLiteral("0"));
  Edit3 = edit(2, QStringLiteral("Pair threshold"), "Edit3", QStringLiteral("1"));
  Edit4 = edit(3, QStringLiteral("Scaling threshold"), "Edit4", QStringLiteral("1"));
  goButton = named(new QPushButton(QStringLiteral("Compute"), control), "goButton");
  form->addWidget(goButton, 4, 0);
  addstartbutton(goButton);
  auto counter = [&](int row, const QString& caption, const char* name) {
    form->addWidget(new QLabel(caption, control), row, 0);
    auto* l = named(new QLabel(QStringLiteral("0"), control), name);
    form->addWidget(l, row, 1);
    return l;
  };
  Label8 = counter(5, QStringLiteral("Ranking iterations:"), "Label8");
  Label10 = counter(6, QStringLiteral("Number of cycles:"), "Label10");
  Label6 = counter(7, QStringLiteral("Scaling iterations:"), "Label6");
  form->setRowStretch(8, 1);
  form->setColumnStretch(2, 1);
  TabControl1->addTab(control, QStringLiteral("Control"));

  rankingGrid = named(new ResultGrid(TabControl1), "rankingGrid");
  setupgrid(rankingGrid, 120);
  TabControl1->addTab(rankingGrid, QStringLiteral("Ranking"));
  scalingGrid = named(new ResultGrid(TabControl1), "scalingGrid");
  setupgrid(scalingGrid, 75);
  TabControl1->addTab(scalingGrid, QStringLiteral("Scaling"));

  auto settingsbutton = [&](QBoxLayout* side, const char* name) {
    auto* b = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), name);
    side->addWidget(b);
    return b;
  };
  const QSize graphsize(424, 370);

  auto* side1 = new QVBoxLayout;
  graphsetButton1 = settingsbutton(side1, "graphsetButton1");
  side1->addStretch(1);
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Event distrib."), "PaintBox1", graphsize, side1);

  auto* side2 = new QVBoxLayout;
  side2->addWidget(new QLabel(QStringLiteral("Well"), Layout1));
  wellSpin = named(new QSpinBox(Layout1), "wellSpin");
  // Holds a single value until showresults knows the number of wells.
  wellSpin->setRange(1, 1);
  side2->addWidget(wellSpin);
  wellLabel = named(new QLabel(Layout1), "wellLabel");
  wellLabel->setTextFormat(Qt::PlainText); // names, as typed
  side2->addWidget(wellLabel);
  rankdepthCheck = named(new QCheckBox(QStringLiteral("Ranked depths"), Layout1), "rankdepthCheck");
  scaledoptseqCheck = named(new QCheckBox(QStringLiteral("Scaled opt.seq."), Layout1), "scaledoptseqCheck");
  LOCCheck = named(new QCheckBox(QStringLiteral("Line of corr."), Layout1), "LOCCheck");
  labelCheck = named(new QCheckBox(QStringLiteral("Event labels"), Layout1), "labelCheck");
  for (QCheckBox* c : {rankdepthCheck, scaledoptseqCheck, LOCCheck, labelCheck}) side2->addWidget(c);
  graphsetButton2 = settingsbutton(side2, "graphsetButton2");
  side2->addStretch(1);
  PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Scattergrams"), "PaintBox2", graphsize, side2);

  auto* side3 = new QVBoxLayout;
  graphsetButton3 = settingsbutton(side3, "graphsetButton3");
  side3->addStretch(1);
  PaintBox3 = addgraphpage(TabControl1, QStringLiteral("Dendrogram"), "PaintBox3", graphsize, side3);

  auto* side4 = new QVBoxLayout;
  side4->addWidget(new QLabel(QStringLiteral("Event"), Layout1));
  varianceSpin = named(new QSpinBox(Layout1), "varianceSpin");
  varianceSpin->setRange(1, 1);
  side4->addWidget(varianceSpin);
  eventLabel = named(new QLabel(Layout1), "eventLabel");
  // Event names come from the data, and a label would otherwise detect markup in them and format
  // it.
  eventLabel->setTextFormat(Qt::PlainText);
  side4->addWidget(eventLabel);
  rankdepthvarCheck = named(new QCheckBox(QStringLiteral("Ranked depths"), Layout1), "rankdepthvarCheck");
  scaledoptseqvarCheck = named(new QCheckBox(QStringLiteral("Scaled opt.seq."), Layout1), "scaledoptseqvarCheck");
  side4->addWidget(rankdepthvarCheck);
  side4->addWidget(scaledoptseqvarCheck);
  graphsetButton4 = settingsbutton(side4, "graphsetButton4");
  side4->addStretch(1);
  PaintBox4 = addgraphpage(TabControl1, QStringLiteral("Variance"), "PaintBox4", graphsize, side4);

  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  connect(goButton, &QPushButton::clicked, this, &TrankingForm::goButtonClick);
  const std::pair<QPushButton*, GraphView*> settings[] = {
      {graphsetButton1, PaintBox1}, {graphsetButton2, PaintBox2}, {graphsetButton3, PaintBox3}, {graphsetButton4, PaintBox4}};
  for (const auto& [button, view] : settings)
    connect(button, &QPushButton::clicked, this, [this, view = view] {
      // Before the first results there is no graph to adjust.
      if (done) graphsettings(view);
    });
  // The slots take no arguments, so the new value is dropped and plotscatter reads all its
  // controls itself. This lets one slot serve the spin box and the check boxes.
  connect(wellSpin, &QSpinBox::valueChanged, this, &TrankingForm::plotscatter);
  for (QCheckBox* c : {rankdepthCheck, scaledoptseqCheck, LOCCheck, labelCheck})
    connect(c, &QCheckBox::toggled, this, &TrankingForm::plotscatter);
  connect(varianceSpin, &QSpinBox::valueChanged, this, &TrankingForm::plotvariance);
  for (QCheckBox* c : {rankdepthvarCheck, scaledoptseqvarCheck})
    connect(c, &QCheckBox::toggled, this, &TrankingForm::plotvariance);
  resize(640, 520);
}

// Loads the selection and opens the window; the ranking itself waits for the Compute button. A
// running computation or a failed selection leaves everything as it was.
void TrankingForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A missing cell is no observation: read as the level 0 of an event not observed, not as an
  // event above every real level.
  fillmissingzeros(fresh->arr);
  // Zeros must be filled in before this point, because goButtonClick later copies the held array
  // as it stands.
  holdarray(fresh);
  show();
}

// Reads a whole number of zero or more. Unreadable text and negative numbers both end as -1 and
// take the same path: "abc" and "-3" each show the message and give 1, while 0 is accepted.
int TrankingForm::threshold(QLineEdit* edit, const QString& message)
{
  int value = -1;
  if (!parseinteger(edit->text().toStdString(), value)) value = -1;
  if (value < 0) {
    dialogs().error(message);
    value = 1;
  }
  return value;
}

// Gathers the settings, then hands a private copy of the data to the task. A bad threshold is
// replaced and the run goes on, but a tolerance that cannot be read ends it here.
void TrankingForm::goButtonClick()
{
  if (!arr || computing()) return;
  const int kc = threshold(Edit1, QStringLiteral("Invalid well threshold, using 1"));
  const int mc1 = threshold(Edit3, QStringLiteral("Invalid pair threshold, using 1"));
  const int mc2 = threshold(Edit4, QStringLiteral("Invalid scaling pair threshold, using 1"));
  double tol = 0;
  if (!strtofloat(Edit2->text(), tol)) return;
  // A negative tolerance would let haymethod exchange events that the wells place equally often
  // either way, and a tied pair could swap back and forth.
  if (tol < 0) {
    dialogs().error(QStringLiteral("Invalid tolerance value, using 0"));
    tol = 0;
  }

  // The task works on this copy, so a new selection cannot change the data under it, and the
  // graphs later use the same copy.
  auto d = std::make_shared<rasc::Data>();
  d->M = arr->numrows;
  d->numcolumns = arr->numcolumns;
  d->cells = arr->arr;
  d->rownames = arr->rownames;
  d->colnames = arr->colnames;
  // Lets the final step find out whether the window still exists.
  QPointer<TrankingForm> self(this);
  runtask([self, d, kc, mc1, mc2, tol](TaskContext& context) -> TaskRunner::Publisher {
    // The superpositions take about a quarter of the time, the exchanges and the scaling the rest.
    const auto keepgoing = context.keepgoing();
    // Maps the progress of one step, 0 to 1, onto its part of the whole: halfway through the
    // exchanges, 0.25 + 0.35 * 0.5 gives 0.425. The returned function refers to keepgoing, so it
    // must not outlive this task body.
    const auto share = [&](double from, double to) -> rasc::KeepGoing {
      return [&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
    };
    auto r = std::make_shared<rasc::Ranking>();
    // Each step reads what the one before left in r: the kept events, their frequencies, the first
    // order, the final order.
    rasc::chooseevents(*d, kc, *r);
    if (!rasc::compute_s(*r, d->M, mc1, share(0, 0.25))) return {};
    rasc::presort(*r);
    // False means the user's stop, and nothing is published. A ranking ended by one of its own
    // limits returns true and goes on to be scaled and shown as partial.
    if (!rasc::haymethod(*r, tol, share(0.25, 0.6))) return {};
    rasc::computeranges(*r);
    auto sc = std::make_shared<rasc::Scaling>();
    if (!rasc::scale(*r, d->M, mc2, *sc, share(0.6, 1))) return {};
    return [self, d, r, sc] {
      // Runs after the work is done, when the window may be gone. The results are moved out of
      // their shared holders, so this step can deliver them once.
      if (!self) return;
      self->showresults(std::move(*d), std::move(*r), std::move(*sc));
    };
  });
}

// Takes over one complete set of results and refreshes every page from it. Data, ranking and
// scaling must stay together, since the ranking's event indices point into the columns of that
// data.
void TrankingForm::showresults(rasc::Data&& d, rasc::Ranking&& r, rasc::Scaling&& sc)
{
  if (r.limit == rasc::Ranking::Limit::Cycles) dialogs().error(QStringLiteral("NUMBER OF CYCLES HAS EXCEEDED THE ALLOWED MAXIMUM"));
  else if (r.limit == rasc::Ranking::Limit::Exchanges)
    dialogs().error(QStringLiteral("NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED"));
  data_ = std::move(d);
  ranking_ = std::move(r);
  scaling_ = std::move(sc);
  // Set once all three members are in place, because the plot methods called below return at once
  // without it.
  done = true;

  // A ranking cut short by a limit is not the optimum sequence: the counters say so.
  const bool partial = ranking_.limit != rasc::Ranking::Limit::None;
  Label8->setText(partial ? QStringLiteral("%1 (limit reached: partial ranking)").arg(ranking_.exchanges)
                          : QString::number(ranking_.exchanges));
  Label10->setText(partial ? QStringLiteral("%1 (partial ranking)").arg(ranking_.cycles) : QString::number(ranking_.cycles));
  Label6->setText(QString::number(scaling_.iterations));
  {
    // A smaller maximum can push the current value down, for example from well 12 to 8, and that
    // would emit valueChanged. Blocking it avoids extra drawing, as both plots are drawn below.
    const QSignalBlocker b1(wellSpin), b2(varianceSpin);
    // The lower end of the range is 1, so the maximum is kept from falling below it when there are
    // no rows.
    wellSpin->setMaximum(std::max(1, data_.M));
    // Counts all selected columns, so events dropped by the well threshold can be chosen too.
    varianceSpin->setMaximum(std::max(1, data_.numcolumns));
  }

  rasc::fillranking(rankingGrid->grid(), ranking_, data_);
  rankingGrid->setColumnWidth(1, 200);
  rasc::fillscaling(scalingGrid->grid(), scaling_, ranking_, data_);
  scalingGrid->setColumnWidth(0, 170);
  rasc::plotevdistrib(PaintBox1->graph(), data_);
  PaintBox1->redraw();
  // Comes after the spin box limits are set, so the well number it reads belongs to the new data.
  plotscatter();
  rasc::plotdendro(PaintBox3->graph(), scaling_, ranking_, data_);
  PaintBox3->redraw();
  plotvariance();
}

// Redraws the scattergram of the chosen well from the stored results. It serves both showresults
// and the page's own controls, whose signals can arrive before there is anything to draw.
void TrankingForm::plotscatter()
{
  if (!done) return;
  const int g = wellSpin->value();
  // Wells are numbered from 1 in the spin box and from 0 in the list; value gives an empty string
  // if the index is out of range.
  wellLabel->setText(onelinetext(data_.rownames.value(g - 1)));
  rasc::ScatterOptions o;
  o.scaled = scaledoptseqCheck->isChecked();
  o.ranked = rankdepthCheck->isChecked();
  o.line = LOCCheck->isChecked();
  o.labels = labelCheck->isChecked();
  // The namespace is needed here: inside the class the bare name would find this method instead of
  // the drawing function.
  rasc::plotscatter(PaintBox2->graph(), data_, ranking_, scaling_, g, o);
  PaintBox2->redraw();
}

// Does the same for the variance page, where the spin box chooses an event by its column in the
// selection and not by its position in the ranking.
void TrankingForm::plotvariance()
{
  if (!done) return;
  const int c = varianceSpin->value();
  eventLabel->setText(onelinetext(data_.colnames.value(c - 1)));
  // The scaled flag comes before the ranked one, the reverse of the check boxes' order on the
  // page. Both are plain booleans, so the compiler would not notice a swap.
  rasc::plotvariance(PaintBox4->graph(), data_, ranking_, scaling_, c, scaledoptseqvarCheck->isChecked(),
                     rankdepthvarCheck->isChecked());
  PaintBox4->redraw();
}
