#include "analyses/clustering/kmeansForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <memory>
#include <optional>
#include <utility>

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
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);
  seedsource = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
  resize(360, 420);
}

void TkmeansForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  fillmissingmeans(fresh->arr);
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("K-means clustering"), QStringLiteral("Number of clusters:"), QString());
  if (!answer || answer->isEmpty()) return;
  int k = 0;
  if (!strtoint(*answer, k)) return;
  auto refuse = [](const QString& text) { dialogs().error(text); };
  if (k < 2 || k > 100) return refuse(QStringLiteral("The number of clusters must be from 2 to 100"));
  if (fresh->numrows <= k) return refuse(QStringLiteral("Need more items than clusters"));
  // The seeds are distinct non-zero rows: without enough of them the seeding would never end.
  if (kmeans::distinctnonzero(fresh->arr, fresh->numrows, fresh->numcolumns) < k)
    return refuse(QStringLiteral("Fewer distinct non-zero rows than clusters"));
  // Thousands of rows take up to thousands of iterations: the clustering runs in a task on a copy,
  // and the table shown stays until the new one is complete.
  auto data = std::make_shared<const TarrayDD>(fresh->arr);
  const int rows = fresh->numrows, cols = fresh->numcolumns;
  const QStringList names = fresh->rownames.mid(0, rows);
  const std::function<int(int)> seed = seedsource;
  holdarray(std::exchange(fresh.arr, nullptr));
  show();
  QPointer<TkmeansForm> self(this);
  runtask([self, data, rows, cols, k, names, seed](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<kmeans::Result>(kmeans::compute(*data, rows, cols, k, seed, context.keepgoing()));
    if (r->stopped || context.cancelled()) return {};
    return [self, r, rows, cols, k, names] {
      if (!self) return;
      self->nc = k;
      self->n = rows;
      self->d = cols;
      CellGrid& g = self->kmeansGrid->grid();
      g.beginUpdate();
      g.clear();
      g.setSize(rows + 1, 2);
      g.setCell(0, 0, QStringLiteral("Item"));
      g.setCell(0, 1, QStringLiteral("Cluster"));
      for (int i = 1; i <= rows; ++i) {
        g.setCell(i, 0, names.value(i - 1));
        g.setCell(i, 1, QString::number(r->c[static_cast<std::size_t>(i)]));
      }
      g.endUpdate();
      self->kmeansGrid->setFixed(1, 0);
      if (!r->converged)
        dialogs().warning(QStringLiteral("The clustering did not settle within %1 iterations").arg(kmeans::maxiterations));
    };
  });
}
