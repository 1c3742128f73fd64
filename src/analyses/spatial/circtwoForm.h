#pragma once
// The two-sample circular window: the report comparing the angles of two columns.

#include "analyses/spatial/circtwo.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class ReportView;

class TcirctwoForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcirctwoForm(QWidget* owner);

  // The menu command: reads two columns of angles, computes and shows the window.
  void execute();
  // The report from the samples read last; also run by the axial option.
  void compute();

  const circtwo::Result& result() const { return res; }

  ReportView* circtwo_HTMLText = nullptr;
  QCheckBox* orientationsCheck = nullptr;

private:
  TarrayD vec1, vec2;
  int n1 = 0, n2 = 0;
  QString name1, name2;
  circtwo::Result res;
};
