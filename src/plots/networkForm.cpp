#include "plots/networkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "plots/plotoptionsForm.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"

TnetworkForm::TnetworkForm(QWidget* owner)
    : PlotWindow(owner, QStringLiteral("Network plot"), QStringLiteral("qarnhelp/network.htm"))
{
  // A new run draws into the same graph, so its settings stay.
  keepgraph = true;
  resize(640, 490);
  PaintBox1->resize(424, 450);
  Panel2->setFixedWidth(216);
  corrCombo = addcombo("corrCombo", QStringLiteral("Similarity index"), measureCaptions(MeasureList::A));
  algoCombo = addcombo("algoCombo", QStringLiteral("Algorithm"),
                       {QStringLiteral("Circular"), QStringLiteral("Fruchterman-Reingold")});
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { relayout(); });
  connect(algoCombo, &QComboBox::currentIndexChanged, this, [this] { relayout(); });
  options()->addWidget(new QLabel(QStringLiteral("Edge cutoff (%):"), Panel2));
  cutoffEdit = named(new QLineEdit(QStringLiteral("50"), Panel2), "cutoffEdit");
  options()->addWidget(cutoffEdit);
  connect(cutoffEdit, &QLineEdit::editingFinished, this, [this] { cutoffEditChange(); });
  redrawButton = named(new QPushButton(QStringLiteral("Redraw"), Panel2), "redrawButton");
  options()->addWidget(redrawButton);
  addstartbutton(redrawButton);
  connect(redrawButton, &QPushButton::clicked, this, [this] { relayout(); });
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Row labels"), false);
  scalenodesCheck = addcheck("scalenodesCheck", QStringLiteral("Scale nodes by no. edges"), true);
  edgelengthCheck = addcheck("edgelengthCheck", QStringLiteral("Scale edges by similarity"), true);
  options()->addStretch();
}

void TnetworkForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->filledpoly = true;
}

bool TnetworkForm::readselection()
{
  TmyarrayP fresh = nullptr;
  if (!readchecked(fresh, false, networkcheck)) return false;
  holdarray(fresh);
  cutoff = 50;
  cutoffEdit->setText(QStringLiteral("50"));
  recompute();
  return true;
}

void TnetworkForm::recompute()
{
  if (processing || !arr) return;
  processing = true;
  const auto algorithm =
      algoCombo->currentIndex() == 1 ? NetworkAlgorithm::FruchtermanReingold : NetworkAlgorithm::Circular;
  networkcompute(*arr, corrCombo->currentIndex(), algorithm, cutoff, this, mixed, net);
  processing = false;
}

void TnetworkForm::relayout()
{
  if (!hasselection()) return;
  recompute();
  columnsplot();
}

void TnetworkForm::cutoffEditChange()
{
  double v = 0;
  if (!parsenumber(cutoffEdit->text().trimmed().toStdString(), v) || !std::isfinite(v)) {
    dialogs().error(QStringLiteral("Invalid value for cutoff"));
    return;
  }
  if (v == cutoff && net.valid) return; // nothing changed: keep the layout
  cutoff = v;
  relayout();
}

void TnetworkForm::columnsplot()
{
  if (!arr) return;
  NetworkOptions o;
  o.labels = labelsCheck->isChecked();
  o.scalenodes = scalenodesCheck->isChecked();
  o.scaleedges = edgelengthCheck->isChecked();
  networkplot(graph(), *arr, net, cutoff, o);
  drawgraph();
}
