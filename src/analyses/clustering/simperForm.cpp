#include "analyses/clustering/simperForm.h"

#include <QBoxLayout>
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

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
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(recomputeButton);
  connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
  resize(600, 480);
}

void TsimperForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(fresh);
  };
  const int m = fresh->numrows, n = fresh->numcolumns;
  if (m < 4 || n < 2) return refuse("Must have at least 4 rows and 2 columns");
  if (fresh->numgroups1 < 2) return refuse("Must have at least two groups");
  for (int i = 1; i <= m; ++i)
    if (fresh->group1nums[i] == MISSING_GROUP) return refuse("Group column can not contain unknown values");
  // A missing cell would enter the sums as a huge number.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j)
      if (ismissing(fresh->arr[i][j])) return refuse("Missing values not supported");
  holdarray(fresh);
  const QStringList names = arr->group1names.mid(0, arr->numgroups1);
  groupCombo1->clear();
  groupCombo1->addItems(names);
  groupCombo2->clear();
  groupCombo2->addItems(names);
  groupCombo1->setCurrentIndex(0);
  groupCombo2->setCurrentIndex(1);
  compute();
  show();
}

void TsimperForm::compute()
{
  if (!arr) return;
  const int m = arr->numrows, n = arr->numcolumns, ng = arr->numgroups1;
  const bool pool = poolCheck->isChecked();
  const int g = groupCombo1->currentIndex() + 1, h = groupCombo2->currentIndex() + 1;
  CellGrid& grid = simperGrid->grid();
  CellGridUpdate update(grid);
  grid.setCell(0, 0, QStringLiteral("Taxon"));
  grid.setCell(0, 1, QStringLiteral("Av. dissim"));
  grid.setCell(0, 2, QStringLiteral("Contrib. %"));
  grid.setCell(0, 3, QStringLiteral("Cumulative %"));
  if (!pool && g == h) {
    dialogs().error(QStringLiteral("Please select two different groups"));
    return;
  }
  const auto measure = static_cast<simper::Measure>(std::max(distCombo->currentIndex(), 0));
  const simper::Result r = simper::compute(arr->arr, m, n, arr->group1nums, ng, measure, pool, g, h);
  grid.setSize(n + 1, pool ? ng + 4 : 6);
  if (pool) {
    for (int k = 1; k <= ng; ++k) grid.setCell(0, k + 3, QStringLiteral("Mean ") + arr->group1names.value(k - 1));
  } else {
    grid.setCell(0, 4, QStringLiteral("Mean ") + arr->group1names.value(g - 1));
    grid.setCell(0, 5, QStringLiteral("Mean ") + arr->group1names.value(h - 1));
  }
  deltaLabel->setText(fmt(r.delta, 4));
  // No dissimilarity at all: no shares to show.
  const bool shares = std::fabs(r.delta) > 0;
  double cumulative = 0;
  for (int p = 1; p <= n; ++p) {
    const int t = r.rank[static_cast<std::size_t>(p - 1)];
    cumulative += r.average[t];
    grid.setCell(p, 0, arr->colnames.value(t - 1));
    grid.setCell(p, 1, fmt(r.average[t], 4));
    grid.setCell(p, 2, shares ? fmt(100 * r.average[t] / r.delta, 4) : QString());
    grid.setCell(p, 3, shares ? fmt(100 * cumulative / r.delta, 4) : QString());
    if (pool) {
      for (int k = 1; k <= ng; ++k) grid.setCell(p, k + 3, fmt(simper::meanabund(arr->arr, m, arr->group1nums, t, k), 3));
    } else {
      grid.setCell(p, 4, fmt(simper::meanabund(arr->arr, m, arr->group1nums, t, g), 3));
      grid.setCell(p, 5, fmt(simper::meanabund(arr->arr, m, arr->group1nums, t, h), 3));
    }
  }
  if (!shares) dialogs().information(QStringLiteral("The overall average dissimilarity is 0: no percentages"));
}
