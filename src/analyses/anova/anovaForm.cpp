/*
 * Runs the several-sample tests of the chosen columns and shows them as reports, pairwise grids
 * and a residual plot. execute reads the widgets and columns, then a task computes everything into
 * a shared Outcome and draws the first plot without touching a widget. The closure the task
 * returns calls publish, which moves the results into the window's members and fills the pages.
 * From then on the combo boxes, check boxes and range fields only show the held results
 * differently, and nothing is tested again. anovaOK and havesamples tell the fill and plot methods
 * what is held, so they must be set before those methods run.
 */
#include "analyses/anova/anovaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <memory>

#include "analyses/anova/anovaplot.h"
#include "graphics/grhistogram.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

namespace {

// The replicates of the permutation test.
constexpr int permutations = 99999;

// Hands back the widget with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString g4(double x) { return QString::fromStdString(formatresult(x, 4)); }

// The parent may be null, as gridpage gives the grid its page later.
ResultGrid* pairgrid(QWidget* parent, const char* name)
{
  auto* grid = named(new ResultGrid(parent), name);
  grid->setDefaultColumnWidth(100);
  return grid;
}

} // namespace

// Everything one run produces, held by a shared pointer that the task and its closure both keep.
// With ok false, error holds the refusal and only names, kw and kruskalreport carry results; the
// histogram range and sw keep their defaults and are not read.
struct TANOVAForm::Outcome {
  QStringList names;
  bool ok = false;
  std::string error;
  anova::OneWay res;
  anova::TukeyKramer tukey;
  anova::KruskalWallis kw;
  // The reports, the residuals' histogram range and normality, and their plot, made in the task.
  QString anovareport, kruskalreport;
  int numbins = 2;
  double startbin = 0, endbin = 0;
  anova::ShapiroWilk sw;
};

