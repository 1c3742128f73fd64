/*
 * Reads two columns, pairs them by row and shows one report of the paired tests. execute() does
 * its checks in the foreground and frees the columns when it refuses them; only an accepted
 * selection is held and its pairs handed to a background task. The task shares ownership of the
 * pairs, which outlive the call, and returns a publisher that sets the report.
 */
#include "analyses/univariate/twosamplepairedForm.h"

#include <QBoxLayout>
#include <QPushButton>

#include "analyses/shared/twosample.h"
#include "analyses/shared/twosamplepaired.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TtwosamplepairedForm::TtwosamplepairedForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Two-sample paired tests"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  HTMLText1->setReport(QStringLiteral("Computing ..."));
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  resize(520, 420);
}

void TtwosamplepairedForm::execute()
{
  if (computing() || !mainForm) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return;
  // Group columns are ignored; text columns hold no values.
  std::vector<const Tcolumn*> cols;
  for (const Tcolumn* c : fresh->columnlist)
    if (c->datatype != QLatin1String("String")) cols.push_back(c);
  if (cols.size() != 2) {
    dialogs().error(QStringLiteral("Two columns must be selected"));
    freecolumns(fresh);
    return;
  }
  auto pairs = std::make_shared<twosamplepaired::Pairs>(twosamplepaired::pairbyrow(*cols[0], *cols[1]));
  if (pairs->N() < 2) {
    dialogs().error(QStringLiteral("More than one value pair must be given"));
    freecolumns(fresh);
    return;
  }
  // One non-zero difference is enough to go on: 0, 0, 0.5 passes, while 0, 0, 0 is refused, since
  // there the mean difference and its standard error are both zero and t would be 0 / 0.
  bool identical = true;
  for (int i = 1; i <= pairs->N(); ++i)
    if (pairs->d[i] != 0) identical = false;
  if (identical) {
    dialogs().error(QStringLiteral("The samples are identical"));
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  show();
  QPointer<TtwosamplepairedForm> self(this);
  runtask([self, pairs](TaskContext& context) -> TaskRunner::Publisher {
    const std::string report = twosample::guarded([&] { return twosamplepaired::report(*pairs, context.keepgoing()); });
    // Without a text there is nothing to publish, and HTMLText1 is not given a new report.
    if (report.empty()) return {};
    const QString text = QString::fromStdString(report);
    return [self, text] {
      if (self) self->HTMLText1->setReport(text);
    };
  });
}
