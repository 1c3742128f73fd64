#pragma once
// "Contradiction details": one contradiction between two maximal cliques as a graph of its arcs
// and as a table. It keeps its own copy of the contradiction and the taxon names, so that a new
// computation in the unitary associations window leaves what it shows intact.

#include "analyses/stratigraphy/uacontradiction.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QLabel;
class ResultGrid;

class TuacontdetailForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TuacontdetailForm(QWidget* owner);

  void execute(const contraT& contradiction, const QStringList& names);
  void graphplot();
  void fillgrid();
  const contraT& shown() const { return contra; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* contGrid = nullptr;
  QCheckBox* codeCheck = nullptr;
  QCheckBox* reproCheck = nullptr;
  QLabel* overclique = nullptr;
  QLabel* underclique = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  contraT contra;
  QStringList colnames;
};
