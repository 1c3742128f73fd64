/*
 * Runs the taxonomic distinctness of the selected samples in a background task and shows the
 * indices with their limits in a grid. execute() checks the selection, takes out what the task
 * needs and frees the array. The task computes the path lengths, then the samples, and returns a
 * publisher that fills the grid and reports subsamples left out. Cancelling yields an empty
 * publisher, so the grid is not filled.
 */
#include "analyses/diversity/distinctForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

TdistinctForm::TdistinctForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Taxonomic distinctness with pooled 95% conf."));
  auto* outer = new QVBoxLayout(Layout1);
  distinctGrid = named(new ResultGrid(Layout1), "distinctGrid");
  outer->addWidget(distinctGrid, 1);
  setmainview(distinctGrid);
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(560, 300);
}

void TdistinctForm::execute()
{
  // A start during a running task is ignored.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  // Both indices are built from pairs of taxa, so one row cannot define them.
  if (fresh->numrows <= 1) return refuse(QStringLiteral("At least two rows must be selected"));
  if (fresh->numgroups < 1) return refuse(QStringLiteral("At least one Group column must be included"));
  const QString counts = distinct::checkcounts(fresh->arr, fresh->numrows, fresh->numcolumns);
  if (!counts.isEmpty()) return refuse(counts);
  // The path lengths of every pair of taxa are held at once.
  const int taxa = fresh->numrows, samples = fresh->numcolumns;
  // 8 bytes for each cell of a taxa by taxa matrix: 10000 taxa need 800 MB. Starting with 8.0
  // keeps the product in double, where taxa * taxa could overflow an int.
  if (!fitsinmemory(taxa, taxa, 8.0 * taxa * taxa)) {
    freearray(fresh);
    return;
  }
  auto groups = std::make_shared<std::vector<TarrayI>>();
  // Level 1 is the first Group column, and columns beyond the sixth are ignored. With six levels,
  // taxa that share no group get the path length 7.
  for (int h = 1; h <= std::min(fresh->numgroups, 6); ++h) groups->push_back(fresh->groupnums(h));
  auto data = std::make_shared<const TarrayDD>(fresh->arr);
  const QStringList names = fresh->colnames.mid(0, samples);
  freearray(fresh);
  show();
  // 1000 subsamples of every sample, each over all pairs of taxa: in a task.
  QPointer<TdistinctForm> self(this);
  // The form may be destroyed while the task runs; the QPointer is then null and the publisher
  // does nothing.
  runtask([self, groups, data, taxa, samples, names](TaskContext& context) -> TaskRunner::Publisher {
    // The path lengths are the first tenth of the work.
    const TarrayDD w = distinct::weights(*groups, taxa, [&context](double f) { return context.step(0.1 * f, 1); });
    // A stopped weights() returns an empty matrix, which compute() would index, so a cancelled
    // task must end here.
    if (context.cancelled()) return {};
    auto s = std::make_shared<const std::vector<distinct::Sample>>(
        distinct::compute(*data, taxa, samples, w, [&context](double f) { return context.step(0.1 + 0.9 * f, 1); }));
    // A finished run has samples + 1 entries, so an empty vector means that compute() was stopped.
    if (s->empty()) return {};
    return [self, s, names] {
      if (!self) return;
      distinct::fillgrid(self->distinctGrid->grid(), *s, names);
      // Subsamples that drew fewer than two taxa define neither index and are left out of the limits.
      QStringList setaside;
      // Entry 0 of s is unused: sample j goes with names[j - 1].
      for (int j = 1; j < static_cast<int>(s->size()); ++j)
        if ((*s)[static_cast<std::size_t>(j)].setaside > 0)
          setaside << QStringLiteral("%1: %2").arg(onelinetext(names.value(j - 1))).arg((*s)[static_cast<std::size_t>(j)].setaside);
      if (!setaside.isEmpty())
        dialogs().information(QStringLiteral("Subsamples with fewer than two taxa, left out of the limits (of %1): %2")
                                  .arg(distinct::replicates)
                                  .arg(setaside.join(QStringLiteral(", "))));
    };
  });
}
