/*
 * Tests one column of the sheet for randomness and shows the result as a report. execute takes the
 * column directly, or gives start a reader when it is long, and a change of radio button repeats
 * the test through compute. Both end in start, whose publisher stores the tested values in vec
 * along with the report, so the next change of preprocessing works on the column last reported.
 */
#include "analyses/timeseries/runsForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>

#include "analyses/timeseries/runs.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selection.h"
#include "workbench/taskrunner.h"

TrunsForm::TrunsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Runs test"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* box = named(new QGroupBox(QStringLiteral("Preprocessing"), Layout1), "GroupBox1");
  auto* radios = new QVBoxLayout(box);
  noneRadio = named(new QRadioButton(QStringLiteral("None (binary data)"), box), "noneRadio");
  meanRadio = named(new QRadioButton(QStringLiteral("Runs about the mean"), box), "meanRadio");
  diffRadio = named(new QRadioButton(QStringLiteral("Runs up and down (on differences)"), box), "diffRadio");
  noneRadio->setChecked(true);
  for (QRadioButton* r : {noneRadio, meanRadio, diffRadio}) {
    radios->addWidget(r);
    // A switch emits toggled for the button going off as well as for the one going on; testing on
    // gives one computation per change.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  }
  outer->addWidget(box);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/runstest.htm"));
  resize(445, 284);
}

void TrunsForm::execute()
{
  if (computing() || !mainForm) return;
  const SheetSelection selection = mainForm->selection();
  if (!readintask(selection)) {
    std::vector<double> x;
    if (!readonecolumn(x)) return;
    if (x.size() < 10) {
      dialogs().error(QStringLiteral("At least 10 values required"));
      return;
    }
    if (start(std::make_shared<const std::vector<double>>(std::move(x)))) show();
    return;
  }
  // A long column is read in the task, from a copy of the sheet; a refused selection shows its
  // message and leaves the window as it was (one opened by it goes again).
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const bool opening = !isVisible();
  // The reader owns copies of the sheet pointer and the selection, so it needs nothing from the
  // window while it runs.
  const Reader read = [sheet, selection](TaskContext& context, std::vector<double>& x) {
    return readonecolumn(*sheet, selection, x) && context.step(0, 1);
  };
  if (!start(nullptr, read)) return;
  if (opening) hidewhenrefused([this] { return !vec.empty(); });
  show();
}

void TrunsForm::compute()
{
  if (!vec.empty()) start(std::make_shared<const std::vector<double>>(vec));
}

// values may be null only when there is a reader, hence !read is tested before values->size().
// With 9999 replicates, 200 values make 1,999,800 draws and are tested at once; 201 make 2,009,799
// and go to the task.
bool TrunsForm::start(std::shared_ptr<const std::vector<double>> values, Reader read)
{
  const runs::Preprocess pre = meanRadio->isChecked()   ? runs::Preprocess::Mean
                               : diffRadio->isChecked() ? runs::Preprocess::Differences
                                                        : runs::Preprocess::None;
  const QString tooshort = QStringLiteral("At least 10 values required");
  // The replicates draw a uniform a value each: a short series is tested at once.
  const bool atonce = !read && static_cast<double>(values->size()) * runs::replicates <= 2e6;
  // The window can be destroyed before the result is published; this pointer is then null and the
  // publisher does nothing.
  QPointer<TrunsForm> self(this);
  return atonceorintask(atonce, [self, values, read, pre, tooshort](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    std::shared_ptr<const std::vector<double>> x = values;
    if (read) {
      TaskContext* context = TaskContext::current();
      auto fresh = std::make_shared<std::vector<double>>();
      if (!context || !read(*context, *fresh) || context->cancelled()) return {};
      if (fresh->size() < 10) return context->refuse(tooshort);
      x = fresh;
    }
    const runs::Result r = runs::compute(*x, pre, runs::replicates, keepgoing);
    // A stopped computation leaves r unfinished, so keepgoing is asked once more; on false the
    // empty publisher keeps the earlier vec and report.
    if (keepgoing && !keepgoing(1.0)) return {};
    return [self, x, r] {
      if (!self) return;
      self->vec = *x;
      self->HTMLText1->setReport(runs::report(r));
    };
  });
}
