#pragma once
// The insolation window: daily, monthly-mean or annual-mean insolation at a latitude over a span
// of time, from the orbital-parameter file chosen when the window is created, computed as the
// window's background task.

#include <functional>
#include <memory>

#include "analyses/timeseries/insolation.h"
#include "widgets/AnalysisForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class CellGrid;
class ResultGrid;

class TinsolationForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TinsolationForm(QWidget* owner);
  void execute();
  void computeButtonClick();
  void insola();

  // The orbital store; tests give the window a synthetic built-in table through it.
  insolation::OrbitalStore& store() { return *orbital; }
  void setstore(std::unique_ptr<insolation::OrbitalStore> s) { orbital = std::move(s); }

  QString insolationfilename;

  QTabWidget* PageControl1 = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;
  QLineEdit *startEdit = nullptr, *endEdit = nullptr, *stepEdit = nullptr, *latEdit = nullptr, *longEdit = nullptr,
            *meanlongEdit = nullptr;
  QLabel *longLabel = nullptr, *meanlongLabel = nullptr, *statusLabel = nullptr;
  QListWidget* ListBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* monthButtons[12] = {};
  QPushButton* computeButton = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  std::unique_ptr<insolation::OrbitalStore> orbital;
  QString statusbefore; // the status of the results shown, while a run computes
  void outputChange();
  // False when keepgoing (fraction of the rows written) stopped it.
  static bool filltable(CellGrid& g, const insolation::InsolaResult& res, const std::function<bool(double)>& keepgoing);
};
