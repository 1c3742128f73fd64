/*
 * Runs a canonical variates analysis of the selected rows and shows it as a plot, scores,
 * loadings, a classifier table and a confusion matrix. execute() copies what it needs from the
 * widgets, then a background task reads the selection, analyses it and prepares the plot and the
 * two tables that have a line per row. The closure the task returns hands over the record first,
 * then the results, then the prepared graph and tables. Later changes of the controls start no new
 * analysis: they redraw or refill from the held result and record, and do nothing until a first
 * result has arrived.
 */
#include "analyses/discriminant/discrimForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "graphics/graphics.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/datasheet.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
QString gen(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

// Builds the pages and connects the controls last, so the starting values set here (10 bins, the C
// matrix) reach no handler.
TdiscrimForm::TdiscrimForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Discriminant analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  setpages(TabControl1);

  auto* side = new QVBoxLayout;
  auto* axes = new QGridLayout;
  axes->addWidget(new QLabel(QStringLiteral("X axis:")), 0, 0);
  xCombo = named(new QComboBox, "xCombo");
  axes->addWidget(xCombo, 0, 1);
  yLabel = new QLabel(QStringLiteral("Y axis:"));
  axes->addWidget(yLabel, 1, 0);
  yCombo = named(new QComboBox, "yCombo");
  axes->addWidget(yCombo, 1, 1);
  binsLabel = new QLabel(QStringLiteral("Bins:"));
  axes->addWidget(binsLabel, 2, 0);
  binsSpin = named(new QSpinBox, "binsSpin");
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(10);
  axes->addWidget(binsSpin, 2, 1);
  side->addLayout(axes);
  ellipseCheck = named(new QCheckBox(QStringLiteral("95% ellipses")), "ellipseCheck");
  hullCheck = named(new QCheckBox(QStringLiteral("Convex hulls")), "hullCheck");
  labelCheck = named(new QCheckBox(QStringLiteral("Row labels")), "labelCheck");
  grouplabelCheck = named(new QCheckBox(QStringLiteral("Group labels")), "grouplabelCheck");
  biplotCheck = named(new QCheckBox(QStringLiteral("Biplot")), "biplotCheck");
  for (QCheckBox* c : {ellipseCheck, hullCheck, labelCheck, grouplabelCheck, biplotCheck}) side->addWidget(c);
  auto* eig = new QGridLayout;
  eig->addWidget(new QLabel(QStringLiteral("Axis")), 0, 0);
  eig->addWidget(new QLabel(QStringLiteral("Eigval")), 0, 1);
  eig->addWidget(new QLabel(QStringLiteral("Percent")), 0, 2);
  for (int k = 0; k < 4; ++k) {
    auto* axis = new QLabel(QString::number(k + 1));
    eigLabel[k] = new QLabel;
    eigLabel[k]->setObjectName(QStringLiteral("eigLabel%1").arg(k + 1));
    percentLabel[k] = new QLabel;
    percentLabel[k]->setObjectName(QStringLiteral("percentLabel%1").arg(k + 1));
    eig->addWidget(axis, k + 1, 0);
    eig->addWidget(eigLabel[k], k + 1, 1);
    eig->addWidget(percentLabel[k], k + 1, 2);
    // The axis number label is kept so that publish() can hide the whole line of an axis the
    // result does not have.
    eigRow[k] = axis;
  }
  side->addLayout(eig);
  auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphset);
  side->addStretch(1);
  // Long values and full axis lists: a second of a million rows is not drawn again.
  QVBoxLayout* panel = keepwidth(
      side,
      [this] {
        // These texts are only there to be measured and are cleared again by the second function.
        // The lists have no handlers connected yet, so filling them draws nothing.
        for (QComboBox* c : {xCombo, yCombo}) c->addItems({QStringLiteral("Axis 1"), QStringLiteral("Axis 4")});
        for (int k = 0; k < 4; ++k) {
          eigLabel[k]->setText(QStringLiteral("0.000012345"));
          percentLabel[k]->setText(QStringLiteral("0.000012345"));
        }
      },
      [this] {
        for (QComboBox* c : {xCombo, yCombo}) c->clear();
        for (int k = 0; k < 4; ++k) {
          eigLabel[k]->clear();
          percentLabel[k]->clear();
        }
      });
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), panel);
  PaintBox1->graph()->axes = true;

  scoreGrid = named(new ResultGrid(TabControl1), "scoreGrid");
  TabControl1->addTab(scoreGrid, QStringLiteral("Scores"));

  auto* loadPage = new QWidget(TabControl1);
  auto* ll = new QVBoxLayout(loadPage);
  auto* box = new QGroupBox(QStringLiteral("Matrix"), loadPage);
  auto* bl = new QHBoxLayout(box);
  cButton = named(new QRadioButton(QStringLiteral("C"), box), "cButton");
  wcovButton = named(new QRadioButton(QStringLiteral("WcovC"), box), "wcovButton");
  cButton->setChecked(true);
  bl->addWidget(cButton);
  bl->addWidget(wcovButton);
  ll->addWidget(box);
  loadGrid = named(new ResultGrid(loadPage), "loadGrid");
  ll->addWidget(loadGrid, 1);
  TabControl1->addTab(loadPage, QStringLiteral("Loadings"));

  classGrid = named(new ResultGrid(TabControl1), "classGrid");
  classGrid->setFixed(1, 0);
  TabControl1->addTab(classGrid, QStringLiteral("Classifier"));

  auto* confPage = new QWidget(TabControl1);
  auto* cl = new QHBoxLayout(confPage);
  confusGrid = named(new ResultGrid(confPage), "confusGrid");
  cl->addWidget(confusGrid, 1);
  auto* cside = new QVBoxLayout;
  cside->addWidget(new QLabel(QStringLiteral("Rows: Given groups")));
  cside->addWidget(new QLabel(QStringLiteral("Columns: Predicted grps")));
  jackCheck = named(new QCheckBox(QStringLiteral("Jackknifed")), "jackCheck");
  cside->addWidget(jackCheck);
  cside->addWidget(new QLabel(QStringLiteral("% correctly classified:")));
  percentCorrect = named(new QLabel, "percentCorrect");
  cside->addWidget(percentCorrect);
  cside->addStretch(1);
  cl->addLayout(cside);
  TabControl1->addTab(confPage, QStringLiteral("Confusion matrix"));
  outer->addWidget(TabControl1, 1);
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/discriminant.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  auto redraw = [this] { columnsplot(); };
  connect(xCombo, &QComboBox::currentIndexChanged, this, redraw);
  connect(yCombo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {ellipseCheck, hullCheck, labelCheck, grouplabelCheck, biplotCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  // The count is stored in numbins because columnsplot() takes it from there and not from the spin
  // box.
  connect(binsSpin, &QSpinBox::valueChanged, this, [this](int v) {
    numbins = v;
    columnsplot();
  });
  // The two radio buttons share a parent and exclude each other, so this one toggles on either
  // choice. Connecting the other as well would fill the table twice for one click.
  connect(cButton, &QRadioButton::toggled, this, [this] { filloadtable(); });
  connect(jackCheck, &QCheckBox::toggled, this, [this] { fillconfustable(); });
  connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(640, 480);
}

void TdiscrimForm::execute()
{
  // One run at a time: a second call while a task is working leaves that task and the window
  // alone.
  if (computing() || !mainForm) return;
  // A selection of millions of cells takes long to read, and leaving out each of thousands of
  // rows takes long: the task reads the selection from a copy of the sheet, which shares the
  // cells, refuses it there, and analyses it; the window shows what it showed until the new
  // results arrive.
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const SheetSelection selection = mainForm->selection();
  // The plot and the tables of thousands of rows are made in the task too, the plot on the first
  // two axes with the overlays shown now, at the size it is shown.
  const bool opening = !isVisible();
  show();
  // The check boxes are read here, on the UI thread, because widgets must not be touched from the
  // task. The task works on this copy of their states.
  Plot options;
  options.biplot = biplotCheck->isChecked();
  options.labels = labelCheck->isChecked();
  options.ellipses = ellipseCheck->isChecked();
  options.hulls = hullCheck->isChecked();
  options.grouplabels = grouplabelCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  auto scores = std::make_shared<CellGrid>(), classes = std::make_shared<CellGrid>();
  // Held by a shared pointer because the task fills it and the publishing closure later takes the
  // record out of it.
  const auto read = std::make_shared<SelectedArray>();
  // Becomes null if the window is destroyed while the task runs; the publishing closure tests it
  // before touching any member.
  QPointer<TdiscrimForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    // An empty publisher means there is nothing to show, so the earlier results stay in place. The
    // same return serves a stopped or cancelled analysis below.
    if (!read->read(*sheet, selection)) return {};
    const Tmyarray& sel = *read->arr;
    const QString error = discrim::refusal(sel);
    if (!error.isEmpty()) return context.refuse(error);
    // The analysis takes the record's numbers: the window keeps its names and groups alone.
    QString message;
    // sel refers to the record whose numbers are moved away here. That works because cva() takes
    // just the sizes and group numbers from sel and the values from its own parameter.
    auto out = std::make_shared<discrim::Result>(discrim::cva(sel, std::move(read->arr->arr), message, context.keepgoing()));
    // A moved-from array has no promised content, so it is set to a definite empty one before the
    // record is kept by the window.
    read->arr->arr = TarrayDD();
    if (out->stopped || context.cancelled()) return {};
    auto o = std::make_shared<Plot>(options);
    // With a single axis there is no second score column to plot; b = 1 keeps the index inside the
    // scores.
    o->b = out->r > 1 ? 2 : 1;
    if (out->r == 1) {
      // Slot 0 is unused in these arrays, so the first pushed score lands at index 1.
      TarrayD v = newvector(0);
      // The limits start inverted, so the first score replaces both. Scores -2.5, 0.4 and 3.1 end
      // as the range -2.5 to 3.1. Rows without a group are left out, as they belong to neither
      // histogram.
      o->startbin = std::numeric_limits<double>::infinity();
      o->endbin = -std::numeric_limits<double>::infinity();
      for (int i = 1; i <= out->m; ++i)
        if (sel.group1nums[i] != MISSING_GROUP) {
          v.push_back(out->CVscores[i][1]);
          o->startbin = std::min(o->startbin, out->CVscores[i][1]);
          o->endbin = std::max(o->endbin, out->CVscores[i][1]);
        }
      // At least 10 bins: a suggestion of 6 becomes 10, one of 14 stays.
      o->numbins = std::max(10, grhistbins(v));
    }
    scatter(plot.graph(), *out, sel, *o);
    plot.draw();
    if (context.cancelled()) return {};
    // From here the result is constant and shared: the score and classification tables make their
    // cell texts from it when shown, so it must stay alive and unchanged as long as they do.
    const std::shared_ptr<const discrim::Result> shared = out;
    discrim::fillscoretable(*scores, shared, sel);
    discrim::fillclasstable(*classes, shared, sel);
    if (context.cancelled()) return {};
    return [self, read, shared, message, o, plot, scores, classes] {
      if (!self) return;
      // The record has to be in place before publish(), which fills the loadings and confusion
      // tables from its column and group names.
      self->holdarray(std::exchange(read->arr, nullptr));
      self->publish(shared, message, *o);
      self->PaintBox1->take(plot);
      self->scoreGrid->take(*scores);
      self->classGrid->take(*classes);
    };
  });
  if (!started) {
    if (opening) hide();
    return;
  }
  // A window opened by a selection that is refused goes again; one that shows results stays as it
  // was.
  if (opening)
    hidewhenrefused([this] { return computed; });
}