// Builds the pages first and connects the signals last, so that filling the combo boxes and
// setting their start index does not call the fill and plot methods on a half-built window.
TANOVAForm::TANOVAForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Several-sample tests"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  anova_HTMLText = named(new ReportView(TabControl1), "anova_HTMLText");
  TabControl1->addTab(anova_HTMLText, QStringLiteral("One-way ANOVA"));

  // Residuals: the graph with its options on the right.
  auto* respage = new QWidget(TabControl1);
  auto* resrow = new QHBoxLayout(respage);
  PaintBox1 = named(new GraphView(respage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  resrow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QWidget(respage);
  side->setFixedWidth(170);
  auto* opts = new QVBoxLayout(side);
  opts->setContentsMargins(0, 0, 0, 0);
  opts->addWidget(new QLabel(QStringLiteral("Plot type"), side));
  ComboBox1 = named(new QComboBox(side), "ComboBox1");
  // The index is cast straight to anova::ResidualPlot, so the order of these items must follow
  // that enum.
  ComboBox1->addItems({QStringLiteral("Normal probability"), QStringLiteral("Residuals vs means"), QStringLiteral("Histogram")});
  opts->addWidget(ComboBox1);
  auto* form = new QGridLayout;
  binsSpin = named(new QSpinBox(side), "binsSpin");
  binsSpin->setRange(1, 1000);
  startEdit = named(new QLineEdit(side), "startEdit");
  endEdit = named(new QLineEdit(side), "endEdit");
  form->addWidget(new QLabel(QStringLiteral("Bins:"), side), 0, 0);
  form->addWidget(binsSpin, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Start:"), side), 1, 0);
  form->addWidget(startEdit, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("End:"), side), 2, 0);
  form->addWidget(endEdit, 2, 1);
  opts->addLayout(form);
  normalCheck = named(new QCheckBox(QStringLiteral("Fit normal"), side), "normalCheck");
  kernelCheck = named(new QCheckBox(QStringLiteral("Kernel density"), side), "kernelCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), side), "flipCheck");
  for (QCheckBox* c : {normalCheck, kernelCheck, flipCheck}) opts->addWidget(c);
  auto* sw = new QGridLayout;
  WLabel = named(new QLabel(side), "WLabel");
  pLabel = named(new QLabel(side), "pLabel");
  sw->addWidget(new QLabel(QStringLiteral("Shapiro-Wilk W:"), side), 0, 0);
  sw->addWidget(WLabel, 0, 1);
  sw->addWidget(new QLabel(QStringLiteral("p(normal)"), side), 1, 0);
  sw->addWidget(pLabel, 1, 1);
  opts->addLayout(sw);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), side), "graphsetButton");
  opts->addWidget(graphsetButton);
  opts->addStretch(1);
  resrow->addWidget(side);
  TabControl1->addTab(respage, QStringLiteral("Residuals"));

  // A grid page with its caption and choice above the grid.
  auto gridpage = [this](const char* tab, QLabel* label, QComboBox* combo, ResultGrid* grid) {
    auto* page = new QWidget(TabControl1);
    auto* lay = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    if (label) {
      label->setParent(page);
      top->addWidget(label, 1);
    } else {
      top->addStretch(1);
    }
    combo->setParent(page);
    top->addWidget(combo);
    lay->addLayout(top);
    grid->setParent(page);
    lay->addWidget(grid, 1);
    TabControl1->addTab(page, QString::fromLatin1(tab));
  };
  Label7 = named(new QLabel(QStringLiteral("Tukey's Q below the diagonal, p(same) above the diagonal. Significant comparisons are pink.")),
                 "Label7");
  ComboBox2 = named(new QComboBox, "ComboBox2");
  ComboBox2->addItems({QStringLiteral("Lund-Lund 1983"), QStringLiteral("Copenhaver-Holland 1988")});
  // Index 0 shows lundP, any other index copenhaverP.
  ComboBox2->setCurrentIndex(1);
  Grid1 = pairgrid(nullptr, "Grid1");
  gridpage("Tukey's pairwise", Label7, ComboBox2, Grid1);

  kruskal_HTMLText = named(new ReportView(TabControl1), "kruskal_HTMLText");
  TabControl1->addTab(kruskal_HTMLText, QStringLiteral("Kruskal-Wallis"));

  // The positions are the view numbers of fillpairwise: 0 to 2 are these three, and the item added
  // after them in each box is 3, the statistic.
  const QStringList views = {QStringLiteral("Raw p values, uncorrected significance"),
                             QStringLiteral("Raw p values, sequential Bonferroni significance"),
                             QStringLiteral("Bonferroni corrected p values")};
  mannwhitCombo = named(new QComboBox, "mannwhitCombo");
  mannwhitCombo->addItems(views);
  mannwhitCombo->addItem(QStringLiteral("Mann-Whitney U"));
  Grid2 = pairgrid(nullptr, "Grid2");
  gridpage("Mann-Whitney pairwise", nullptr, mannwhitCombo, Grid2);
  dunnsCombo = named(new QComboBox, "dunnsCombo");
  dunnsCombo->addItems(views);
  dunnsCombo->addItem(QStringLiteral("z statistic"));
  Grid3 = pairgrid(nullptr, "Grid3");
  gridpage("Dunn's post hoc", nullptr, dunnsCombo, Grid3);

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);
  outer->addLayout(bottom);

  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { filltukey(); });
  connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] { fillmannwhit(); });
  connect(dunnsCombo, &QComboBox::currentIndexChanged, this, [this] { filldunns(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  for (QCheckBox* c : {normalCheck, kernelCheck, flipCheck}) connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(binsSpin, &QSpinBox::valueChanged, this, [this] { columnsplot(); });
  // The member goes by reference, so one handler serves both ends of the range.
  connect(startEdit, &QLineEdit::textChanged, this, [this] { rangeedited(startEdit, startbin); });
  connect(endEdit, &QLineEdit::textChanged, this, [this] { rangeedited(endEdit, endbin); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (anovaOK) graphsettings(PaintBox1);
  });
  resize(701, 409);
}

// Refuses to start while a run is under way. The fresh columns must be freed here if they are
// refused; otherwise holdcolumns takes them.
void TANOVAForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  if (fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("Need at least two columns or groups for ANOVA"));
    freecolumns(fresh);
    return;
  }
  auto samples = std::make_shared<anova::Samples>();
  auto out = std::make_shared<Outcome>();
  for (const Tcolumn* c : fresh->columnlist) {
    // Dropping the missing values can leave a sample empty. It still gets its name, so that names
    // and samples keep the same positions; the ANOVA then refuses the data, while Kruskal-Wallis
    // runs and marks that sample's pairs as untestable.
    samples->push_back(anova::presentvalues(c->vec));
    out->names << c->name;
  }
  holdcolumns(fresh);
  show();
  // The window shows its earlier results until the new ones have all been computed. The residuals
  // of tens of thousands of values take long to test and to draw too: that is done in the task.
  anova::ResidualPlotOptions plotoptions;
  // Widgets are read here, before the task starts. A combo box without a selection gives -1, which
  // counts as the first item.
  plotoptions.type = static_cast<anova::ResidualPlot>(std::max(ComboBox1->currentIndex(), 0));
  plotoptions.flip = flipCheck->isChecked();
  plotoptions.normal = normalCheck->isChecked();
  plotoptions.kernel = kernelCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  // The window may be gone when the closure runs; the pointer is then null and the results are
  // dropped.
  QPointer<TANOVAForm> self(this);
  runtask([self, samples, out, plotoptions, plot](TaskContext& ctx) -> TaskRunner::Publisher {
    // Zero permutations make oneway return at once with a placeholder permp of 1. The real test
    // comes after the quicker ones and overwrites it.
    out->ok = anova::oneway(*samples, out->res, out->error, 0);
    // Scaled means and mean square give the same Q, as the unit cancels. Means 8 apart with msw 16
    // and 4 values each give 8 / 2 = 4; with unit 1/8 they become 1 and 0.25, and 1 / 0.25 is
    // again 4.
    if (out->ok) out->tukey = anova::tukeykramer(out->res.cmean, out->res.n, out->res.cmsw, out->res.df2);
    out->kw = anova::kruskal(*samples, [&ctx](double f) { return ctx.step(0.1 * f, 1.0); });
    // A stopped kruskal returns an incomplete result, so it must be dropped here.
    if (ctx.cancelled()) return {};
    if (out->ok) {
      // The pairwise tests fill the first tenth of the progress and this test the rest: half of
      // the permutations done reads 0.1 + 0.9 * 0.5 = 0.55.
      out->res.permp = anova::permtest(*samples, out->res.grandmean, permutations,
                                       [&ctx](double f) { return ctx.step(0.1 + 0.9 * f, 1.0); });
      if (out->res.permp < 0 || ctx.cancelled()) return {};
      // The report prints the default count of onewayreport, which must stay equal to the count
      // passed to permtest above.
      out->anovareport = QString::fromStdString(anova::onewayreport(out->res));
      const TarrayD r = anova::residuals(out->res);
      out->numbins = grhistbins(r);
      // Element 0 of a 1-based vector is no residual and would distort the range, hence begin() +
      // 1.
      out->startbin = *std::min_element(r.begin() + 1, r.end());
      out->endbin = *std::max_element(r.begin() + 1, r.end());
      out->sw = anova::residualnormality(out->res);
      if (ctx.cancelled()) return {};
      anova::ResidualPlotOptions o = plotoptions;
      o.numbins = out->numbins;
      o.startbin = out->startbin;
      o.endbin = out->endbin;
      anova::residualplot(plot.graph(), out->res, o);
    } else {
      // A refused ANOVA shows no residuals of earlier data.
      grclear(plot.graph());
    }
    out->kruskalreport = QString::fromStdString(anova::kruskalreport(out->kw));
    plot.draw();
    if (ctx.cancelled()) return {};
    return [self, out, plot] {
      if (self) self->publish(*out, plot);
    };
  });
}

