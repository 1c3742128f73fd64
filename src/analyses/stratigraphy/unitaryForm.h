#pragma once
// The unitary associations window: the sections of the selection to choose from, the options,
// the grids of hard taxon superpositions and hard marker beds, and "Compute", which runs the
// whole computation (analyses/stratigraphy/unitary.h) while the window shows its progress.

#include "analyses/stratigraphy/unitary.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class GraphView;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TunitaryForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TunitaryForm(QWidget* owner);

  // The menu command: reads the selection, lists its sections and shows the window.
  void execute();
  // "Compute": the whole chain on the selection, the chosen sections, the options and the grids,
  // in a background task; the window takes its results when they are shown.
  void compute();
  void goButtonClick() { compute(); }
  // The UA table with the current options; "Save as SVG" writes it as a chart.
  void drawUAtable();
  void svgButtonClick();
  // The "Details" link of row r of the contradictions: the detail window, owned by this one.
  void contrasGridCellAnchorClick(int r);
  // The graphs of cliques, of reproducibility, of the taxa and of cumulated appearances.
  void graphcliqplot();
  void graphreproplot();
  void graphbioplot();
  void cumulplot();
  // The distribution table of the taxon chosen in "Taxon:".
  void filldistributiongrid();

  const unitary::Computation& results() const { return comp; }
  bool computed() const { return comp.computed; }

  QTabWidget* TabControl1 = nullptr;
  QTabWidget* controlTabs = nullptr;
  QListWidget* sectionListBox = nullptr;
  QCheckBox* endemicCheck = nullptr;
  QCheckBox* skipmaxCheck = nullptr;
  QLineEdit* mergeEdit = nullptr;
  QLabel* reshorLabel = nullptr;
  QLabel* maxcliqLabel = nullptr;
  QLabel* uaLabel = nullptr;
  QLabel* contraLabel = nullptr;
  QLabel* cyclesLabel = nullptr;
  QLabel* virtuaLabel = nullptr;
  QLabel* statusLabel = nullptr;
  QPushButton* goButton = nullptr;
  ResultGrid* hardsuperposGrid = nullptr;
  ResultGrid* markerGrid = nullptr;
  QTabWidget* cliqueTabs = nullptr;
  ResultGrid* contrasGrid = nullptr;
  ResultGrid* secsimGrid = nullptr;
  QTabWidget* taxaTabs = nullptr;
  ResultGrid* cooccurGrid = nullptr;
  ResultGrid* virtualedgesGrid = nullptr;
  ResultGrid* taxfreqGrid = nullptr;
  ResultGrid* diachronGrid = nullptr;
  ResultGrid* distributionGrid = nullptr;
  QSpinBox* taxdistribSpin = nullptr;
  QLabel* taxLabel2 = nullptr;
  QLabel* taxLabel3 = nullptr;
  ResultGrid* maxcliqGrid = nullptr;
  QCheckBox* maxcliq_dictCheck = nullptr;
  ResultGrid* statsGrid = nullptr;
  QTabWidget* cliquegraphTabs = nullptr;
  ResultGrid* longestGrid = nullptr;
  ResultGrid* cherryGrid = nullptr;
  ResultGrid* unmergedGrid = nullptr;
  QTabWidget* uaTabs = nullptr;
  ResultGrid* uaGrid = nullptr;
  ResultGrid* corrGrid = nullptr;
  ResultGrid* reproGrid = nullptr;
  ResultGrid* realarcsGrid = nullptr;
  QCheckBox* observedCheck = nullptr;
  QCheckBox* dictCheck = nullptr;
  QCheckBox* sortCheck = nullptr;
  QCheckBox* transposeCheck = nullptr;
  QPushButton* svgButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  GraphView* PaintBox2 = nullptr;
  GraphView* PaintBox3 = nullptr;
  GraphView* PaintBox4 = nullptr;
  QPushButton* graphsetButton1 = nullptr;
  QPushButton* graphsetButton2 = nullptr;
  QPushButton* graphsetButton3 = nullptr;
  QPushButton* graphsetButton4 = nullptr;
  QCheckBox* hardCheck = nullptr;
  QCheckBox* noncontraCheck = nullptr;
  QCheckBox* contraCheck = nullptr;
  QCheckBox* cycleCheck = nullptr;
  QComboBox* maxcliqCombo = nullptr;
  QCheckBox* reprosuperCheck = nullptr;
  QCheckBox* repromergeCheck = nullptr;
  QCheckBox* biostratlabelCheck = nullptr;
  QCheckBox* biostratedgeCheck = nullptr;
  QCheckBox* biostratarcCheck = nullptr;
  QCheckBox* biostratcycleCheck = nullptr;
  QCheckBox* biostrats3Check = nullptr;
  QComboBox* biostratCombo = nullptr;
  QPushButton* hardsuperpos_loadButton = nullptr;
  QPushButton* hardsuperpos_saveButton = nullptr;
  QPushButton* loadmarkerButton = nullptr;
  QPushButton* savemarkerButton = nullptr;

protected:
  QWidget* currentview() const override;

private:
  void clearlabels();
  // "Load from file" and "Save to file" of the two grids, `cols` columns each.
  void loadgrid(ResultGrid* grid, int cols);
  void savegrid(ResultGrid* grid, int cols);
  QLabel* counterlabel(unitary::Counter which) const;
  // Everything that shows the results of comp, after a run.
  void showresults();
  unitary::Computation comp;
  QStringList uaheaders;   // the taxon names in the UA table's column order
};
