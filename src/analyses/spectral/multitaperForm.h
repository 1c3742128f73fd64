#pragma once
// The multitaper spectrum window: the adaptive multitaper spectrum of one evenly spaced series
// with the harmonic F test, its critical levels and degrees of freedom, beside the periodogram and
// the smoothed periodogram, computed as the window's background task.

#include <functional>
#include <memory>

#include "analyses/spectral/multitaperwin.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TmultitaperForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmultitaperForm(QWidget* owner);

  void execute();
  bool compute();
  void columnsplot();
  void filltable();

  int tapers() const;
  const multitaperwin::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QCheckBox *multitaperCheck = nullptr, *simpleCheck = nullptr, *smoothCheck = nullptr, *FvaluesCheck = nullptr,
            *dofCheck = nullptr;
  QRadioButton *taper3Radio = nullptr, *taper4Radio = nullptr, *taper5Radio = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // Reads the series in the task (from a copy of the sheet), false after its message.
  using Reader = std::function<bool(TaskContext&, TarrayD&)>;
  bool start(std::shared_ptr<const TarrayD> series, Reader read = {});
  TarrayD vec;
  multitaperwin::Result res;
  bool computed = false;
  bool switching = false;
};
