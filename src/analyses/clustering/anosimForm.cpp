/*
 * Runs the one-way ANOSIM in a background task and shows its summary, pairwise tables and box
 * plot. execute checks a new selection and passes it to compute, which reads the options, starts
 * the task and returns; the task prepares, tests and draws, then hands back a function that puts
 * the results in the window. From then on data, shown and names feed fillstringgrid and
 * columnsplot, which do nothing until computed is set. Changing a table or plot option therefore
 * never repeats the permutations.
 */
#include "analyses/clustering/anosimForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <utility>

#include "graphics/grboxplot.h"
#include "graphics/grcontext.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

namespace {
QString g4(double x) { return QString::fromStdString(formatresult(x, 4)); }
QString line(const QString& label, const QString& value) { return label + QStringLiteral("<ind x=\"150\">") + value + QStringLiteral("<br>"); }
} // namespace

TanosimForm::TanosimForm(QWidget* owner) : DistanceTestForm(owner)
{
  setWindowTitle(QStringLiteral("One-way ANOSIM"));
  auto* outer = new QVBoxLayout(Layout1);
  addtestoptions(outer);

  TabControl1 = addtabs(outer, "TabControl1");
  HTMLText1 = named(new ReportView(TabControl1), "HTMLText1");
  HTMLText1->setReport(QStringLiteral("Computing ..."));
  TabControl1->addTab(HTMLText1, QStringLiteral("Summary"));

  addpairwisepage(TabControl1, QStringLiteral("R values"));

  auto* side = new QVBoxLayout;
  outlierCheck = named(new QCheckBox(QStringLiteral("Outliers")), "outlierCheck");
  side->addWidget(outlierCheck);
  auto* quartiles = new QGroupBox(QStringLiteral("Quartile method"));
  auto* qbox = new QVBoxLayout(quartiles);
  roundingRadio = named(new QRadioButton(QStringLiteral("Rounding"), quartiles), "roundingRadio");
  interpRadio = named(new QRadioButton(QStringLiteral("Interpolation"), quartiles), "interpRadio");
  interpRadio->setChecked(true);
  qbox->addWidget(roundingRadio);
  qbox->addWidget(interpRadio);
  side->addWidget(quartiles);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Box plot"), "PaintBox1", QSize(381, 346), side);

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->xlabels = true;
  g->ylabeltext = QStringLiteral("Ranked distance");

  // Connected after interpRadio got its initial state, so building the window sets off no drawing.
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, [this] { fillstringgrid(); });
  connect(outlierCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  for (QRadioButton* r : {roundingRadio, interpRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 520);
}

// The checks run on the rows left by keepgroupedrows, so rows without a group do not count towards
// the minimum sizes. Group sizes of 3 and 1 are refused, as a single row has no pair within its
// group.
void TanosimForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  auto refuse = [](const char* text) { dialogs().error(QString::fromLatin1(text)); };
  keepgroupedrows(*fresh, 1);
  const int M = fresh->numrows;
  if (M < 2) return refuse("At least 2 rows required");
  const int ng = fresh->numgroups1;
  if (ng < 2) return refuse("At least 2 groups required");
  std::vector<int> sizes(static_cast<std::size_t>(ng) + 1, 0);
  for (int i = 1; i <= M; ++i) ++sizes[static_cast<std::size_t>(fresh->group1nums[i])];
  for (int g = 1; g <= ng; ++g)
    if (sizes[static_cast<std::size_t>(g)] < 2) return refuse("Each group must contain at least two rows");
  show();
  // The exchange empties fresh as the array is passed on, so only one owner holds it.
  compute(std::exchange(fresh.arr, nullptr));
}

