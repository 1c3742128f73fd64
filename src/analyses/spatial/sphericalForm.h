#pragma once
// The spherical statistics window: one sample of lines or planes on an equal-area or equal-angle
// net, with the vector mean, Kamb contours or a density map, and Bingham's test of uniformity.

#include "analyses/spatial/spherical.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TsphericalForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsphericalForm(QWidget* owner);

  // The menu command: reads the pairs of two columns and draws.
  void execute();
  // Converts the data, computes the statistics, draws the whole net and sets the labels.
  void columnsplot();

  const spherical::Result& result() const { return res; }

  GraphView* PaintBox1 = nullptr;
  QComboBox* formatCombo = nullptr;
  QComboBox* projectCombo = nullptr;
  QComboBox* smoothCombo = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QCheckBox* contourCheck = nullptr;
  QCheckBox* mapCheck = nullptr;
  QCheckBox* meanCheck = nullptr;
  QCheckBox* planeCheck = nullptr;
  QLabel* meanLabel = nullptr;
  QLabel* sLabel = nullptr;
  QLabel* ssLabel = nullptr;
  QLabel* pLabel = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  TarrayD vec1, vec2;
  TarrayI orgind;
  int nData = 0;
  spherical::Result res;
};
