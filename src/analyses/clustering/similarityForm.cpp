#include "analyses/clustering/similarityForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

// The matrix as the measure routine fills it and the block the grid shows, for M rows.
double memoryneeded(long long M) { return 2.1 * 8.0 * static_cast<double>(M) * static_cast<double>(M); }

} // namespace

TsimilarityForm::TsimilarityForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Similarity and distance indices"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Similarity or distance index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::B));
  top->addWidget(corrCombo);
  top->addStretch(1);
  outer->addLayout(top);
  simGrid = named(new ResultGrid(Layout1), "simGrid");
  outer->addWidget(simGrid, 1);
  setmainview(simGrid);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch(1);
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
  resize(560, 420);
}

void TsimilarityForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2) {
    dialogs().error(QStringLiteral("At least two rows required"));
    freearray(fresh);
    return;
  }
  // One row and one column per selected row.
  if (!confirmbiggrid(fresh->numrows, fresh->numrows, memoryneeded(fresh->numrows))) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  start();
}

void TsimilarityForm::recompute()
{
  if (arr && !computing()) start();
}

void TsimilarityForm::start()
{
  const Tmyarray& a = *arr;
  const int rows = a.numrows, cols = a.numcolumns, position = std::max(corrCombo->currentIndex(), 0);
  const QStringList names = a.rownames.mid(0, rows);
  // A block that cannot be read as the chosen matrix shows its message and the headers alone, as
  // a measure that fails does; "Mixed" asks for its measures here.
  const bool usable = preparemeasure(MeasureList::B, position, rows, cols, a.datatypes, this, mixed);
  // Distance-type measures and mixed data are shown as distances, the others as similarities.
  const bool distance = isDistanceType(MeasureList::B, position) || measureAt(MeasureList::B, position) == Measure::Mixed;
  auto data = std::make_shared<const TarrayDD>(a.arr);
  const QStringList datatypes = a.datatypes;
  const MixedMeasures measures = mixed;
  show();
  QPointer<TsimilarityForm> self(this);
  const bool started = runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    auto values = std::make_shared<std::vector<double>>();
    if (usable) {
      TarrayDD s; // sized by the measure, on the workers
      int errflag = 0;
      MixedMeasures again = measures;
      // The measure is most of the work (Raup-Crick all of it); the table is the rest.
      computeMeasure(MeasureList::B, distance ? MeasureFamily::Distance : MeasureFamily::Similarity, position, *data, s,
                     rows, cols, datatypes, errflag, nullptr, again, true,
                     [&ctx](double f) { return ctx.step(0.9 * f, 1.0); });
      // Nothing is reported once the task is asked to stop.
      if (ctx.cancelled() || !ctx.step(0.9, 1.0)) return {};
      if (errflag == 0) {
        values->reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(rows));
        for (int i = 1; i <= rows; ++i) {
          if (i % 64 == 0 && !ctx.step(0.9 + 0.1 * i / rows, 1.0)) return {};
          const TarrayD& row = s[static_cast<std::size_t>(i)];
          values->insert(values->end(), row.begin() + 1, row.begin() + 1 + rows);
          // The measure's rows go as the block grows: the two never take twice the memory.
          TarrayD().swap(s[static_cast<std::size_t>(i)]);
        }
      }
    }
    if (ctx.cancelled()) return {};
    return [self, values, names, rows, cols] {
      if (!self) return;
      self->M = rows;
      self->N = cols;
      CellGrid& g = self->simGrid->grid();
      g.beginUpdate();
      g.clear();
      g.setSize(rows + 1, rows + 1);
      for (int i = 1; i <= rows; ++i) {
        g.setCell(i, 0, names.value(i - 1));
        g.setCell(0, i, names.value(i - 1));
      }
      // A measure that failed (its message shown) leaves the value cells empty.
      if (!values->empty())
        g.setNumbers(1, 1, rows, rows, std::shared_ptr<const std::vector<double>>(values), static_cast<std::size_t>(rows),
                     1, 8);
      g.endUpdate();
      self->simGrid->setFixed(1, 1);
    };
  });
  // The index list names the matrix on screen (and copied) until the new one is shown.
  if (started) restoresettings();
}
