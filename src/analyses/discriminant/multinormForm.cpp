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
  // A window opened by a selection whose tests failed is not shown.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    if (!computed && !taskrunner()->shown() && !taskrunner()->stopped()) hide();
  });
  resize(460, 280);
}

void TmultinormForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm->getarray(fresh.arr, false)) return;
  const bool single = fresh->numgroups1 <= 1;
  const QString error = multitests::normrefusal(*fresh, !single && groupCheck->isChecked());
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  compute(std::exchange(fresh.arr, nullptr));
}

void TmultinormForm::compute(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return;
  // A selection of one group is tested as a whole.
  const bool groups = sel->numgroups1 > 1;
  const bool within = groups && groupCheck->isChecked();
  const QString refused = multitests::normrefusal(*sel, within);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    return;
  }
  // Mardia's sums run over all pairs of rows, minutes for tens of thousands: the tests run in a
  // task on a copy, and the report shown stays until the new one is complete.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TmultinormForm> self(this);
  runtask([self, copy, within, groups](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<multitests::NormResult>();
    QString error;
    const bool ok = multitests::normtest(*copy, within, *r, error, context.keepgoing());
    if (context.cancelled()) return {};
    if (!ok) return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
    return [self, r, within, groups] {
      if (!self) return;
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
  show();
}
