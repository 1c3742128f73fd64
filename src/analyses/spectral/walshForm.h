#pragma once
// The Walsh-Hadamard transform window: the Walsh power spectrum of one binary column with its
// peak, as a graph and a table.

#include "analyses/spectral/walsh.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QLabel;
class QTabWidget;
class ResultGrid;

class TwalshForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TwalshForm(QWidget* owner);

  void execute();
  void columnsplot();
  void filltable();

  const walshwin::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLabel *fLabel = nullptr, *powLabel = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  walshwin::Result res;
  bool computed = false;
};