// Takes over a finished result and brings labels, lists and the two small tables in line with it.
// A result whose classification failed is published too: its message is shown, and its axes and
// scores remain usable.
void TdiscrimForm::publish(std::shared_ptr<const discrim::Result> fresh, const QString& message, const Plot& o)
{
  res = std::move(fresh);
  const discrim::Result& out = *res;
  if (!message.isEmpty()) dialogs().error(message);
  const int r = out.r;
  for (int k = 0; k < 4; ++k) {
    // An axis exists for k < r. Three groups and five variables give r = min(5, 2) = 2, so the
    // first two lines show and the other two are hidden and emptied.
    const bool on = k < r;
    for (QWidget* w : {eigRow[k], static_cast<QWidget*>(eigLabel[k]), static_cast<QWidget*>(percentLabel[k])})
      w->setVisible(on);
    eigLabel[k]->setText(on ? gen(out.eig[k + 1], 5) : QString());
    percentLabel[k]->setText(on ? gen(out.percent[k + 1], 4) : QString());
  }
  {
    // Without the blockers, clearing and refilling would call columnsplot() halfway, with a
    // current index of -1 and so axis 0. The prepared graph is taken afterwards, so no redraw is
    // needed here.
    const QSignalBlocker bx(xCombo), by(yCombo), bb(binsSpin);
    xCombo->clear();
    yCombo->clear();
    // The lists offer at most four axes. With r = 6 they end at Axis 4, while the score and
    // loadings tables still have six columns.
    for (int k = 1; k <= std::min(r, 4); ++k) {
      xCombo->addItem(QStringLiteral("Axis %1").arg(k));
      if (r > 1) yCombo->addItem(QStringLiteral("Axis %1").arg(k));
    }
    xCombo->setCurrentIndex(0);
    if (r > 1) yCombo->setCurrentIndex(1);
    // True for a single axis, which with at least two variables means exactly two groups. The plot
    // is then a histogram, so the bin control replaces the Y axis and the scatter overlays.
    const bool two = r == 1;
    yLabel->setVisible(!two);
    yCombo->setVisible(!two);
    for (QCheckBox* c : {biplotCheck, ellipseCheck, hullCheck, labelCheck}) c->setVisible(!two);
    binsLabel->setVisible(two);
    binsSpin->setVisible(two);
    if (two) {
      // The limits are kept for later redraws, so a new bin count divides the same score range.
      startbin = o.startbin;
      endbin = o.endbin;
      numbins = o.numbins;
      binsSpin->setValue(numbins);
    }
  }
  // Set before the two fills, which return at once while it is false.
  computed = true;
  filloadtable();
  fillconfustable();
}

