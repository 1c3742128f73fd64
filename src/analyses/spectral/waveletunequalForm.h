#pragma once
// The wavelets for unequal spacing window: the weighted wavelet Z transform of times and values
// as an image with the cone of influence and as a table, computed as a background task.

#include <QLabel>
#include <memory>

#include "analyses/spectral/waveletunequal.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TwaveletUnequalForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TwaveletUnequalForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  bool processing() const { return busy(); }
  const wwzwin::Result& result() const { return res; }
  bool hasresult() const { return computed; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QCheckBox* coiCheck = nullptr;
  QLabel* singularLabel = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  void start(std::shared_ptr<const TarrayD> t, std::shared_ptr<const TarrayD> x, const QString& name);
  TarrayD dt, dx;
  QString timename;
  wwzwin::Result res;
  bool computed = false;
};
