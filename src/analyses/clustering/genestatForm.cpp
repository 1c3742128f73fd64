/*
 * Shows summary statistics of the selected sequences in a two-column table. The method execute
 * takes the selection's matrix, hands it to a background task and returns; the task computes the
 * statistics and gives back a closure that passes them as text to fillgrid.
 */
#include "analyses/clustering/genestatForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "analyses/clustering/genestat.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TgenestatForm::TgenestatForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Genetic sequence statistics"));
  auto* outer = new QVBoxLayout(Layout1);
  statGrid = named(new ResultGrid(Layout1), "statGrid");
  statGrid->setDefaultColumnWidth(150);
  outer->addWidget(statGrid, 1);
  setmainview(statGrid);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);
  resize(360, 420);
}

void TgenestatForm::execute()
{
  if (computing()) return;
  TmyarrayP a = nullptr;
  if (!mainForm || !mainForm->getarray(a, false)) return;
  // Every pair of thousands of sequences takes a while: a task compares them, and the table shows
  // its earlier values until the new ones arrive.
  auto data = std::make_shared<const TarrayDD>(std::move(a->arr));
  // The move above emptied only the matrix; the sizes must still be read before freearray releases
  // the record.
  const int M = a->numrows, L = a->numcolumns;
  freearray(a);
  show();
  // The window may be destroyed while the task runs; the pointer then turns null and the closure
  // does nothing.
  QPointer<TgenestatForm> self(this);
  runtask([self, data, M, L](TaskContext& ctx) -> TaskRunner::Publisher {
    const genestat::Stats s = genestat::compute(*data, M, L, ctx.keepgoing());
    // A stopped run has incomplete fields, so it returns an empty publisher and the table keeps
    // its contents.
    if (s.stopped) return {};
    return [self, s] {
      if (self) self->fillgrid(genestat::values(s));
    };
  });
}

void TgenestatForm::fillgrid(const QStringList& values)
{
  const QStringList captions = genestat::captions();
  CellGrid& g = statGrid->grid();
  g.beginUpdate();
  g.clear();
  g.setSize(static_cast<int>(captions.size()), 2);
  for (int r = 0; r < captions.size(); ++r) {
    g.setCell(r, 0, captions[r]);
    g.setCell(r, 1, values.value(r));
  }
  g.endUpdate();
  statGrid->setFixed(0, 0);
}
