#pragma once
// The stratigraphic chart window: one instance for the whole run (made at start-up, hidden when
// closed). Panels are added, deleted and moved; the chart is drawn into a bitmap shown at the
// chosen zoom and exported as SVG, PDF or a bitmap file. Its set-up is kept in the workbook, so
// that the own data file saves it, and is restored from there after a file is opened.

#include <QFrame>
#include <QImage>
#include <QWidget>
#include <vector>

#include "analyses/stratigraphy/stratchart.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
struct StratChartSetup;

// The control group of one panel.
class Tspanel : public QFrame {
  Q_OBJECT
public:
  explicit Tspanel(QWidget* parent);
  QToolButton *deletebutton, *leftbutton, *rightbutton;
  QLabel *widthLabel, *titleLabel, *depthLabel, *dataLabel, *data2Label, *typeLabel, *xstartlabel;
  QLineEdit *widthEdit, *titleEdit, *xstartEdit;
  QComboBox *depthCombo, *dataCombo, *data2combo, *typecombo;
  QCheckBox *levelsCheck, *levelsrCheck;
  int index = 0;
};

class TstratchartForm : public QWidget {
  Q_OBJECT
public:
  explicit TstratchartForm(QWidget* parent = nullptr);
  ~TstratchartForm() override;

  // The menu command: reads the selection, redraws with the X starts taken from the data and
  // shows the window. Panels stay as they are.
  void execute();
  // One new panel at the right end, its column lists from the current selection.
  void addgraph();
  void redrawchart(bool resetscale);
  // After a data file with a chart set-up was opened (the whole sheet selected): panels, levels
  // and options as the file had them.
  void restore(const StratChartSetup& setup);

  // Handlers of the window's controls (public so that they can be driven as the user does).
  void addgraphButtonClick();
  void deletepanel(int index);
  void movepanel(int index, int by);
  void zoomin();
  void zoomout();
  void copyButtonClick();
  void expImageButtonClick();

  const stratchart::Chart& chart() const { return model; }
  const QImage& bitmap() const { return image; }
  double chartscale() const { return scale; }
  int chartwidth() const { return model.chartwidth(); }
  const std::vector<Tspanel*>& graphs() const { return panels; }

  QWidget* Panel1 = nullptr;
  QPushButton* addgraphButton = nullptr;
  QLineEdit *heightEdit = nullptr, *bottomlevelEdit = nullptr, *toplevelEdit = nullptr;
  QCheckBox* depthCheck = nullptr;
  QSpinBox* leveltickSpinBox = nullptr;
  QFontComboBox* FontNamePicker1 = nullptr;
  QDoubleSpinBox* FontSizePicker1 = nullptr;
  QPushButton* expImageButton = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton *copyButton = nullptr, *closeButton = nullptr, *zoominButton = nullptr, *zoomoutButton = nullptr;
  QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
  QWidget* PaintBox1 = nullptr;

private:
  void heightChanged();
  void levelChanged(QLineEdit* edit, double& level);
  void showlevels();
  void setlevelsfromdata();
  void sizebox();
  void placepanels();
  void wirepanel(Tspanel* p);
  void fillcombos(Tspanel* p);
  void store();
  int indexof(Tspanel* p) const;

  stratchart::Chart model;
  TcolumnsP columns = nullptr;
  std::vector<Tspanel*> panels;
  QWidget* panelstrip = nullptr;
  QImage image;
  double scale = 1.0;
};

// The one chart window; null before start-up made it and after it is gone.
extern TstratchartForm* stratchartForm;
