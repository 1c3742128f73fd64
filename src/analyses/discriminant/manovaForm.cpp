/*
 * Runs a MANOVA on the sheet's selection and shows the overall tests on one tab and the pairwise
 * ones on another. execute reads the rows and prepares a model, in a background task or directly,
 * and showmodel installs it. From there compute_p derives the tests and fillstringgrid draws the
 * pairs, so a new constraint count repeats only those two and a new pairwise view only the last.
 * The `computed` flag keeps both idle until a model is in place.
 */
#include "analyses/discriminant/manovaForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QPointer>
#include <memory>
#include <utility>

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

TmanovaForm::TmanovaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("MANOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  setpages(TabControl1);
  auto* summary = new QWidget(TabControl1);
  auto* sl = new QHBoxLayout(summary);
  HTMLText = named(new ReportView(summary), "HTMLText");
  sl->addWidget(HTMLText, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Constraints:"), summary));
  constraintsSpin = named(new QSpinBox(summary), "constraintsSpin");
  constraintsSpin->setMinimum(0);
  side->addWidget(constraintsSpin);
  side->addStretch(1);
  sl->addLayout(side);
  TabControl1->addTab(summary, QStringLiteral("Summary"));

  auto* pair = new QWidget(TabControl1);
  auto* pl = new QVBoxLayout(pair);
  pairCombo = named(new QComboBox(pair), "pairCombo");
  // The order of the entries is the `mode` that manova::fillgrid expects, as the current index is
  // passed on directly.
  pairCombo->addItems({QStringLiteral("p-values, uncorrected significance"),
                       QStringLiteral("p-values, sequential Bonferroni significance"),
                       QStringLiteral("Bonferroni-corrected p values"), QStringLiteral("Squared Mahalanobis distances")});
  pl->addWidget(pairCombo);
  pairGrid = named(new ResultGrid(pair), "pairGrid");
  pl->addWidget(pairGrid, 1);
  TabControl1->addTab(pair, QStringLiteral("Pairwise"));
  outer->addWidget(TabControl1, 1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(constraintsSpin, &QSpinBox::valueChanged, this, [this] { compute_p(); });
  connect(pairCombo, &QComboBox::currentIndexChanged, this, [this] { fillstringgrid(); });
  resize(560, 320);
}

void TmanovaForm::execute()
{
  if (computing() || !mainForm) return;
  const SheetSelection selection = mainForm->selection();
  if (readintask(selection)) {
    // A million rows take a second to read and to sum into the matrices: read in the task, and
    // the window shows what it showed until the new model arrives.
    QPointer<TmanovaForm> self(this);
    runonselection(
        [self](const std::shared_ptr<SelectedArray>& read, TaskContext& context) -> TaskRunner::Publisher {
          keepgroupedrows(**read, 1);
          QString error = manova::refusal(**read);
          auto md = std::make_shared<manova::Model>();
          if (error.isEmpty()) manova::prepare(**read, *md, error, [&context] { return context.cancelled(); });
          if (!error.isEmpty()) return context.refuse(error);
          // A cancelled prepare returns false with no error text, so it is told apart here, before
          // an incomplete model could be published.
          if (context.cancelled()) return {};
          return [self, read, md] {
            // The exchange empties `read`, leaving the window as the record's one holder.
            if (self) self->showmodel(std::exchange(read->arr, nullptr), std::move(*md));
          };
        },
        [this] { return computed; });
    return;
  }
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  keepgroupedrows(*fresh, 1);
  QString error = manova::refusal(*fresh);
  manova::Model md;
  // Without a cancel callback each failure of prepare sets a text, so testing `error` is enough.
  if (error.isEmpty()) manova::prepare(*fresh, md, error);
  if (!error.isEmpty()) {
    dialogs().error(error);
    // A refused record was not handed to the window and must be released here; the earlier model
    // and report stay as they were.
    freearray(fresh);
    return;
  }
  showmodel(fresh, std::move(md));
  show();
}

void TmanovaForm::showmodel(TmyarrayP fresh, manova::Model&& md)
{
  computed = false;
  holdarray(fresh);
  model = std::move(md);
  {
    // Lowering the maximum can clamp the value and emit valueChanged: a count of 3 drops to 2 when
    // the new model has 3 variables. Blocked, the tests run just once, below. The limit of n - 1
    // leaves at least one variable for manova::tests.
    const QSignalBlocker block(constraintsSpin);
    constraintsSpin->setMaximum(model.n - 1);
  }
  computed = true;
  compute_p();
}

void TmanovaForm::compute_p()
{
  if (!computed) return;
  results = manova::tests(model, constraintsSpin->value());
  for (const QString& w : results.warnings) dialogs().error(w);
  HTMLText->setReport(manova::report(results));
  // The grid reads the stored results, so it must be refilled after they are replaced.
  fillstringgrid();
}

void TmanovaForm::fillstringgrid()
{
  if (!computed) return;
  manova::fillgrid(pairGrid->grid(), model, results, pairCombo->currentIndex());
}
