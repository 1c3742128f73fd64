#pragma once
// What the two calibration windows (modern analog technique, WA-PLS) share: the "Plot" page with
// its overlay boxes and the plot of observed against estimated values, the "Reconstructions" and
// "Cross validation" grids, and the reading of the selection in the calibration layout.

#include <QString>

#include "analyses/shared/scatterplot.h"
#include "widgets/AnalysisForm.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

class GraphView;
class QCheckBox;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class ResultGrid;

class CalibrationForm : public AnalysisForm {
  Q_OBJECT
public:
  QTabWidget* PageControl1 = nullptr;
  QCheckBox *labelsCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;

protected:
  CalibrationForm(QWidget* owner, const QString& caption);
  // The side panel of the "Plot" page with the three overlay boxes on top; the window adds its
  // controls, then addplotpage. The boxes redraw through replot.
  QVBoxLayout* plotside();
  void addplotpage(QVBoxLayout* side);
  // The two grid pages after the window's own pages, and the button row.
  void addgridpages();
  virtual void replot() = 0;
  ordination::ScatterOverlays overlays() const;
  // The plot of est against obs on PaintBox1 with R2 into r2Label; on "Zero variance on X" or
  // "Zero variance on Y" the graph is emptied, not redrawn, and the label keeps its text.
  void observed(const TarrayD& obs, const TarrayD& est, int n, QLabel* r2Label);

  // A new selection read by `read` into d, in a new record that the caller holds for the run that
  // shows it; null after one message, the record freed.
  template <class Data>
  TmyarrayP readselection(Data& d, QString (*read)(const Tmyarray&, Data&))
  {
    if (computing() || !mainForm) return nullptr;
    TmyarrayP fresh = nullptr;
    if (!mainForm->getarray(fresh, false)) return nullptr;
    const QString refused = read(*fresh, d);
    if (!refused.isEmpty()) {
      dialogs().error(refused);
      mainForm->freearray(fresh);
      return nullptr;
    }
    return fresh;
  }
  // The plot's axis titles from the record held.
  void settitles();

private:
  QVBoxLayout* outer = nullptr;
};
