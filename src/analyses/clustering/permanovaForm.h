#pragma once
// The PERMANOVA windows: one-way with the pairwise tests and their corrections, and two-way
// crossed with the interaction.

#include <memory>

#include "analyses/clustering/permanova.h"
#include "analyses/clustering/distancetestForm.h"

class QTabWidget;
class ReportView;

class TpermanovaForm : public DistanceTestForm {
  Q_OBJECT
public:
  explicit TpermanovaForm(QWidget* owner);

  void execute();
  void compute(TmyarrayP fresh) override;
  void fillstringgrid();

  const permanova::OneWayResult& result() const { return shown; }

  QTabWidget* TabControl1 = nullptr;
  ReportView* HTMLText1 = nullptr;

private:
  permanova::OneWayResult shown;
  QStringList names; // of the shown result's groups
  bool computed = false;
};

class TtwowaypermanovaForm : public DistanceTestForm {
  Q_OBJECT
public:
  explicit TtwowaypermanovaForm(QWidget* owner);

  void execute();
  void compute(TmyarrayP fresh) override;

  const permanova::TwoWayResult& result() const { return shown; }

  ReportView* HTMLText1 = nullptr;

private:
  permanova::TwoWayResult shown;
};
