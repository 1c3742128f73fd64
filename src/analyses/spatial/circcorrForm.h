#pragma once
// The circular correlation window: the report of the correlation of two paired angular columns.

#include "analyses/spatial/circcorr.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class ReportView;

class TcirccorrForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcirccorrForm(QWidget* owner);

  // The menu command: reads the pairs of two columns, computes and shows the window.
  void execute();
  // The report from the pairs read last; also run by the axial option.
  void compute();

  const circcorr::Result& result() const { return res; }

  ReportView* circcorr_HTMLText = nullptr;
  QCheckBox* orientationsCheck = nullptr;

private:
  TarrayD vec1, vec2;
  int N = 0;
  QString name1, name2;
  circcorr::Result res;
};
