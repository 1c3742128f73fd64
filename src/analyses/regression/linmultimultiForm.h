#pragma once
// The multivariate multiple regression window: asks how many of the selected columns are
// dependent, then shows the overall MANOVA in labels and every test and coefficient in one grid
// with merged section rows.

#include "widgets/AnalysisForm.h"

class QLabel;
class ResultGrid;

class TlinmultimultiForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlinmultimultiForm(QWidget* owner);

  void execute();

  QLabel *lambdaLabel = nullptr, *FLabel = nullptr, *df1Label = nullptr, *df2Label = nullptr, *pregLabel = nullptr;
  QLabel* missingLabel = nullptr; // the rows left out for a missing dependent, shown when any
  ResultGrid* Grid1 = nullptr;

  int depn = 0, n = 0, p = 0, err = 0;
};
