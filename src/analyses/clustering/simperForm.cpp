/*
 * Compares two groups of rows, or all pairs of groups, and lists the variables by their share of
 * the average dissimilarity. execute reads and checks a new selection and passes it to compute,
 * while the Recompute button has compute work on the held one. The task computes from copies, and
 * its closure fills the group lists, the grid and the overall figure together, so that they belong
 * to the same finished run.
 */
#include "analyses/clustering/simperForm.h"

#include <QBoxLayout>
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <memory>
#include <utility>
#include <vector>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

namespace {
QString fmt(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

TsimperForm::TsimperForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("SIMPER"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QGridLayout;
  outer->addLayout(top);
  top->addWidget(new QLabel(QStringLiteral("Group 1"), Layout1), 0, 0);
  groupCombo1 = named(new QComboBox(Layout1), "groupCombo1");
  top->addWidget(groupCombo1, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Group 2"), Layout1), 1, 0);
  groupCombo2 = named(new QComboBox(Layout1), "groupCombo2");
  top->addWidget(groupCombo2, 1, 1);
  poolCheck = named(new QCheckBox(QStringLiteral("Or pool all groups"), Layout1), "poolCheck");
  top->addWidget(poolCheck, 2, 1);
  top->addWidget(new QLabel(QStringLiteral("Distance/similarity measure"), Layout1), 0, 2);
  distCombo = named(new QComboBox(Layout1), "distCombo");
  // The order must match the values of simper::Measure, because compute casts the index directly:
  // the third entry has index 2, which is Cosine.
  distCombo->addItems({QStringLiteral("Bray-Curtis"), QStringLiteral("Euclidean"), QStringLiteral("Cosine"), QStringLiteral("Chord")});
  top->addWidget(distCombo, 0, 3);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), Layout1), "recomputeButton");
  top->addWidget(recomputeButton, 1, 3);
  top->addWidget(new QLabel(QStringLiteral("Overall average dissimilarity:"), Layout1), 2, 2);
  deltaLabel = named(new QLabel(Layout1), "deltaLabel");
  top->addWidget(deltaLabel, 2, 3);
  simperGrid = named(new ResultGrid(Layout1), "simperGrid");
  simperGrid->grid().setSize(1, 6);
  outer->addWidget(simperGrid, 1);
  setmainview(simperGrid);
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);
  connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
  resize(600, 480);
}

void TsimperForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  auto refuse = [](const char* text) { dialogs().error(QString::fromLatin1(text)); };
  keepgroupedrows(*fresh, 1);
  const int m = fresh->numrows, n = fresh->numcolumns;
  if (m < 4 || n < 2) return refuse("Must have at least 4 rows and 2 columns");
  if (fresh->numgroups1 < 2) return refuse("Must have at least two groups");
  // A missing cell would enter the sums as a huge number.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j)
      if (ismissing(fresh->arr[i][j])) return refuse("Missing values not supported");
  show();
  compute(std::exchange(fresh.arr, nullptr));
}

