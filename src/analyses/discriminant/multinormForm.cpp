#include "analyses/discriminant/multinormForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <utility>

#include "analyses/discriminant/multitests.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/selectionreaders.h"
#include "workbench/dialogs.h"

TmultinormForm::TmultinormForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate normality tests"));
  auto* outer = new QVBoxLayout(Layout1);
  groupCheck = named(new QCheckBox(QStringLiteral("Within-groups"), Layout1), "groupCheck");
  outer->addWidget(groupCheck);
  HTMLText = addmainreport(outer, "HTMLText");
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  connect(groupCheck, &QCheckBox::toggled, this, [this] {
    if (computed) compute();
  });
  resize(460, 280);
}

void TmultinormForm::execute()
{
  if (computing() || !mainForm) return;
  // A selection of many rows takes long to read: the task reads it from a copy of the sheet, which
  // shares the cells, and tests that record itself.
  start(nullptr, mainForm->sheetcopy(), mainForm->selection());
}

void TmultinormForm::compute()
{
  if (!arr || computing()) return;
  start(std::make_shared<Tmyarray>(*arr), nullptr, {});
}

void TmultinormForm::start(std::shared_ptr<Tmyarray> held, std::shared_ptr<const DataSheet> sheet,
                           const SheetSelection& selection)
{
  // Mardia's sums run over all pairs of rows, minutes for tens of thousands: the tests run in a
  // task on a copy, and the report shown stays until the new one is complete. The group option
  // follows the selection tested (a selection of one group is tested as a whole).
  const bool wanted = groupCheck->isChecked();
  const auto read = std::make_shared<SelectedArray>();
  QPointer<TmultinormForm> self(this);
  const bool opening = !isVisible();
  const bool started = runtask([self, held, sheet, selection, read, wanted](TaskContext& context) -> TaskRunner::Publisher {
    Tmyarray* sel = held.get();
    if (!sel) {
      if (!read->read(*sheet, selection)) return {};
      sel = read->arr;
    }
    const bool groups = sel->numgroups1 > 1;
    const bool within = groups && wanted;
    // Tested within groups, a row of no group belongs to none of them.
    if (within) keepgroupedrows(*sel, 1);
    const QString refused = multitests::normrefusal(*sel);
    if (!refused.isEmpty()) return context.refuse(refused);
    auto r = std::make_shared<multitests::NormResult>();
    QString error;
    // The copy of a held record is the task's own: the test takes its numbers. A record read here
    // is held by the window, numbers and all, for the next run.
    const bool ok = held ? multitests::normtest(*sel, std::move(sel->arr), within, *r, error, context.keepgoing())
                         : multitests::normtest(*sel, within, *r, error, context.keepgoing());
    if (context.cancelled()) return {};
    if (!ok) return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
    return [self, r, read, within, groups] {
      if (!self) return;
      if (read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      {
        const QSignalBlocker block(self->groupCheck);
        self->groupCheck->setChecked(within);
        self->groupCheck->setEnabled(groups);
      }
      self->computed = true;
      for (const QString& w : r->warnings) dialogs().error(w);
      self->HTMLText->setReport(multitests::normreport(*r));
    };
  });
  if (!started) return;
  show();
  // A window opened by a selection whose tests failed is not shown.
  if (opening) hidewhenrefused([this] { return computed; });
}
