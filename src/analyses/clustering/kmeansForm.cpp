#include "analyses/clustering/kmeansForm.h"

#include <QBoxLayout>
#include <QRandomGenerator>

#include "analyses/clustering/kmeans.h"
#include "numerics/descriptive.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TkmeansForm::TkmeansForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("K-means clustering"));
  auto* outer = new QVBoxLayout(Layout1);
  kmeansGrid = named(new ResultGrid(Layout1), "kmeansGrid");
  kmeansGrid->setDefaultColumnWidth(150);
  outer->addWidget(kmeansGrid, 1);
  setmainview(kmeansGrid);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  seedsource = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
  resize(360, 420);
}

void TkmeansForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  fillmissingmeans(fresh->arr);
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("K-means clustering"), QStringLiteral("Number of clusters:"), QString());
  if (!answer || answer->isEmpty()) {
    freearray(fresh);
    return;
  }
  int k = 0;
  if (!strtoint(*answer, k)) {
    freearray(fresh);
    return;
  }
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (k < 2 || k > 100) return refuse(QStringLiteral("The number of clusters must be from 2 to 100"));
  if (fresh->numrows <= k) return refuse(QStringLiteral("Need more items than clusters"));
  // The seeds are distinct non-zero rows: without enough of them the seeding would never end.
  if (kmeans::distinctnonzero(fresh->arr, fresh->numrows, fresh->numcolumns) < k)
    return refuse(QStringLiteral("Fewer distinct non-zero rows than clusters"));
  nc = k;
  holdarray(fresh);
  n = arr->numrows;
  d = arr->numcolumns;
  compute();
  show();
}

void TkmeansForm::compute()
{
  const kmeans::Result r = kmeans::compute(arr->arr, n, d, nc, seedsource);
  CellGrid& g = kmeansGrid->grid();
  g.beginUpdate();
  g.clear();
  g.setSize(n + 1, 2);
  g.setCell(0, 0, QStringLiteral("Item"));
  g.setCell(0, 1, QStringLiteral("Cluster"));
  for (int i = 1; i <= n; ++i) {
    g.setCell(i, 0, arr->rownames.value(i - 1));
    g.setCell(i, 1, QString::number(r.c[static_cast<std::size_t>(i)]));
  }
  g.endUpdate();
  kmeansGrid->setFixed(1, 0);
  if (!r.converged)
    dialogs().warning(QStringLiteral("The clustering did not settle within %1 iterations").arg(kmeans::maxiterations));
}
