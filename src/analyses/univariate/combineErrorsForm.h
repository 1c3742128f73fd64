#pragma once
// "Combine errors": the weighted mean of measurements with standard deviations, and their
// histogram with the summed error curves.

#include "analyses/univariate/combineErrors.h"
#include "widgets/PlotWindow.h"

class QLabel;
class QLineEdit;
class QSpinBox;

class TcombineErrorsForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TcombineErrorsForm(QWidget* owner);

  void columnsplot() override;
  void binsSpinChange();
  void startEditChange();
  void endEditChange();

  QSpinBox* binsSpin;
  QLineEdit *startEdit, *endEdit;
  QCheckBox* flipCheck;
  QLabel *meanLabel, *stdLabel;

  // The range and bins in force.
  int numbins = 1;
  double startbin = MISSING_VALUE, endbin = MISSING_VALUE;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;

private:
  // A typed limit replaces the one in force unless it leaves the range empty.
  void setlimit(QLineEdit* edit, double& limit, bool isstart);
  combineerrors::Measurements data;
  QString name;
  bool loading = false;
};
