#pragma once
// The spherical statistics window: one sample of lines or planes on an equal-area or equal-angle
// net, with the vector mean, Kamb contours or a density map, and Bingham's test of uniformity.

#include <QStringList>
#include <memory>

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
  // Converts the data, computes the statistics, draws the whole net and sets the labels; the
  // density behind contours and map is made in the window's task when the data, the format, the
  // smoothing or the projection changed.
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
  // The mean direction and the statistics of the results shown.
  void showtexts();
  // The pairs read, with the attributes of their sheet rows.
  struct Sample {
    TarrayD vec1, vec2;
    TarrayI orgind;
    int n = 0;
    QStringList names, symbols;
    TarrayCol colors;
  };
  void start(std::shared_ptr<const Sample> data);
  spherical::DrawOptions options() const;
  void redraw();
  // The sample shown, its statistics in the format they were computed with, and the density of
  // the sample and format it was made for.
  std::shared_ptr<const Sample> sample;
  spherical::Result res;
  spherical::Format resformat = spherical::TrendPlunge;
  spherical::Density dens;
  std::shared_ptr<const Sample> densitysample;
  spherical::Format densityformat = spherical::TrendPlunge;
};
