/*
 * Shows a selected array as a matrix plot whose four options come from check boxes. readselection
 * hands a successfully read array to holdarray, and columnsplot clears the graph and rebuilds it
 * from that array, so changing an option needs no new read of the sheet.
 */
#include "plots/matrixplotForm.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "graphics/grmatrix.h"
#include "widgets/sheethost.h"

TmatrixplotForm::TmatrixplotForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Matrix plot"))
{
  interCheck = addcheck("interCheck", QStringLiteral("Interpolate"), false);
  contoursCheck = addcheck("contoursCheck", QStringLiteral("Contours"), false);
  xlabelsCheck = addcheck("xlabelsCheck", QStringLiteral("Column labels"), false);
  ylabelsCheck = addcheck("ylabelsCheck", QStringLiteral("Row labels"), false);
  options()->addStretch();
}

bool TmatrixplotForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
  // A failed read returns before holdarray, so the array already held stays the one that is drawn.
  if (!mainForm->getarray(fresh, false)) return false;
  holdarray(fresh);
  return true;
}

void TmatrixplotForm::initgraph(grcontextP grc)
{
  grc->axes = true;
  // Category labels stand at the cell centres.
  grc->xlabeloffset = -0.5;
}

void TmatrixplotForm::columnsplot()
{
  // Without an array there is nothing to draw, and arr is dereferenced below.
  if (!arr) return;
  MatrixPlotOptions o;
  o.interpolate = interCheck->isChecked();
  o.contours = contoursCheck->isChecked();
  o.columnlabels = xlabelsCheck->isChecked();
  o.rowlabels = ylabelsCheck->isChecked();
  grcontextP g = graph();
  grclear(g);
  grmatrixplotgraph(g, arr->arr, arr->numrows, arr->numcolumns, arr->colnames, arr->rownames, o);
  drawgraph();
}
