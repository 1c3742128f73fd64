#pragma once
// The one-sample circular statistics window: the report of mean direction, concentration and the
// tests of uniformity and of the von Mises fit for one column of angles.

#include "analyses/spatial/circone.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReportView;

class TcirconeForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcirconeForm(QWidget* owner);

  // The menu command: reads one column, computes and shows the window.
  void execute();
  // All statistics and the report from the held column in a background task, the diagram drawn
  // when they are shown; also run by the two options.
  void recompute();
  // The rose or arrow diagram of the last statistics with the options shown; a bin count that is
  // no positive integer leaves the previous drawing.
  void columnsplot();

  bool processing() const { return busy(); }
  const circone::Result& result() const { return res; }
  // 1 until a computation has shown its results, 0 from then on.
  int error = 1;

  QTabWidget* TabControl1 = nullptr;
  ReportView* HTMLText1 = nullptr;
  QCheckBox* orientCheck = nullptr;
  QCheckBox* geoCheck = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QRadioButton* roseRadio = nullptr;
  QRadioButton* arrowRadio = nullptr;
  QRadioButton* noneRadio = nullptr;
  QRadioButton* coarseRadio = nullptr;
  QRadioButton* fineRadio = nullptr;
  QCheckBox* equalareaCheck = nullptr;
  QCheckBox* meanCheck = nullptr;
  QCheckBox* countsCheck = nullptr;
  QCheckBox* kdeCheck = nullptr;
  QLineEdit* plotbinsEdit = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  circone::Result res;
};
