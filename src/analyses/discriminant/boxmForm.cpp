#include "analyses/discriminant/boxmForm.h"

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
#include "workbench/readers.h"
#include "workbench/selection.h"

TboxmForm::TboxmForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Box's M test for equal var-covar"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText = addmainreport(outer, "HTMLText");
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(row, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  resize(420, 260);
}

void TboxmForm::execute()
{
  if (computing() || !mainForm) return;
  const SheetSelection selection = mainForm->selection();
  // A million rows take a second to read: the task then reads the selection from a copy of the
  // sheet, which shares the cells, and refuses it there.
  const bool later = readintask(selection);
  const std::shared_ptr<const DataSheet> sheet = later ? mainForm->sheetcopy() : nullptr;
  const auto read = std::make_shared<SelectedArray>();
  auto data = std::make_shared<multitests::BoxData>();
  if (!later) {
    if (!mainForm->getarray(read->arr, false)) return;
    const QString error = multitests::boxrefusal(**read, *data);
    if (!error.isEmpty()) {
      dialogs().error(error);
      return;
    }
    // The Monte Carlo of thousands of rows takes seconds: the whole test runs in a task, and the
    // report shown stays until the new one, Monte Carlo included, is complete.
    holdarray(std::exchange(read->arr, nullptr));
  }
  const bool opening = !isVisible();
  show();
  QPointer<TboxmForm> self(this);
  const bool started = runtask([self, data, sheet, selection, read](TaskContext& ctx) -> TaskRunner::Publisher {
    if (sheet) {
      if (!read->read(*sheet, selection)) return {};
      const QString error = multitests::boxrefusal(**read, *data);
      if (!error.isEmpty()) return ctx.refuse(error);
    }
    auto result = std::make_shared<multitests::BoxResult>();
    QString refused;
    if (!multitests::boxtest(*data, *result, refused)) return ctx.refuse(refused);
    const int nrep = 1999;
    multitests::boxmontecarlo(*data, nrep, *result, [&ctx](int rep) { return ctx.step(rep, nrep); });
    if (ctx.cancelled()) return {};
    return [self, result, read] {
      if (!self) return;
      if (read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      self->computed = true;
      if (!result->mcerror.isEmpty()) dialogs().error(result->mcerror);
      self->HTMLText->setReport(multitests::boxreport(*result));
    };
  });
  if (!started) {
    if (opening) hide();
  } else if (opening && later) {
    hidewhenrefused([this] { return computed; });
  }
}
