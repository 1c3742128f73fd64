#pragma once
// The species packing window: a Gaussian response fitted to each taxon along the gradient of the
// first selected column, in a table and a graph of all curves or of one taxon with its points.

#include "analyses/curvefit/speciespack.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QTabWidget;
class ResultGrid;

class TspeciespackForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TspeciespackForm(QWidget* owner);

  void execute();
  void columnsplot();
  void filltable();

  const speciespack::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  QComboBox* taxaCombo = nullptr;
  QCheckBox* flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  speciespack::Result res;
  bool computed = false;
};
