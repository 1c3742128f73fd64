/*
 * Runs the distribution-free range analysis on the selected columns and shows its table and plot.
 * execute copies and checks the columns, then computes the bounds, fills a grid and draws the
 * graph, at once or in a task depending on the number of levels. The results reach the form in one
 * final step that also sets done. Until then the radio buttons and the settings button have no
 * effect, and afterwards a change of level redraws from the stored data without computing again.
 */
#include "analyses/stratigraphy/rangefreeForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TrangefreeForm::TrangefreeForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Distrib. free range conf. intervals"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  stringgrid1 = named(new ResultGrid(PageControl1), "stringgrid1");
  PageControl1->addTab(stringgrid1, QStringLiteral("Numbers"));
  auto* side = new QVBoxLayout;
  auto* group = new QGroupBox(QStringLiteral("Confidence level"), Layout1);
  auto* radios = new QVBoxLayout(group);
  Radio50 = named(new QRadioButton(QStringLiteral("0.50"), group), "Radio50");
  Radio80 = named(new QRadioButton(QStringLiteral("0.80"), group), "Radio80");
  Radio95 = named(new QRadioButton(QStringLiteral("0.95"), group), "Radio95");
  // Checked before the signals are connected, so this sets the default without asking for a plot.
  Radio50->setChecked(true);
  for (QRadioButton* r : {Radio50, Radio80, Radio95}) radios->addWidget(r);
  side->addWidget(group);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side);
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  for (QRadioButton* r : {Radio50, Radio80, Radio95})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A change of level toggles two buttons, one off and one on; reacting to the second alone
      // draws the plot once.
      if (on) columnsplot();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  resize(560, 460);
}

void TrangefreeForm::execute()
{
  if (computing()) return;
  TcolumnsP columns = nullptr;
  if (!mainForm || !mainForm->getcolumns(columns)) return;
  std::vector<rangefree::Column> fresh;
  for (const Tcolumn* c : columns->columnlist) {
    rangefree::Column col;
    // Names and values are copied here because the selection is released right after the loop.
    // Values are numbered from 1, and the size test guards against a count larger than the vector.
    col.name = c->name;
    for (int i = 1; i <= c->nall && i < static_cast<int>(c->vec.size()); ++i)
      if (!ismissing(c->vec[static_cast<std::size_t>(i)])) col.values.push_back(c->vec[static_cast<std::size_t>(i)]);
    fresh.push_back(std::move(col));
  }
  freecolumns(columns);
  // Every column is checked before the grid changes, so a refusal keeps what the window shows.
  for (const rangefree::Column& c : fresh)
    if (static_cast<int>(c.values.size()) < rangefree::minlevels) {
      dialogs().error(QStringLiteral("At least 6 levels must be given in each column"));
      return;
    }
  // A dot for each of hundreds of thousands of levels: beyond a few thousand the bounds, table
  // and graph are made in a task.
  auto levels = std::make_shared<std::vector<rangefree::Column>>(std::move(fresh));
  // The widgets are read here, before the work may move to a task; the level is then passed on as
  // a plain number.
  const int k = Radio50->isChecked() ? 0 : Radio80->isChecked() ? 1 : Radio95->isChecked() ? 2 : -1;
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  // The form may be closed while the task runs; the pointer then becomes null and the last step is
  // skipped.
  QPointer<TrangefreeForm> self(this);
  const bool started = atonceorintask(count(*levels) <= drawatonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    auto out = std::make_shared<rangefree::Result>();
    int failed = 0;
    // The result needs no test, since every column was already found to have enough levels.
    rangefree::compute(*levels, *table, *out, failed);
    // A stop returns an empty publisher, so the form keeps its earlier results, table and plot.
    if (!keepgoing(0.3)) return {};
    rangefree::columnsplot(plot.graph(), *levels, *out, k);
    if (!keepgoing(0.6)) return {};
    plot.draw();
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      // The form's members are replaced together here, and bounds and levels are moved in as a
      // matching pair before done lets the buttons use them.
      self->res = std::move(*out);
      self->data = std::move(*levels);
      self->done = true;
      self->stringgrid1->take(*table);
      self->PaintBox1->take(plot);
    };
  });
  if (started) show();
}

std::size_t TrangefreeForm::count(const std::vector<rangefree::Column>& columns)
{
  std::size_t n = 0;
  for (const rangefree::Column& c : columns) n += c.values.size();
  return n;
}

void TrangefreeForm::columnsplot()
{
  if (!done) return;
  const int k = Radio50->isChecked() ? 0 : Radio80->isChecked() ? 1 : Radio95->isChecked() ? 2 : -1;
  if (count(data) > drawatonce) {
    // The task gets its own copies, so a later execute that replaces data and res cannot change
    // them during the drawing.
    auto levels = std::make_shared<const std::vector<rangefree::Column>>(data);
    auto bounds = std::make_shared<const rangefree::Result>(res);
    drawintask(PaintBox1, [levels, bounds, k](grcontextP grc) { rangefree::columnsplot(grc, *levels, *bounds, k); });
    return;
  }
  rangefree::columnsplot(PaintBox1->graph(), data, res, k);
  PaintBox1->redraw();
}
