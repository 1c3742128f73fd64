/*
 * Lays out the frame of a plot window and decides when and where its graph is made. execute reads
 * the selection, has the graph reset at once or puts that off through resetpending, and calls the
 * derived window's columnsplot. A columnsplot that goes through buildgraph has a small graph built
 * on the view's own graph, and a large one in a task on a graph from preparegraph. Option changes
 * and resizes call columnsplot again on the kept selection, without execute.
 */
#include "widgets/PlotWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/GraphView.h"
#include "widgets/SquareBox.h"

PlotWindow::PlotWindow(QWidget* owner, const QString& caption, const QString& helppage) : AnalysisForm(owner)
{
  setWindowTitle(caption);
  resize(540, 400);
  PaintBox1 = new GraphView(Layout1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->resize(392, 360);
  Panel1 = new QWidget(Layout1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(40);
  Panel2 = new QWidget(Layout1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedWidth(148);

  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(4, 4, 4, 4);
  // The standard buttons are added in two calls so that "Graph settings" stands between "Copy" and
  // "Print".
  addstandardbuttons(buttons, CloseBtn | CopyBtn);
  graphsetButton = new QPushButton(QStringLiteral("Graph settings"), Panel1);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  // The window has one graph, whichever page is showing.
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  buttons->addWidget(graphsetButton);
  addstandardbuttons(buttons, PrintBtn | (helppage.isEmpty() ? 0 : HelpBtn), helppage);
  buttons->addStretch();
  setmainview(PaintBox1);
  watchgraph(PaintBox1);

  optionsLayout = new QVBoxLayout(Panel2);
  optionsLayout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(PaintBox1, 1);
  top->addWidget(Panel2);
  auto* all = new QVBoxLayout(Layout1);
  all->setContentsMargins(0, 0, 0, 0);
  // The row must stay item 0 of the outer layout: addpages takes it out by that index.
  all->addLayout(top, 1);
  all->addWidget(Panel1);
}

grcontextP PlotWindow::graph() const { return PaintBox1->graph(); }

void PlotWindow::initgraph(grcontextP grc) { grc->axes = true; }

void PlotWindow::execute()
{
  // A menu call while the graph is made in a task is refused: the task owns the selection.
  if (computing()) return;
  if (!readselection()) return;
  // With keepgraph the graph is reset and initgraph called only on the first accepted run, without
  // it on each one.
  if (!keepgraph || !graphmade) {
    if (graphintask) {
      // The graph on screen stays untouched here; buildgraph or preparegraph does the reset when
      // columnsplot gets there.
      resetpending = true;
    } else {
      PaintBox1->resetGraph();
      initgraph(graph());
    }
    graphmade = true;
  }
  columnsplot();
  // A reset asked for by this run ends with it, so that a later option change keeps the user's
  // graph settings.
  resetpending = false;
  show();
}

void PlotWindow::drawgraph() { PaintBox1->redraw(); }

PreparedGraph PlotWindow::preparegraph()
{
  // A pending reset becomes the fresh flag, so initgraph sets its flags on the task's new graph
  // and not on the one shown.
  const PreparedGraph plot = PaintBox1->prepare(resetpending);
  if (resetpending) initgraph(plot.graph());
  resetpending = false;
  return plot;
}

// The limit itself still counts as small: 5000 values are drawn at once, 5001 go to the task. On
// the direct path the put-off reset comes after the busy check, so a refusal leaves the graph as
// it was.
bool PlotWindow::buildgraph(double values, std::function<void(grcontextP)> build)
{
  if (values > drawatonce) return drawintask(PaintBox1, preparegraph(), std::move(build));
  if (busy()) return false;
  if (resetpending) {
    PaintBox1->resetGraph();
    initgraph(graph());
    resetpending = false;
  }
  build(graph());
  drawgraph();
  return true;
}

// The plot is 120 pixels narrower and 140 lower than the box, so h - 140 = ratio * (w - 120),
// which gives h = ratio * w + 140 - 120 * ratio. For ratio 1 a box 400 wide is 420 high, and its
// plot 280 by 280. The first call must come before addpages, which moves the paint box out of this
// layout; later calls only set the shape.
void PlotWindow::keepaspect(double ratio)
{
  if (!aspectbox) {
    // The paint box leaves its place in the layout before the box takes it, keeping its stretch.
    auto* placeholder = new QWidget;
    // replaceWidget hands back the old layout item, which is the caller's to delete; the widget
    // itself lives on. The layout also gives the placeholder its parent, which the next line
    // passes to the box.
    delete Layout1->layout()->replaceWidget(PaintBox1, placeholder);
    aspectbox = new SquareBox(PaintBox1, 20, placeholder->parentWidget());
    delete Layout1->layout()->replaceWidget(placeholder, aspectbox);
    delete placeholder;
  }
  // The graph draws inside margins of 60 pixels left and right and 70 top and bottom.
  aspectbox->setshape(ratio, 140 - 120 * ratio);
}

void PlotWindow::rebuildonresize()
{
  // The builder uses the kept selection and does not read a new one, so a resize cannot bring up a
  // refusal message.
  PaintBox1->setbuilder([this] {
    // Before execute has made the graph there is nothing to build from.
    if (!graphmade || !hasselection()) return false;
    columnsplot();
    return true;
  });
}

QCheckBox* PlotWindow::addcheck(const char* name, const QString& text, bool checked)
{
  auto* c = new QCheckBox(text, Panel2);
  c->setObjectName(QLatin1String(name));
  c->setChecked(checked);
  optionsLayout->addWidget(c);
  // Connected only after setChecked, so giving the box its first state does not call columnsplot
  // while the window is still being set up.
  connect(c, &QCheckBox::toggled, this, [this] {
    if (hasselection()) columnsplot();
  });
  return c;
}

// Unlike addcheck this connects nothing: the window that adds the box must connect it for a choice
// to redraw the graph.
QComboBox* PlotWindow::addcombo(const char* name, const QString& label, const QStringList& items)
{
  if (!label.isEmpty()) optionsLayout->addWidget(new QLabel(label, Panel2));
  auto* c = new QComboBox(Panel2);
  c->setObjectName(QLatin1String(name));
  c->addItems(items);
  optionsLayout->addWidget(c);
  return c;
}

// Call it once: it expects the constructor's row of graph and option panel as the first item.
QTabWidget* PlotWindow::addpages(const QString& graphtab, QWidget* numbers, const QString& numberstab)
{
  auto* all = qobject_cast<QBoxLayout*>(Layout1->layout());
  QLayoutItem* top = all->takeAt(0);
  QWidget* graphview = aspectbox ? static_cast<QWidget*>(aspectbox) : PaintBox1;
  if (QLayout* l = top->layout()) {
    l->removeWidget(graphview);
    l->removeWidget(Panel2);
  }
  // takeAt gave up the row's ownership, so it is deleted here; its widgets remain children of
  // Layout1 until the tab page's layout adopts them.
  delete top;
  tabs = new QTabWidget(Layout1);
  tabs->setObjectName(QStringLiteral("TabControl1"));
  auto* graphpage = new QWidget;
  auto* h = new QHBoxLayout(graphpage);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(graphview, 1);
  h->addWidget(Panel2);
  tabs->addTab(graphpage, graphtab);
  auto* numberspage = new QWidget;
  auto* v = new QVBoxLayout(numberspage);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(numbers);
  tabs->addTab(numberspage, numberstab);
  all->insertWidget(0, tabs, 1);
  return tabs;
}

// On the second page this is the whole page widget, not the `numbers` widget inside it.
QWidget* PlotWindow::currentview() const
{
  if (!tabs) return AnalysisForm::currentview();
  // The graph page may hold a report beside the graph; Copy takes the graph.
  return tabs->currentIndex() == 0 ? static_cast<QWidget*>(PaintBox1) : tabs->currentWidget();
}
