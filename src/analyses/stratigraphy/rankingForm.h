#pragma once
// The ranking-scaling window: the optimum sequence of stratigraphic events observed in several
// wells (analyses/stratigraphy/ranking.h), its scaling (scaling.h) and the graphs of the data
// against it (scattergrams.h). `execute` only takes the selection; "Compute" does the rest in the
// window's background task.

#include "analyses/stratigraphy/scattergrams.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TrankingForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TrankingForm(QWidget* owner);

  void execute();
  void goButtonClick();
  void plotscatter();
  void plotvariance();

  bool computed() const { return done; }
  const rasc::Data& data() const { return data_; }
  const rasc::Ranking& ranking() const { return ranking_; }
  const rasc::Scaling& scaling() const { return scaling_; }

  QTabWidget* TabControl1 = nullptr;
  QLineEdit* Edit1 = nullptr;   // well threshold
  QLineEdit* Edit2 = nullptr;   // tolerance
  QLineEdit* Edit3 = nullptr;   // pair threshold
  QLineEdit* Edit4 = nullptr;   // scaling threshold
  QPushButton* goButton = nullptr;
  QLabel* Label8 = nullptr;     // ranking iterations
  QLabel* Label10 = nullptr;    // cycles
  QLabel* Label6 = nullptr;     // scaling iterations
  ResultGrid* rankingGrid = nullptr;
  ResultGrid* scalingGrid = nullptr;
  GraphView* PaintBox1 = nullptr;
  GraphView* PaintBox2 = nullptr;
  GraphView* PaintBox3 = nullptr;
  GraphView* PaintBox4 = nullptr;
  QPushButton* graphsetButton1 = nullptr;
  QPushButton* graphsetButton2 = nullptr;
  QPushButton* graphsetButton3 = nullptr;
  QPushButton* graphsetButton4 = nullptr;
  QSpinBox* wellSpin = nullptr;
  QLabel* wellLabel = nullptr;
  QCheckBox* rankdepthCheck = nullptr;
  QCheckBox* scaledoptseqCheck = nullptr;
  QCheckBox* LOCCheck = nullptr;
  QCheckBox* labelCheck = nullptr;
  QSpinBox* varianceSpin = nullptr;
  QLabel* eventLabel = nullptr;
  QCheckBox* rankdepthvarCheck = nullptr;
  QCheckBox* scaledoptseqvarCheck = nullptr;

private:
  // A threshold edit as an integer: a text that is no integer or a negative value gives `message`
  // and 1.
  static int threshold(QLineEdit* edit, const QString& message);
  // The results of a Compute, shown and kept.
  void showresults(rasc::Data&& d, rasc::Ranking&& r, rasc::Scaling&& sc);
  // The results of the last Compute with the data they came from: graph options redraw from
  // these alone, whatever the window was given since.
  rasc::Data data_;
  rasc::Ranking ranking_;
  rasc::Scaling scaling_;
  bool done = false;
};
