/*
 * Builds a window with a graph page and a table page and shows one contradiction in it. The
 * constructor makes the widgets without content; execute then stores the contradiction and the
 * names, writes the clique labels, plots, fills the table and shows the window. Toggling a check
 * box plots the graph again from the stored copies and leaves the table alone, as it does not
 * depend on the boxes.
 */
#include "analyses/stratigraphy/uacontdetailForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/stratigraphy/uacontdetail.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

TuacontdetailForm::TuacontdetailForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Contradiction details"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  auto* side = new QVBoxLayout;
  codeCheck = named(new QCheckBox(QStringLiteral("Use taxon labels")), "codeCheck");
  reproCheck = named(new QCheckBox(QStringLiteral("Reproducibilities")), "reproCheck");
  overclique = named(new QLabel, "overclique");
  underclique = named(new QLabel, "underclique");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  // The order here is the order on screen from top to bottom: overclique stands above underclique,
  // as the second clique does in the graph.
  for (QWidget* w : std::initializer_list<QWidget*>{codeCheck, reproCheck, overclique, underclique, graphsetButton}) side->addWidget(w);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Graph"), "PaintBox1", QSize(381, 345), side);
  contGrid = named(new ResultGrid(PageControl1), "contGrid");
  contGrid->setDefaultColumnWidth(120);
  PageControl1->addTab(contGrid, QStringLiteral("Table"));
  setpages(PageControl1);

  auto* panel = new QHBoxLayout;
  addstandardbuttons(panel, CloseBtn | CopyBtn);
  panel->addStretch(1);
  outer->addLayout(panel);

  // toggled carries a bool that graphplot does not take; Qt drops surplus signal arguments.
  // graphplot reads the state of both boxes itself.
  connect(codeCheck, &QCheckBox::toggled, this, &TuacontdetailForm::graphplot);
  connect(reproCheck, &QCheckBox::toggled, this, &TuacontdetailForm::graphplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(541, 409);
}

void TuacontdetailForm::execute(const contraT& contradiction, const QStringList& names)
{
  // The copies come first, since graphplot and fillgrid read the members and not the parameters.
  contra = contradiction;
  colnames = names;
  // cliq1 is drawn along the bottom of the graph and so belongs to underclique; cliq2 along the
  // top belongs to overclique.
  underclique->setText(QString::number(contra.cliq1) + QStringLiteral(": ") + QString::fromStdString(contra.levelabel1));
  overclique->setText(QString::number(contra.cliq2) + QStringLiteral(": ") + QString::fromStdString(contra.levelabel2));
  graphplot();
  fillgrid();
  show();
}

void TuacontdetailForm::graphplot()
{
  unitary::contradetailplot(PaintBox1->graph(), contra, colnames, codeCheck->isChecked(), reproCheck->isChecked());
  PaintBox1->redraw();
}

void TuacontdetailForm::fillgrid() { unitary::contradetailgrid(contGrid->grid(), contra, colnames); }
