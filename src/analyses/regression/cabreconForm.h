#pragma once
// The reconstruction window: a CABFAC transfer-function file applied to the selected samples,
// one estimate per row in a grid.

#include "widgets/AnalysisForm.h"

class ResultGrid;

class TcabreconForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcabreconForm(QWidget* owner);

  void execute();

  ResultGrid* stringGrid1 = nullptr;
};
