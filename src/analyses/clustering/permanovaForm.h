#pragma once
// The PERMANOVA windows: one-way with the pairwise tests and their corrections, and two-way
// crossed with the interaction.

#include <memory>

#include "analyses/clustering/permanova.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class ReportView;
class ResultGrid;

class TpermanovaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpermanovaForm(QWidget* owner);

  void execute();
  void compute();
  void fillstringgrid();
  bool processing() const { return busy(); }
  // Blocks until a running computation has published (tests).
  void waitForResults();

  const permanova::OneWayResult& result() const { return shown; }

  QTabWidget* TabControl1 = nullptr;
  QComboBox *corrCombo = nullptr, *pairwiseCombo = nullptr;
  QLineEdit* NEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  ReportView* HTMLText1 = nullptr;
  ResultGrid* pairGrid = nullptr;

private:
  permanova::OneWayResult shown;
  QStringList names; // of the shown result's groups
  bool computed = false;
  MixedMeasures mixed;
};

class TtwowaypermanovaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwowaypermanovaForm(QWidget* owner);

  void execute();
  void compute();
  bool processing() const { return busy(); }
  void waitForResults();

  const permanova::TwoWayResult& result() const { return shown; }

  QComboBox* corrCombo = nullptr;
  QLineEdit* NEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  ReportView* HTMLText1 = nullptr;

private:
  permanova::TwoWayResult shown;
  MixedMeasures mixed;
};
