#pragma once
// Taxonomic distinctness: diversity and distinctness of every sample from its taxa's
// classification in the Group columns, with limits from subsamples of the pooled individuals.

#include "analyses/diversity/distinct.h"
#include "widgets/AnalysisForm.h"

class ResultGrid;

class TdistinctForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdistinctForm(QWidget* owner);

  void execute();

  ResultGrid* distinctGrid = nullptr;
};
