#pragma once
// The shared pattern of the plot windows: a graph in a paint box, the option panel on the right,
// and the buttons "Close", "Copy", "Graph settings", "Print" (and "Help" where the window has a
// help page) below. The menu command calls execute, which reads and checks the selection and
// keeps it; columnsplot rebuilds the graph from the kept selection after every option change.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QPushButton;
class SquareBox;
class QTabWidget;
class QVBoxLayout;

class PlotWindow : public AnalysisForm {
  Q_OBJECT
public:
  // helppage: the page below the help folder ("qarnhelp/histogram.htm"), empty for none.
  PlotWindow(QWidget* owner, const QString& caption, const QString& helppage = QString());

  // Reads and checks the selection; on success rebuilds the graph on a new context (settings at
  // their defaults; windows that keep their graph only clear it) and shows the window. A refused selection leaves the window as it was:
  // hidden when new, else showing its last good graph, which its options still redraw.
  void execute();
  // Rebuilds the graph from the kept selection and the options, and draws it.
  virtual void columnsplot() = 0;

  grcontextP graph() const;

  GraphView* PaintBox1;
  QWidget* Panel1;
  QWidget* Panel2;
  QPushButton* graphsetButton;

protected:
  // Reads the selection into new records and checks it; on success hands them to
  // holdcolumns/holdarray, on refusal frees them (after its message) and returns false.
  virtual bool readselection() = 0;
  // Sets the flags of a new graph, once per execute before the first columnsplot.
  virtual void initgraph(grcontextP grc);
  // Set by windows whose graph, with what "Graph settings" changed in it, lives on over a new run.
  bool keepgraph = false;
  // Option controls on the right-hand panel; every change of a check box redraws.
  QCheckBox* addcheck(const char* name, const QString& text, bool checked);
  QComboBox* addcombo(const char* name, const QString& label, const QStringList& items);
  QVBoxLayout* options() const { return optionsLayout; }
  // Puts the graph with the option panel on the first page of a tab control (TabControl1) and
  // `numbers` on a second; Copy takes the graph's bitmap from the first page and the text of the
  // second.
  QTabWidget* addpages(const QString& graphtab, QWidget* numbers, const QString& numberstab);
  QWidget* currentview() const override;
  // Keeps the graph's plot area `ratio` times as high as wide at every window size (the paint box
  // less the graph's margins), so that a fixed viewport of that proportion is drawn to one scale
  // across and up: pies stay round, a triangle equilateral. Called again when the ratio changes.
  void keepaspect(double ratio);
  // The graph is built again (columnsplot), not only redrawn, when its view is resized or its
  // font changes: for a graph laid out for its size in pixels.
  void rebuildonresize();
  // Shows the rebuilt graph.
  void drawgraph();
  // A graph of more values than this is built and drawn in the window's task (drawintask): each
  // takes a symbol, a bar or a line, so hundreds of thousands hold the window for seconds.
  static constexpr double drawatonce = 5000;
  // Builds the graph of `values` values with `build` and shows it: at once, or beyond drawatonce
  // in the task, where `build` reads only copies it holds. False when a task runs already.
  bool buildgraph(double values, std::function<void(grcontextP)> build);
  // Set by windows whose graph is made in a task (buildgraph, preparegraph): a new run's graph
  // with its settings at their defaults is then made there too, so that a stopped run leaves the
  // graph shown as it was.
  bool graphintask = false;
  // The graph for the task to make: the view's, or a new one for a new run (see graphintask).
  PreparedGraph preparegraph();

  // Options redraw only once a selection is held.
  bool hasselection() const { return columns != nullptr || arr != nullptr; }

private:
  QVBoxLayout* optionsLayout;
  QTabWidget* tabs = nullptr;
  SquareBox* aspectbox = nullptr; // holds PaintBox1 once keepaspect is called
  bool graphmade = false;
  bool resetpending = false; // a new run's graph not made yet (graphintask)
};
