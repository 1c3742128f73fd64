#pragma once
// What the windows of the distance-based tests (ANOSIM, PERMANOVA, Mantel) share: the measure,
// permutation count and start controls, the reading of the count, the measure context of a
// computation run in a background task, and the pairwise page with its four views.

#include "analyses/shared/permutationtest.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class ResultGrid;

class DistanceTestForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit DistanceTestForm(QWidget* owner);

  bool processing() const { return busy(); }

  QComboBox* corrCombo = nullptr;      // with addtestoptions
  QLineEdit* NEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  QComboBox* pairwiseCombo = nullptr;  // with addpairwisepage
  ResultGrid* pairGrid = nullptr;

protected:
  // "Similarity index" (list A), "Permutation N:" (9999) and the start button `caption` in a row
  // at the top of `into`; the button is disabled while busy and runs compute on the record held.
  void addtestoptions(QBoxLayout* into, const QString& caption = QStringLiteral("Recompute"));
  // NEdit and the start button alone, for a window with measures of its own.
  void addcountoptions(QBoxLayout* into, const QString& caption);
  // The computation, as a background task: on `fresh`, a selection that execute has just read and
  // checked, or (null) on the record held. A refusal frees `fresh`; the task holds it, so that it
  // becomes the window's only when the task shows its results (SelectedArray::arr handed on).
  virtual void compute(TmyarrayP fresh) = 0;
  // The permutation count; false after the message of a text that is no integer or of a
  // negative count.
  bool permutations(int& P);
  // A report line naming the similarity index at `position` of `list` under `label`, its value
  // indented to x: a result that can be copied says what it was computed with.
  static QString indexline(const QString& label, MeasureList list, int position, int x = 200);
  // The measure context of a computation on `sel` with the measure of corrCombo, whose distances
  // are made in its background task, readied here: "Mixed" asks for its measures now (into
  // `measures`, to which the task points the context), and a selection that can not be read as
  // the chosen matrix is refused with its message (false).
  bool taskcontext(const Tmyarray& sel, permtest::MeasureContext& mc, MixedMeasures& measures);
  // In the task: the context of taskcontext pointed at the task's own copy of the measures (`own`,
  // which must live as long as the context), asking the task's step for the distances' share of
  // the progress.
  static permtest::MeasureContext intask(permtest::MeasureContext ready, MixedMeasures& own, TaskContext& task);
  // The share of a computation's progress its distances take; the permutations take the rest.
  static constexpr double distanceshare = 0.5;
  MixedMeasures mixed;

  // The "Pairwise" page of `tabs`: a view combo (uncorrected, sequential Bonferroni, Bonferroni,
  // then `valuesview`) over the grid.
  void addpairwisepage(QTabWidget* tabs, const QString& valuesview);
  // The grid of the pairwise results in the view chosen: names in row 0 and column 0, p values
  // or the pairs' statistics (`values`) in general format with 4 digits, significant cells
  // marked; pairs whose p is `untested`, and statistics that are NaN, stay empty.
  void fillpairwise(const QStringList& names, const TarrayDD& pvals, const TarrayDD& bonfvals, const TarrayDD& values,
                    const TarrayII& seqbonf, double untested);
};
