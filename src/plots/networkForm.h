#pragma once
// "Network plot": the rows as nodes joined where their rescaled similarity reaches a cut-off.

#include <functional>
#include <memory>

#include "analyses/shared/distancechoice.h"
#include "plots/network.h"
#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QLineEdit;
class QPushButton;

class TnetworkForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TnetworkForm(QWidget* owner);
  ~TnetworkForm() override;

  // The menu command: reads the selection and computes its network in a background task (ten
  // thousand rows take seconds); the selection is held, and the graph replaced, when the network
  // is shown.
  void execute();
  // The similarity matrix, the degrees and the layout of the held selection, in a background task.
  void recompute();
  void columnsplot() override;
  // Reads the cut-off from its edit; a text that is not a number keeps the previous one.
  void cutoffEditChange();

  QComboBox *corrCombo, *algoCombo;
  QLineEdit* cutoffEdit;
  QPushButton* redrawButton;
  QCheckBox *labelsCheck, *scalenodesCheck, *edgelengthCheck;

  double cutoff = 50;
  // The network shown, shared with a task that draws it.
  std::shared_ptr<const Network> net = std::make_shared<const Network>();
  // A network of more edges than this is drawn in a background task also when a check box
  // changes (a million edges take seconds to draw).
  static inline long long backgroundedges = 200000;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;

private:
  MixedMeasures mixed;
  // A selection read by execute, computed on once execute has shown the window.
  TmyarrayP fresh = nullptr;
  NetworkOptions drawoptions() const;
  long long edges = 0; // drawn for the network shown
  // A copy of the graph's settings without its objects, at the view's size, for a task to draw in.
  std::shared_ptr<grcontext> blankpicture(QSize& size);
  // Shows a picture drawn in a task with the options o at the size given; false, showing nothing,
  // when the view's size or the check boxes have changed since.
  // lines: the edges drawn, counted in the task.
  bool showpicture(grcontext& picture, const NetworkOptions& o, QSize size, long long lines);
  // In a task `going` is asked every few thousand objects (millions of them); false stops the
  // count there.
  static long long edgecount(const grcontext& picture, const std::function<bool()>& going = {});
  void drawnow();
  // The picture of the network shown, drawn in a background task.
  void drawlater();
  // The network of a new selection (null: the held one) at a cut-off, in a background task.
  void start(TmyarrayP selection, double cut);
};