void TdiscrimForm::columnsplot()
{
  if (!computed) return;
  Plot o;
  o.a = xCombo->currentIndex() + 1;
  // With a single axis the Y list is empty, its index is -1 and b becomes 0; scatter() then takes
  // the histogram branch, which does not read b.
  o.b = yCombo->currentIndex() + 1;
  o.biplot = biplotCheck->isChecked();
  o.labels = labelCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = hullCheck->isChecked();
  o.grouplabels = grouplabelCheck->isChecked();
  o.numbins = numbins;
  o.startbin = startbin;
  o.endbin = endbin;
  scatter(PaintBox1->graph(), *res, *arr, o);
  PaintBox1->redraw();
}

// Draws from its arguments alone and touches no member or widget, so the task can use it on a
// prepared graph and columnsplot() on the visible one.
void TdiscrimForm::scatter(grcontextP grc, const discrim::Result& res, const Tmyarray& sel, const Plot& o)
{
  grclear(grc);
  const bool two = res.r == 1;
  if (two) {
    grc->xlabeltext = QStringLiteral("Discriminant");
    grc->ylabeltext = QStringLiteral("Frequency");
    grc->centerAx = false;
    grc->frame = true;
  } else {
    grc->xlabeltext = QStringLiteral("Axis %1").arg(o.a);
    grc->ylabeltext = QStringLiteral("Axis %1").arg(o.b);
    grc->centerAx = true;
    grc->frame = false;
  }
  grsetscale(grc);
  const int m = res.m;
  if (two) {
    // One histogram for each of the two groups, with the same limits and bin count so that their
    // bars can be compared.
    for (int k = 0; k < 2; ++k) {
      TarrayD v = newvector(0);
      for (int i = 1; i <= m; ++i)
        if (sel.group1nums[i] == k + 1) v.push_back(res.CVscores[i][1]);
      double s = o.startbin, e = o.endbin;
      grhistogram(grc, v, k, 2, grhistcolor(k), o.numbins, s, e, false, false, false, false, false);
    }
  } else {
    const int a = o.a, b = o.b;
    TarrayD x = newvector(m), y = newvector(m);
    for (int i = 1; i <= m; ++i) {
      x[i] = res.CVscores[i][a];
      y[i] = res.CVscores[i][b];
    }
    grplotsymbols(grc, x, y, 1, sel.rowsymbols, sel.rowcolors, false);
    // Loadings and scores have different scales, so one factor brings the arrows to the size of
    // the cloud: the largest loading component on the two axes becomes 0.7 of the Y spread. Y
    // scores from -3 to 4 and L = 2 give f = 0.7 * 7 / 2 = 2.45, so a component of 2 is drawn at
    // 4.9 and one of -1 at -2.45. Sharing f between the axes keeps the directions. All-zero
    // loadings give f = 0 instead of a division by zero.
    if (o.biplot) {
      double L = 0;
      for (int j = 1; j <= res.p; ++j) L = std::max({L, std::fabs(res.CVvis[j][a]), std::fabs(res.CVvis[j][b])});
      // Starts at the second element because slot 0 holds no score and could widen the range.
      const auto [lo, hi] = std::minmax_element(y.begin() + 1, y.end());
      const double f = L > 0 ? 0.7 * (*hi - *lo) / L : 0;
      const TAlphaColor blue = 0xFF0000FF;
      for (int j = 1; j <= res.p; ++j) {
        const double px = f * res.CVvis[j][a], py = f * res.CVvis[j][b];
        graddline(grc, 0, 0, px, py, 1, blue, TStrokeDash::Solid, -1);
        graddtext(grc, px, py, 1, blue, sel.colnames.value(j - 1), true);
      }
    }
    graddlabels(grc, x, y, 0xFF0000FF, sel.rownames, o.labels, false);
    if (o.ellipses) grgroupellipses(grc, x, y, sel.group1nums, sel.rowcolors, false);
    if (o.hulls) grhulls(grc, x, y, sel.group1nums, res.G, sel.rowcolors, false);
    if (o.grouplabels) grgrouplabels(grc, x, y, sel.group1nums, sel.group1names, false);
  }
  grautoscale(grc, true, true);
}

void TdiscrimForm::filloadtable()
{
  if (computed) discrim::filloadtable(loadGrid->grid(), *res, *arr, wcovButton->isChecked());
}

void TdiscrimForm::fillconfustable()
{
  if (!computed) return;
  const double pc = discrim::fillconfustable(confusGrid->grid(), *res, *arr, jackCheck->isChecked());
  // After either kind of failure the matrix is empty and the returned 0 is no result, so the label
  // is cleared. Otherwise the share is of all rows with a group: 17 of 20 right gives 85, and a
  // jackknifed row that was alone in its group counts as not correct.
  percentCorrect->setText(res->error == 0 ? gen(pc, 4) : QString());
}
