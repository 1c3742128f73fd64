#pragma once
// The constrained optimization window (analyses/stratigraphy/conop.h): the annealing options,
// "Compute", the history of the run, the composite ranges and the placed ranges per section.

#include "analyses/stratigraphy/conop.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TconopForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TconopForm(QWidget* owner);

  void execute();
  void goButtonClick();
  void optimplot();
  void fillrangegrid();
  void sectionsplot();

  bool computed() const { return done; }
  const conop::Problem& problem() const { return prob; }
  const conop::Run& run() const { return last; }

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* coolstepsEdit = nullptr;
  QLineEdit* trialsEdit = nullptr;
  QLineEdit* tempEdit = nullptr;
  QLineEdit* coolEdit = nullptr;
  QRadioButton* randomRadio = nullptr;
  QRadioButton* firstRadio = nullptr;
  QPushButton* goButton = nullptr;
  QLabel* tempLabel = nullptr;
  QLabel* penaltyLabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  GraphView* PaintBox2 = nullptr;
  QPushButton* graphsetButton1 = nullptr;
  QPushButton* graphsetButton2 = nullptr;
  ResultGrid* rangeGrid = nullptr;
  QComboBox* sectionCombo = nullptr;

private:
  conop::Options readoptions();
  // The problem and run of the last Compute, with the names they were computed on.
  conop::Problem prob;
  conop::Run last;
  QStringList names;
  bool done = false;
};
