#pragma once
// The Hangle Fourier window (analyses/outlines/hangle.h): the coefficients of every outline row
// with the starting-point and smoothing options, and the shape view of one outline rebuilt from
// its first harmonics.

#include <memory>

#include "analyses/outlines/hangle.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class ThangleForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit ThangleForm(QWidget* owner);

  // Reads and checks the outlines, then computes them in a background task.
  void execute();
  // Recomputes the held outlines with the options shown (a background task).
  void compute();
  void drawshape();

  bool computed() const { return done; }
  const hangle::Result& result() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  QComboBox* startCombo = nullptr;
  QComboBox* smoothCombo = nullptr;
  ResultGrid* coeffGrid = nullptr;
  QComboBox* shapeCombo = nullptr;
  QSpinBox* modeSpin = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

protected:
  // Copy takes the grid; the shape view is not copied.
  QWidget* currentview() const override;

private:
  // fresh: new outlines of execute, taken (with their names) when the results are shown.
  void start(std::shared_ptr<const std::vector<std::vector<double>>> outlines, const QStringList& rownames, bool fresh);
  void takeoutlines(const std::vector<std::vector<double>>& outlines, const QStringList& rownames);
  void publish(hangle::Result&& fresh, const hangle::Notes& notes);
  std::vector<std::vector<double>> rows;
  QStringList names;
  hangle::Result res;
  bool done = false;
};
