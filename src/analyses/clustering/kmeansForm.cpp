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
#include "workbench/selectionreaders.h"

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
  if (computing() || !mainForm) return;
  // A million rows take a fifth of a second to read: such a selection is read in the task, after
  // the question, and refused there.
  const bool later = readintask(mainForm->selection());
  auto fresh = std::make_shared<SelectedArray>();
  if (!later && !mainForm->getarray(fresh->arr, false)) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("K-means clustering"), QStringLiteral("Number of clusters:"), QString());
  if (!answer || answer->isEmpty()) return;
  int k = 0;
  if (!strtoint(*answer, k)) return;
  if (k < 2 || k > 100) {
    dialogs().error(QStringLiteral("The number of clusters must be from 2 to 100"));
    return;
  }
  const std::function<int(int)> seed = seedsource;
  QPointer<TkmeansForm> self(this);
  // Thousands of rows take up to thousands of iterations: the clustering runs in a task on the
  // record's own numbers (the window keeps its names), and the table shown stays until the new
  // one is complete.
  const auto cluster = [self, k, seed](const std::shared_ptr<SelectedArray>& read, TaskContext& context) -> TaskRunner::Publisher {
    const int rows = read->arr->numrows, cols = read->arr->numcolumns;
    auto data = std::make_shared<TarrayDD>(std::move(read->arr->arr));
    read->arr->arr = TarrayDD();
    // Shared, not copied: entry i - 1 names row i.
    const QStringList names = read->arr->rownames;
    auto r = std::make_shared<const kmeans::Result>(kmeans::compute(std::move(*data), rows, cols, k, seed, context.keepgoing()));
    if (r->stopped || context.cancelled()) return {};
    // The table of thousands of rows is laid out in the task too, and shown at once.
    auto grid = std::make_shared<CellGrid>();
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
    return [self, read, r, rows, cols, k, grid] {
      if (!self) return;
      if (read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      self->nc = k;
      self->n = rows;
      self->d = cols;
      self->kmeansGrid->take(*grid);
      self->kmeansGrid->setFixed(1, 0);
      if (!r->converged)
        dialogs().warning(QStringLiteral("The clustering did not settle within %1 iterations").arg(kmeans::maxiterations));
    };
  };
  if (later) {
    runonselection(
        [k, cluster](const std::shared_ptr<SelectedArray>& read, TaskContext& context) -> TaskRunner::Publisher {
          const QString refused = kmeansrefusal(**read, k);
          if (!refused.isEmpty()) return context.refuse(refused);
          return cluster(read, context);
        },
        [this] { return nc > 0; });
    return;
  }
  const QString refused = kmeansrefusal(**fresh, k);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    return;
  }
  show();
  runtask([fresh, cluster](TaskContext& context) { return cluster(fresh, context); });
}

QString TkmeansForm::kmeansrefusal(Tmyarray& sel, int k)
{
  if (sel.numrows <= k) return QStringLiteral("Need more items than clusters");
  fillmissingmeans(sel.arr);
  // The seeds are distinct non-zero rows: without enough of them the seeding would never end. The
  // count stops at k, which the first rows mostly give.
  if (kmeans::distinctnonzero(sel.arr, sel.numrows, sel.numcolumns, k) < k)
    return QStringLiteral("Fewer distinct non-zero rows than clusters");
  return {};
}