// A new array is compared by its groups 1 and 2 without reading the group boxes, which still list
// the earlier groups until the closure refills them. For the held selection the box index, from 0,
// becomes a group number, from 1. The array is held only after the choice of groups is accepted.
void TsimperForm::compute(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return;
  const int m = sel->numrows, n = sel->numcolumns, ng = sel->numgroups1;
  const bool pool = poolCheck->isChecked();
  // A new selection compares its first two groups.
  const int g = read ? 1 : groupCombo1->currentIndex() + 1, h = read ? 2 : groupCombo2->currentIndex() + 1;
  // Pooling compares all pairs of groups and ignores the two boxes, so equal choices matter only
  // without it.
  if (!pool && g == h) {
    dialogs().error(QStringLiteral("Please select two different groups"));
    return;
  }
  const auto measure = static_cast<simper::Measure>(std::max(distCombo->currentIndex(), 0));
  // The pairs of rows of thousands of rows take long: the task computes from a copy, and the
  // table shown stays until the new one is complete.
  auto data = std::make_shared<const TarrayDD>(sel->arr);
  const TarrayI groups = sel->group1nums;
  const QStringList groupnames = sel->group1names.mid(0, ng), colnames = sel->colnames;
  // The closure has to know whether to refill the group lists, and it runs after the array has
  // been handed on, so the answer is kept as a flag.
  const bool newselection = read != nullptr;
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TsimperForm> self(this);
  runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<simper::Result>(
        simper::compute(*data, m, n, groups, ng, measure, pool, g, h, context.keepgoing()));
    // A stopped result has an empty rank, and the table loop below would read past its end.
    if (r->stopped || context.cancelled()) return {};
    // The mean of each variable in each group shown.
    const std::vector<int> shown = pool ? [ng] {
      std::vector<int> all;
      for (int k = 1; k <= ng; ++k) all.push_back(k);
      return all;
    }() : std::vector<int>{g, h};
    // Indexed by variable and then by position in shown, not by rank. The means are made here in
    // the task so that the closure has little left to do but write cells.
    auto means = std::make_shared<std::vector<std::vector<double>>>();
    for (int t = 1; t <= n; ++t) {
      std::vector<double> row;
      for (int k : shown) row.push_back(simper::meanabund(*data, m, groups, t, k));
      means->push_back(std::move(row));
    }
    return [self, r, means, shown, newselection, groupnames, colnames, n] {
      if (!self) return;
      if (newselection) {
        // The group lists of a new selection, its first two groups chosen.
        for (QComboBox* c : {self->groupCombo1, self->groupCombo2}) {
          // Clearing and refilling a list changes its current index; the block keeps those passing
          // changes from being signalled, and ends with each turn of the loop.
          const QSignalBlocker block(c);
          c->clear();
          c->addItems(groupnames);
        }
        self->groupCombo1->setCurrentIndex(0);
        // The second entry exists because execute refuses a selection with fewer than two groups.
        self->groupCombo2->setCurrentIndex(1);
      }
      CellGrid& grid = self->simperGrid->grid();
      CellGridUpdate update(grid);
      // One heading row, then a row per variable; four fixed columns, then one per group shown. A
      // pair of groups gives 6 columns, five pooled groups give 9.
      grid.setSize(n + 1, 4 + static_cast<int>(shown.size()));
      grid.setCell(0, 0, QStringLiteral("Taxon"));
      grid.setCell(0, 1, QStringLiteral("Av. dissim"));
      grid.setCell(0, 2, QStringLiteral("Contrib. %"));
      grid.setCell(0, 3, QStringLiteral("Cumulative %"));
      for (std::size_t k = 0; k < shown.size(); ++k)
        grid.setCell(0, 4 + static_cast<int>(k), QStringLiteral("Mean ") + groupnames.value(shown[k] - 1));
      self->deltaLabel->setText(fmt(r->delta, 4));
      // No dissimilarity at all: no shares to show.
      const bool shares = std::fabs(r->delta) > 0;
      double cumulative = 0;
      for (int p = 1; p <= n; ++p) {
        // p is the place in the ranking and t the variable found there. Averages are read at t,
        // but names and means at t - 1, since those lists start at 0.
        const int t = r->rank[static_cast<std::size_t>(p - 1)];
        // The running sum follows the ranking, so the last column climbs to 100: averages of 6, 3
        // and 1 give shares of 60, 30 and 10 and cumulative values of 60, 90 and 100.
        cumulative += r->average[t];
        grid.setCell(p, 0, colnames.value(t - 1));
        grid.setCell(p, 1, fmt(r->average[t], 4));
        grid.setCell(p, 2, shares ? fmt(100 * r->average[t] / r->delta, 4) : QString());
        grid.setCell(p, 3, shares ? fmt(100 * cumulative / r->delta, 4) : QString());
        const std::vector<double>& mean = (*means)[static_cast<std::size_t>(t - 1)];
        for (std::size_t k = 0; k < mean.size(); ++k) grid.setCell(p, 4 + static_cast<int>(k), fmt(mean[k], 3));
      }
      // Shown after the rows are written: the averages and group means are still listed, with the
      // two percentage columns left empty.
      if (!shares) dialogs().information(QStringLiteral("The overall average dissimilarity is 0: no percentages"));
    };
  });
}