// With a null argument the array already held by the window is computed again with the present
// options; otherwise read is taken over.
void TanosimForm::compute(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return;
  int P = 0;
  if (!permutations(P)) return;
  permtest::MeasureContext measure;
  MixedMeasures measures;
  if (!taskcontext(*sel, measure, measures)) {
    dialogs().error(QStringLiteral("Error in distance computation"));
    return;
  }
  // The distances of thousands of rows take long too: they are made in the task.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  const QStringList groupnames = sel->group1names.mid(0, sel->numgroups1);
  const QString index = indexline(QStringLiteral("Similarity index"), MeasureList::A, measure.position);
  // The boxes of millions of ranked distances are drawn in the task too.
  const int method = roundingRadio->isChecked() ? grboxrounding : grboxinterpolation;
  const bool outliers = outlierCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  // The new array replaces the held one only after the options and the measure were accepted; an
  // earlier return leaves the held one in place.
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  // The window may be closed and deleted while the task runs, so the published function tests this
  // pointer before using it.
  QPointer<TanosimForm> self(this);
  runtask([self, copy, measure, measures, P, groupnames, method, outliers, plot, index](TaskContext& context) -> TaskRunner::Publisher {
    // Captured values are const inside the lambda, so the task makes its own measures to modify.
    MixedMeasures mx = measures;
    permtest::MeasureContext mc = intask(measure, mx, context);
    auto prepared = std::make_shared<anosim::OneWayData>();
    const QString why = permtest::measuredorwhy([&] { return anosim::prepareoneway(*copy, mc, *prepared); },
                                                QStringLiteral("Error in distance computation"));
    // Cancellation is tested before the reason for failure, so a cancelled run ends without an
    // error message.
    if (context.cancelled()) return {};
    if (!why.isEmpty()) return context.refuse(why);
    auto result = std::make_shared<anosim::OneWayResult>();
    // The runner is told the total number of permutations in advance, and starts after the share
    // of progress given to the distances.
    permtest::Runner runner(&context, anosim::onewaypermutations(*prepared, P));
    runner.after(distanceshare);
    if (!anosim::oneway(*prepared, P, runner, *result)) return {};
    boxes(plot.graph(), *prepared, method, outliers);
    plot.draw();
    if (context.cancelled()) return {};
    // Results reach the members only here, in one step, so the window keeps its previous results
    // until a run has finished.
    return [self, prepared, result, groupnames, plot, index] {
      if (!self) return;
      self->data = prepared;
      self->shown = *result;
      self->names = groupnames;
      self->computed = true;
      const anosim::OneWayResult& r = self->shown;
      QString text = QStringLiteral("<b>ANOSIM</b><br><br>") + index + line(QStringLiteral("<b>Permutation <i>N</i>:</b>"), QString::number(r.P));
      text += line(QStringLiteral("<b>Mean rank within:</b>"), g4(r.overall.rw));
      text += line(QStringLiteral("<b>Mean rank between:</b>"), g4(r.overall.rb));
      text += line(QStringLiteral("<b><i>R</i>:</b>"), g4(r.overall.R));
      text += line(QStringLiteral("<b><i>p</i> (same):</b>"), g4(r.p));
      self->HTMLText1->setReport(text);
      // Reads names and shown and returns early unless computed is set, so it has to follow those
      // assignments.
      self->fillstringgrid();
      self->PaintBox1->take(plot);
    };
  });
}

void TanosimForm::fillstringgrid()
{
  if (!computed) return;
  fillpairwise(names, shown.pvals, shown.bonfvals, shown.rvals, shown.seqbonf,
               anosim::notcomputed);
}

// Static and fed only by its arguments, so both the main task and columnsplot can draw with it.
// Every pair of rows lands in one box: 100 rows give 100 x 99 / 2 = 4950 ranks, split between the
// Between box and the groups.
void TanosimForm::boxes(grcontextP grc, const anosim::OneWayData& d, int method, bool outliers)
{
  grclear(grc);
  grc->xlabelstringlist.clear();
  grc->M = d.ng + 1;
  grsetscale(grc);
  auto add = [&](TarrayD v, double x) {
    TarrayD w = newvector(static_cast<int>(v.size()));
    // Shifts the values up by one, as the plotted vector counts from 1.
    for (std::size_t i = 0; i < v.size(); ++i) w[i + 1] = v[i];
    grboxplot(grc, w, x, 1, method, false, outliers, false);
  };
  grc->xlabelstringlist.append(QStringLiteral("Between"));
  TarrayD between;
  std::vector<TarrayD> within(static_cast<std::size_t>(d.ng) + 1);
  for (int i = 2; i <= d.M; ++i)
    for (int j = 1; j < i; ++j) {
      if (d.groups[i] != d.groups[j]) between.push_back(d.ranks[i][j]);
      else within[static_cast<std::size_t>(d.groups[i])].push_back(d.ranks[i][j]);
    }
  add(between, 1);
  for (int g = 1; g <= d.ng; ++g) {
    grc->xlabelstringlist.append(QStringLiteral("Group ") + QString::number(g));
    // Between stands at x = 1, so group g goes to g + 1, in step with the label appended just
    // before.
    add(within[static_cast<std::size_t>(g)], g + 1);
  }
  grautoscale(grc, true, true);
  // Set after grautoscale so that it is not overwritten. Three groups give boxes at 1 to 4 on an
  // axis from 0 to 5, half a box or more clear of each end.
  grc->xscalestart = 0;
  grc->xscaleend = d.ng + 2;
}

void TanosimForm::columnsplot()
{
  if (!computed) return;
  // The boxes of millions of ranked distances: drawn in a task.
  const int method = roundingRadio->isChecked() ? grboxrounding : grboxinterpolation;
  const bool outliers = outlierCheck->isChecked();
  // The shared pointer keeps these ranks alive for the drawing even if a new run replaces data
  // meanwhile.
  const std::shared_ptr<const anosim::OneWayData> d = data;
  drawintask(PaintBox1, [d, method, outliers](grcontextP grc) { boxes(grc, *d, method, outliers); });
}
