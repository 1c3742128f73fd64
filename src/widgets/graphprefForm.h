#pragma once
// "Graph preferences": the settings of one graph, edited live (every change redraws at once),
// and its export. One dialog per graph, owned by the graph's window, created by its GraphView.

#include <QDialog>

#include <functional>

#include "graphics/grcontext.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class GraphView;

class TgraphprefForm : public QDialog {
  Q_OBJECT
public:
  // view: the paint box of the graph, whose window owns the dialog.
  TgraphprefForm(GraphView* view, QWidget* owner);

  grcontextP mygrc;

  // Copies the graph's settings into the controls without changing the graph.
  void init();
  // The viewport edits follow the graph's scale (their handlers stay quiet meanwhile).
  void showScale(double xstart, double xend, double ystart, double yend);

  void expImageButtonClick();
  void expEllipsButtonClick();
  void equalButtonClick();
  // "Put in basket": asks for the graph's name, then hands the graph to the basket.
  void basketButtonClick();

  QCheckBox *colorsCheck, *thickCheck, *filledregionsCheck, *frameCheck, *pointCheck;
  QFontComboBox* FontNamePicker1;
  QSpinBox* FontSizePicker1;
  QDoubleSpinBox *symbolsizeSpin, *rotationSpin, *ellipseSpin;
  QLineEdit *xstartEdit, *xendEdit, *ystartEdit, *yendEdit;
  QPushButton* equalButton;
  QCheckBox *axesCheck, *centerAxCheck, *gridCheck, *logxCheck, *logyCheck;
  QSpinBox *xtickSpinBox, *ytickSpinBox;
  QLineEdit *xlabelEdit, *ylabelEdit;
  QSpinBox *widthNumberBox, *heightNumberBox;
  QComboBox* colorCombo;
  QLineEdit *colorminEdit, *colormaxEdit;
  QComboBox* ComboBox1;
  QPushButton *expImageButton, *expEllipsButton, *basketButton, *closeButton;

private:
  void draw();
  void scaleanddraw();
  // A number edit's value, or false while its text is unfinished ("3.", ".5") or no number.
  bool editnumber(QLineEdit* edit, double& value) const;
  void resizeowner(int width, int height);

  GraphView* view;
  bool filling = false;
};

// Where "Put in basket" sends a graph (the basket copies it); an empty hook disables the button.
void setBasketHook(std::function<void(grcontextP)> add);

// Lets "Graph settings" of every window open this dialog (called once at start-up).
void installGraphPreferences();
