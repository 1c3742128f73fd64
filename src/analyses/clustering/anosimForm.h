#pragma once
// The one-way ANOSIM window: the overall test of the groups of the first group column, the
// pairwise tests with their corrections, and box plots of the ranked distances.

#include <memory>

#include "analyses/clustering/anosim.h"
#include "analyses/clustering/distancetestForm.h"

class GraphView;
class QCheckBox;
class QRadioButton;
class QTabWidget;
class ReportView;

class TanosimForm : public DistanceTestForm {
  Q_OBJECT
public:
  explicit TanosimForm(QWidget* owner);

  void execute();
  void compute(TmyarrayP fresh) override;
  void fillstringgrid();
  void columnsplot();

  const anosim::OneWayResult& result() const { return shown; }

  QTabWidget* TabControl1 = nullptr;
  QPushButton* graphsetButton = nullptr;
  ReportView* HTMLText1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* outlierCheck = nullptr;
  QRadioButton *roundingRadio = nullptr, *interpRadio = nullptr;

private:
  std::shared_ptr<const anosim::OneWayData> data; // of the shown result
  // The box plots of the ranked distances between and within the groups.
  static void boxes(grcontextP grc, const anosim::OneWayData& d, int method, bool outliers);
  anosim::OneWayResult shown;
  QStringList names; // of the shown result's groups
  bool computed = false;
};
