#pragma once
// The date and time conversion window: dates and clock times in one or two selected columns as
// the time since a chosen zero, in its own one-column table; the data sheet is not changed.

#include <vector>

#include "widgets/AnalysisForm.h"

class QListWidget;
class ResultGrid;

class TtimetransForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtimetransForm(QWidget* owner);
  void execute();
  void goButtonClick();

  QListWidget *col1ListBox = nullptr, *col2ListBox = nullptr, *outListBox = nullptr, *startListBox = nullptr;
  QPushButton* goButton = nullptr;
  ResultGrid* timeGrid = nullptr;

  // The cells read: the M selected sheet rows `rows` of the column left and, with two columns,
  // of the column right (columns picked apart may lie between them).
  std::vector<int> rows;
  int numcols = 0, M = 0, left = 0, right = 0;
};
