#include "widgets/PlotWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/grdraw.h"
#include "widgets/GraphView.h"
#include "workbench/helpForm.h"
#include "workbench/mainForm.h"

namespace {

QPushButton* panelbutton(QWidget* parent, const char* name, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

} // namespace

PlotWindow::PlotWindow(QWidget* owner, const QString& caption, const QString& helppage)
    : AnalysisForm(owner), helpPage(helppage)
{
  setWindowTitle(caption);
  resize(540, 400);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  PaintBox1 = new GraphView(Layout1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->resize(392, 360);
  Panel1 = new QWidget(Layout1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(40);
  Panel2 = new QWidget(Layout1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedWidth(148);

  closeButton = panelbutton(Panel1, "closeButton", QStringLiteral("Close"));
  copyButton = panelbutton(Panel1, "copyButton", QStringLiteral("Copy"));
  graphsetButton = panelbutton(Panel1, "graphsetButton", QStringLiteral("Graph settings"));
  printButton = panelbutton(Panel1, "printButton", QStringLiteral("Print"));
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addWidget(closeButton);
  buttons->addWidget(copyButton);
  buttons->addWidget(graphsetButton);
  buttons->addWidget(printButton);
  if (!helpPage.isEmpty()) {
    helpButton = panelbutton(Panel1, "helpButton", QStringLiteral("Help"));
    buttons->addWidget(helpButton);
    connect(helpButton, &QPushButton::clicked, this, &PlotWindow::helpButtonClick);
  }
  buttons->addStretch();
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  connect(copyButton, &QPushButton::clicked, this, &PlotWindow::copyButtonClick);
  connect(graphsetButton, &QPushButton::clicked, this, &PlotWindow::graphsetButtonClick);
  connect(printButton, &QPushButton::clicked, this, &PlotWindow::printButtonClick);

  optionsLayout = new QVBoxLayout(Panel2);
  optionsLayout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(PaintBox1, 1);
  top->addWidget(Panel2);
  auto* all = new QVBoxLayout(Layout1);
  all->setContentsMargins(0, 0, 0, 0);
  all->addLayout(top, 1);
  all->addWidget(Panel1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Layout1);
}

grcontextP PlotWindow::graph() const { return PaintBox1->graph(); }

void PlotWindow::initgraph(grcontextP grc) { grc->axes = true; }

void PlotWindow::execute()
{
  // A second run from inside the first (an event pumped by a message box) is refused.
  if (executing) return;
  executing = true;
  if (readselection()) {
    hasselection = true;
    PaintBox1->resetGraph();
    initgraph(graph());
    columnsplot();
    show();
  }
  executing = false;
}

void PlotWindow::drawgraph()
{
  PaintBox1->redraw();
}

QCheckBox* PlotWindow::addcheck(const char* name, const QString& text, bool checked)
{
  auto* c = new QCheckBox(text, Panel2);
  c->setObjectName(QLatin1String(name));
  c->setChecked(checked);
  optionsLayout->addWidget(c);
  connect(c, &QCheckBox::toggled, this, [this] {
    if (hasselection) columnsplot();
  });
  return c;
}

QComboBox* PlotWindow::addcombo(const char* name, const QString& label, const QStringList& items)
{
  if (!label.isEmpty()) optionsLayout->addWidget(new QLabel(label, Panel2));
  auto* c = new QComboBox(Panel2);
  c->setObjectName(QLatin1String(name));
  c->addItems(items);
  optionsLayout->addWidget(c);
  return c;
}

void PlotWindow::copyButtonClick()
{
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setImage(graph()->bitmap);
}

void PlotWindow::printButtonClick()
{
  if (mainForm) mainForm->printform(Layout1);
}

void PlotWindow::graphsetButtonClick() { PaintBox1->graphOpenPreferences(); }

void PlotWindow::helpButtonClick() { showhelp(this, helpPage); }
