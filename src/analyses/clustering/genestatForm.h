#pragma once
// The summary of aligned nucleotide sequences in a two-column table.

#include "widgets/AnalysisForm.h"

class ResultGrid;

class TgenestatForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TgenestatForm(QWidget* owner);

  // Reads the selection and computes the table in a background task.
  void execute();
  ResultGrid* statGrid = nullptr;

private:
  void fillgrid(const QStringList& values);
};
