#pragma once
// "Box plot" (the "Barchart/Boxplot" command): each selected column, or each group of a single
// column, as a bar of its mean, a box plot, mean and whisker, jittered points, a box with jittered
// points, a violin, or a violin with a narrow box, side by side along a category axis.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

class TboxplotForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TboxplotForm(QWidget* owner);

  void columnsplot() override;

  QComboBox* typeComboBox;
  QGroupBox *GroupBox1, *GroupBox2, *quartileGroup;
  QCheckBox *stderrCheck, *stdevCheck, *notchCheck, *outlierCheck, *flipCheck;
  QRadioButton *onesigmaRadio, *conf95Radio, *roundingButton, *interpolButton;
  QSlider* jitterTrack;
  QLabel* jitterLabel;

  using AnalysisForm::columns;
  // The samples are the groups of one selected column rather than the selected columns.
  bool groupdata = false;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;

private:
  QCheckBox* addgroupcheck(QGroupBox* box, const char* name, const QString& text, bool checked);
  QRadioButton* addradio(QGroupBox* box, const char* name, const QString& text, bool checked);
};