// Takes over a finished run. The members are set before the fill methods, which read them and not
// the Outcome. Kruskal-Wallis and its pairwise grids are filled even when the ANOVA was refused.
// Moving res, tukey and kw out leaves the histogram range and sw in place for prepareresiduals.
void TANOVAForm::publish(Outcome& out, const PreparedGraph& plot)
{
  havesamples = true;
  names = out.names;
  anovaOK = out.ok;
  res = std::move(out.res);
  if (anovaOK) {
    anova_HTMLText->setReport(out.anovareport);
    tukey = std::move(out.tukey);
    // Writes the names and Q below the diagonal; filltukey later adds the p values above it, so
    // this must come first.
    anova::filltukeyQ(Grid1->grid(), names, tukey);
  } else {
    dialogs().error(QString::fromStdString(out.error));
    anova_HTMLText->setReport(QStringLiteral("ANOVA failed"));
    // No comparisons of earlier data beside the new results.
    tukey = anova::TukeyKramer();
    Grid1->grid().setSize(0, 0);
  }
  kw = std::move(out.kw);
  kruskal_HTMLText->setReport(out.kruskalreport);
  fillmannwhit();
  filldunns();
  if (anovaOK) filltukey();
  prepareresiduals(out);
  PaintBox1->take(plot);
}

