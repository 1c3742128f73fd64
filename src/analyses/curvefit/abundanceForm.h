#pragma once
// The abundance distribution window: the geometric, log-series, broken-stick or log-normal model
// fitted to one column of abundances, with its chi-square test, plot and table.

#include "analyses/curvefit/abundance.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class ResultGrid;

class TabundanceForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TabundanceForm(QWidget* owner);

  void execute();
  void columnsplot();

  const abundance::Species& species() const { return data; }
  const abundance::Result& result() const { return last; }

  QTabWidget* PageControl1 = nullptr;
  QComboBox* modelCombo = nullptr;
  QCheckBox* logCheck = nullptr;
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* abundGrid = nullptr;

private:
  abundance::Species data;
  abundance::Result last;
};
