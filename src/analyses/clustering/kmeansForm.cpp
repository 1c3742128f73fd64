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
#include "workbench/cellgrid.h"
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
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("K-means clustering"), QStringLiteral("Number of clusters:"), QString());
  if (!answer || answer->isEmpty()) return;
  int k = 0;
  if (!strtoint(*answer, k)) return;
  auto refuse = [](const QString& text) { dialogs().error(text); };
  if (k < 2 || k > 100) return refuse(QStringLiteral("The number of clusters must be from 2 to 100"));
  if (fresh->numrows <= k) return refuse(QStringLiteral("Need more items than clusters"));
  fillmissingmeans(fresh->arr);
  // The seeds are distinct non-zero rows: without enough of them the seeding would never end. The
  // count stops at k, which the first rows mostly give.
  if (kmeans::distinctnonzero(fresh->arr, fresh->numrows, fresh->numcolumns, k) < k)
    return refuse(QStringLiteral("Fewer distinct non-zero rows than clusters"));
  // Thousands of rows take up to thousands of iterations: the clustering runs in a task on the
  // record's own numbers (the window keeps its names), and the table shown stays until the new
  // one is complete.
  auto data = std::make_shared<TarrayDD>(std::move(fresh->arr));
  fresh->arr = TarrayDD();
  const int rows = fresh->numrows, cols = fresh->numcolumns;
  // Shared, not copied: entry i - 1 names row i.
  const QStringList names = fresh->rownames;
  const std::function<int(int)> seed = seedsource;
  holdarray(std::exchange(fresh.arr, nullptr));
  show();
  // The table of thousands of rows is laid out in the task too, and shown at once.
  auto grid = std::make_shared<CellGrid>();
  QPointer<TkmeansForm> self(this);
  runtask([self, data, rows, cols, k, names, seed, grid](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<const kmeans::Result>(kmeans::compute(std::move(*data), rows, cols, k, seed, context.keepgoing()));
    if (r->stopped || context.cancelled()) return {};
    {
      CellGridUpdate update(*grid);
      grid->setSize(rows + 1, 2);
      grid->setCell(0, 0, QStringLiteral("Item"));
      grid->setCell(0, 1, QStringLiteral("Cluster"));
      // The names and clusters are read where they are held when a cell is shown.
      grid->setTexts(1, 0, rows, 2, [names, r](int i, int j, char) {
        return j == 0 ? names.value(i) : QString::number(r->c[static_cast<std::size_t>(i) + 1]);
      });
    }
    if (context.cancelled()) return {};
    return [self, r, rows, cols, k, grid] {
      if (!self) return;
      self->nc = k;
      self->n = rows;
      self->d = cols;
      self->kmeansGrid->take(*grid);
      self->kmeansGrid->setFixed(1, 0);
      if (!r->converged)
        dialogs().warning(QStringLiteral("The clustering did not settle within %1 iterations").arg(kmeans::maxiterations));
    };
  });
}