// Rewrites only the cells above the diagonal, so changing the algorithm leaves Q and the names as
// they are.
void TANOVAForm::filltukey()
{
  if (!anovaOK || !havesamples) return;
  anova::filltukey(Grid1->grid(), tukey, ComboBox2->currentIndex());
}

// The 15 digits apply to the U view alone; p values get 4. U grows with the product of the sample
// sizes: for 200 and 300 values its centre is 30000.
void TANOVAForm::fillmannwhit()
{
  if (!havesamples) return;
  anova::fillpairwise(Grid2->grid(), names, kw.mannwhitney, std::max(mannwhitCombo->currentIndex(), 0), 15);
}

void TANOVAForm::filldunns()
{
  if (!havesamples) return;
  anova::fillpairwise(Grid3->grid(), names, kw.dunn, std::max(dunnsCombo->currentIndex(), 0), 4);
}

// Sets the residual controls for new results without redrawing, as the task has already drawn the
// plot. The signals are blocked because setting the text would otherwise call rangeedited, which
// would replace the exact ends of the range with their rounded display and draw again.
void TANOVAForm::prepareresiduals(const Outcome& out)
{
  QSignalBlocker b1(startEdit), b2(endEdit), b3(binsSpin);
  startEdit->clear();
  endEdit->clear();
  const bool on = anovaOK;
  startEdit->setEnabled(on);
  endEdit->setEnabled(on);
  binsSpin->setEnabled(on);
  if (!on) {
    WLabel->setText(QStringLiteral("N/A"));
    pLabel->setText(QStringLiteral("N/A"));
    return;
  }
  numbins = out.numbins;
  startbin = out.startbin;
  endbin = out.endbin;
  startEdit->setText(g4(startbin));
  endEdit->setText(g4(endbin));
  binsSpin->setValue(numbins);
  WLabel->setText(g4(out.sw.w));
  pLabel->setText(g4(out.sw.p));
  const bool histogram = static_cast<anova::ResidualPlot>(std::max(ComboBox1->currentIndex(), 0)) == anova::ResidualPlot::Histogram;
  // columnsplot applies the same rule, but it does not run on publishing, so the rule is repeated
  // here.
  for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin, kernelCheck, normalCheck}) w->setEnabled(histogram);
}

// Text that does not parse, as may happen halfway through typing, keeps the last good value and
// the present plot. The value is stored before drawing because columnsplot reads the members, not
// the fields.
void TANOVAForm::rangeedited(QLineEdit* edit, double& value)
{
  double v = 0;
  if (!parsenumber(edit->text().toStdString(), v)) return;
  value = v;
  columnsplot();
}

// Redraws from the held ANOVA with the present options, in the calling thread.
void TANOVAForm::columnsplot()
{
  grcontextP grc = PaintBox1->graph();
  const auto type = static_cast<anova::ResidualPlot>(std::max(ComboBox1->currentIndex(), 0));
  const bool histogram = type == anova::ResidualPlot::Histogram;
  if (!anovaOK) {
    // A refused ANOVA shows no residuals of earlier data.
    grclear(grc);
    PaintBox1->redraw();
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin, kernelCheck, normalCheck}) w->setEnabled(histogram);
  anova::ResidualPlotOptions o;
  o.type = type;
  o.flip = flipCheck->isChecked();
  o.normal = normalCheck->isChecked();
  o.kernel = kernelCheck->isChecked();
  // The bin count comes from the spin box, but the range comes from the members, which keep full
  // precision until the user edits a field.
  numbins = binsSpin->value();
  o.numbins = numbins;
  o.startbin = startbin;
  o.endbin = endbin;
  anova::residualplot(grc, res, o);
  PaintBox1->redraw();
}
