/*
 * Fills the plot window's own graph from the basket and draws it. execute keeps the index for
 * columnsplot, which starts from an emptied graph on each run, so a redraw shows the basket as it
 * stands then.
 */
#include "app/basketmergeForm.h"

#include "app/basketForm.h"
#include "widgets/GraphView.h"

TbasketmergeForm::TbasketmergeForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Merged basket graphics"))
{
  setObjectName(QStringLiteral("basketmergeForm"));
}

TbasketForm* TbasketmergeForm::source() const
{
  if (auto* b = qobject_cast<TbasketForm*>(parentWidget())) return b;
  return basketForm;
}

void TbasketmergeForm::execute(int index)
{
  indx = index;
  columnsplot();
  show();
}

void TbasketmergeForm::columnsplot()
{
  PaintBox1->resetGraph();
  grcontextP grc = graph();
  initgraph(grc);
  TbasketForm* b = source();
  const std::vector<grcontextP> none;
  const std::vector<grcontextP>& basket = b ? b->basket : none;
  // indx outlives the call to execute, so the basket may have shrunk below it; then neither branch
  // runs and the graph gets no objects.
  if (indx < 0) {
    for (grcontextP e : basket) grmergeobjects(grc, e->grobjects);
  } else if (indx < static_cast<int>(basket.size())) {
    const grcontextP e = basket[static_cast<std::size_t>(indx)];
    grmergeobjects(grc, e->grobjects);
    grc->xscalestart = e->xscalestart;
    grc->yscalestart = e->yscalestart;
    grc->ellipselevel = e->ellipselevel;
    grc->symbolsize = e->symbolsize;
    grc->xscaleend = e->xscaleend;
    grc->yscaleend = e->yscaleend;
    grc->penwidth = e->penwidth;
  }
  grsetscale(grc);
  if (indx < 0) grautoscale(grc, true, true);
  drawgraph();
}
