#pragma once
// Quadrat richness: Chao 2, jackknife and bootstrap estimates of total richness from incidences,
// with their errors and their values over resampled quadrats, as one report.

#include "widgets/AnalysisForm.h"

class ReportView;

class TquadratForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TquadratForm(QWidget* owner);
  void execute();

  ReportView* HTMLText1 = nullptr;
};
