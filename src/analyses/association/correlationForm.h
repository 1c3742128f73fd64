#pragma once
// The correlation window: a table of one coefficient for every pair of selected columns with its
// p value or permutation p, and the coefficients drawn as a coloured matrix. The coefficients are
// computed in a background task that Cancel, Escape and closing stop.

#include "analyses/association/correlation.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TcorrelationForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcorrelationForm(QWidget* owner);

  // The menu command: reads the selection as a matrix, computes and shows the window.
  void execute();
  // Recomputes the table of the data shown with the statistic chosen.
  void recalc();
  void filltable();
  void columnsplot();

  const correlation::Table& table() const { return t; }

  QTabWidget* TabControl1 = nullptr;
  ResultGrid* corrGrid = nullptr;
  QLabel* noteLabel = nullptr;
  QRadioButton *pearsonRadio = nullptr, *spearmanDRadio = nullptr, *spearmanRSRadio = nullptr, *kendallRadio = nullptr,
               *polyserialRadio = nullptr, *partialRadio = nullptr;
  QRadioButton *stat_and_pRadio = nullptr, *statisticRadio = nullptr, *pRadio = nullptr, *permutRadio = nullptr;
  QCheckBox* bonfCheck = nullptr;
  GraphView* PaintBox1 = nullptr;
  QRadioButton *pnoneRadio = nullptr, *pcrossRadio = nullptr, *pblankRadio = nullptr, *ppinkRadio = nullptr;
  QCheckBox *diagonalCheck = nullptr, *lowerCheck = nullptr, *ellipseCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  correlation::Statistic statistic() const;
  correlation::Format format() const;
  // The task on the data of `from` (held just before, or the data shown), with the options shown.
  void start(const Tmyarray& from);

  bool havedata = false; // results are shown, with the data they were computed from
  bool haveplot = false;
  int M = 0, N = 0;
  QStringList names;
  correlation::Table t;
};
