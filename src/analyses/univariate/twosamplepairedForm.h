#pragma once
// The paired tests window: paired t, sign and Wilcoxon tests of two columns paired by sheet row,
// computed in a background task that Cancel, Escape and closing stop.

#include "widgets/AnalysisForm.h"

class QProgressBar;
class ReportView;

class TtwosamplepairedForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwosamplepairedForm(QWidget* owner);

  // The menu command: reads the selection, shows the window and starts the computation.
  void execute();

  ReportView* HTMLText1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
};
