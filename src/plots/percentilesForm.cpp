/*
 * Runs the percentile window: a graph page and a page of numbers, both filled from one set of
 * curves. readselection fetches and vets the columns, and columnsplot computes the curves by the
 * chosen method, writes them to the grid and draws them. The option controls call columnsplot
 * again on the columns already held, so a change of method needs no new selection.
 */
#include "plots/percentilesForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "plots/percentiles.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TpercentilesForm::TpercentilesForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Percentile plot"))
{
  PaintBox1->resize(400, 346);
  auto* method = new QGroupBox(QStringLiteral("Method"), Panel2);
  method->setObjectName(QStringLiteral("methodGroup"));
  auto* m = new QVBoxLayout(method);
  roundingRadio = named(new QRadioButton(QStringLiteral("Rounding"), method), "roundingRadio");
  interpolRadio = named(new QRadioButton(QStringLiteral("Interpolation"), method), "interpolRadio");
  // Checked before the signals are connected, so this does not set off a redraw.
  roundingRadio->setChecked(true);
  m->addWidget(roundingRadio);
  m->addWidget(interpolRadio);
  options()->addWidget(method);
  // A radio button redraws only when it becomes checked.
  for (QRadioButton* r : {roundingRadio, interpolRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on && hasselection()) columnsplot();
    });
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  options()->addStretch();
  // The button moves from Panel1 to the options, below the stretch and so at their foot.
  Panel1->layout()->removeWidget(graphsetButton);
  options()->addWidget(graphsetButton);

  Grid = named(new ResultGrid, "Grid");
  Grid->setFixed(0, 0);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->verticalHeader()->setDefaultSectionSize(20);
  Grid->grid().setSize(100, 2);
  TabControl1 = addpages(QStringLiteral("Graph"), Grid, QStringLiteral("Numbers"));
}

void TpercentilesForm::initgraph(grcontextP grc)
{
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Percentile");
  grc->ylabeltext = QStringLiteral("Value");
}

bool TpercentilesForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return false;
  const QString refusal = percentilescheck(*fresh);
  if (!refusal.isEmpty()) {
    // A refused selection is freed here and never reaches holdcolumns, so the columns held before
    // stay in place.
    freecolumns(fresh);
    dialogs().error(refusal);
    return false;
  }
  holdcolumns(fresh);
  return true;
}

void TpercentilesForm::columnsplot()
{
  if (!columns) return;
  const QList<TarrayD> curves = percentilecurves(*columns, interpolRadio->isChecked());
  CellGrid& g = Grid->grid();
  {
    CellGridUpdate update(g);
    // Each curve takes two grid columns, percent then value: curve k = 1 fills columns 2 and 3.
    // Percentile p stands in row p - 1.
    g.setSize(100, 2 * static_cast<int>(curves.size()));
    g.clear();
    for (int k = 0; k < curves.size(); ++k)
      for (int p = 1; p <= 100; ++p) {
        g.setCell(p - 1, 2 * k, QString::number(p));
        const double v = curves[k][static_cast<std::size_t>(p)];
        // A missing value leaves its cell blank, so a text column shows its percents alone.
        if (v != MISSING_VALUE) g.setCell(p - 1, 2 * k + 1, QString::fromStdString(formatresult(v, 6)));
      }
  }
  percentilesplot(graph(), *columns, curves, flipCheck->isChecked());
  drawgraph();
}
