#pragma once
// The map coordinate window: the selected rows converted from one of eight coordinate formats to
// another, shown in a table.

#include "widgets/AnalysisForm.h"

class QListWidget;
class ResultGrid;

class TcoordtransForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcoordtransForm(QWidget* owner);

  // The menu command: reads the selection, resets both lists to decimal degrees and shows the
  // window.
  void execute();
  // "Convert".
  void goButtonClick();

  QListWidget* fromListBox = nullptr;
  QListWidget* toListBox = nullptr;
  QPushButton* goButton = nullptr;
  ResultGrid* outGrid = nullptr;

private:
  int M = 0, numcols = 0;
};
