/*
 * Takes a selection with two group columns through checking, a background permutation test and an
 * HTML report. execute reads and checks a new selection; compute then gathers the settings on the
 * window's side and starts the task. The two designs plug their own refusal, heading and static
 * run function into the shared window class. run works from its arguments and fills four numbers,
 * R and p of the first factor and then of the second, which the publisher formats in the window.
 */
#include "analyses/clustering/twowayanosimForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <memory>
#include <utility>

#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
QString g5(double x) { return QString::fromStdString(formatresult(x, 5)); }
QString ind() { return QStringLiteral("<ind x=\"150\">"); }
} // namespace

TwowayAnosimWindow::TwowayAnosimWindow(QWidget* owner, const QString& title) : DistanceTestForm(owner)
{
  setWindowTitle(title);
  auto* outer = new QVBoxLayout(Layout1);
  addtestoptions(outer);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  HTMLText1->setReport(QStringLiteral("Computing ..."));
  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(480, 360);
}

void TwowayAnosimWindow::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  // This has to precede refusal, which judges the rows and levels that are left.
  keepgroupedrows(*fresh, 2);
  const QString text = refusal(*fresh);
  if (!text.isEmpty()) {
    dialogs().error(text);
    return;
  }
  show();
  // The exchange empties fresh as it hands the array over, so the array has one holder at a time.
  compute(std::exchange(fresh.arr, nullptr));
}

// A null read means a rerun on the array already held. The early returns come before holdarray, so
// settings that do not pass leave the held selection as it was.
void TwowayAnosimWindow::compute(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return;
  int P = 0;
  if (!permutations(P)) return;
  permtest::MeasureContext measure;
  MixedMeasures measures;
  if (!taskcontext(*sel, measure, measures)) return;
  QString text = QStringLiteral("<b>") + heading() + QStringLiteral("</b><br><br>") +
                 indexline(QStringLiteral("Similarity index"), MeasureList::A, measure.position, 150) +
                 QStringLiteral("<b>Permutation <i>N</i>:</b>") + ind() + QString::number(P) + QStringLiteral("<br><br>");
  const QString nameA = markuptext(sel->group1name), nameB = markuptext(sel->group2name);
  // The distances of the levels are made in the task too.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  // Fetched here because computation is virtual and needs the window, while a plain function
  // pointer can travel into the task.
  const Computation run = computation();
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  // QPointer turns null when the window is destroyed, so the publisher can drop the result of a
  // task that outlived it.
  QPointer<TwowayAnosimWindow> self(this);
  runtask([self, run, copy, measure, measures, P, text, nameA, nameB](TaskContext& context) -> TaskRunner::Publisher {
    MixedMeasures mx = measures;
    permtest::MeasureContext mc = intask(measure, mx, context);
    std::array<double, 4> v{};
    QString refused;
    const bool whole = run(*copy, mc, P, context, v.data(), refused);
    // Tested before the outcome, since run also returns false when stopped, and a stop should give
    // no message.
    if (context.cancelled()) return {};
    // A measure that failed has said so itself.
    if (!whole) return refused.isEmpty() ? TaskRunner::Publisher() : context.refuse(refused);
    return [self, v, text, nameA, nameB] {
      if (!self) return;
      auto factor = [&](const QString& name, double R, double p) {
        return QStringLiteral("<b>Factor ") + name + QStringLiteral("</b><br>") + QStringLiteral("<b><i>R</i>:</b>") + ind() +
               g5(R) + QStringLiteral("<br><b><i>p</i> (same):</b>") + ind() + g5(p) + QStringLiteral("<br><br>");
      };
      self->HTMLText1->setReport(text + factor(nameA, v[0], v[1]) + factor(nameB, v[2], v[3]));
    };
  });
}

namespace {
// The first failed check supplies the text, so levels are counted only once there are two group
// columns. minlevels is 2 with replication and 3 without.
QString commonrefusal(const Tmyarray& sel, int minlevels)
{
  if (sel.numrows < 2) return QStringLiteral("At least two rows required");
  if (sel.numgroups != 2) return QStringLiteral("Two group columns required");
  if (sel.numgroups1 < minlevels || sel.numgroups2 < minlevels)
    return QStringLiteral("At least %1 levels required for each factor").arg(minlevels);
  return QString();
}
} // namespace

TtwowayanosimForm::TtwowayanosimForm(QWidget* owner) : TwowayAnosimWindow(owner, QStringLiteral("Two-way ANOSIM")) {}

QString TtwowayanosimForm::refusal(const Tmyarray& sel) { return commonrefusal(sel, 2); }

bool TtwowayanosimForm::run(const Tmyarray& sel, anosim::MeasureContext& mc, int P, TaskContext& context, double* out,
                            QString& message)
{
  anosim::FactorTest a, b;
  if (anosim::preparetwoway(sel, mc, a, b, message) != anosim::Prepared::Ok) return false;
  // The total for the progress is P for each entry of both level lists: P = 9999 with 3 and 4
  // entries makes 69993. The casts come before the product so that it cannot overflow an int.
  permtest::Runner runner(&context, static_cast<long long>(P) * static_cast<long long>(a.levels.size() + b.levels.size()));
  runner.after(distanceshare);
  // The first false ends the line, so b is not permuted after a stop in a, and out is written only
  // when both tests are complete.
  if (!anosim::twowaytest(a, P, runner) || !anosim::twowaytest(b, P, runner)) return false;
  out[0] = a.R;
  out[1] = a.p;
  out[2] = b.R;
  out[3] = b.p;
  return true;
}

TtwowayanosimNorepForm::TtwowayanosimNorepForm(QWidget* owner)
    : TwowayAnosimWindow(owner, QStringLiteral("Two-way ANOSIM without replication"))
{
}

QString TtwowayanosimNorepForm::refusal(const Tmyarray& sel)
{
  QString r = commonrefusal(sel, 3);
  std::vector<std::vector<int>> cells;
  // The general checks go first and their text wins; the cells built here serve just for the
  // message.
  if (r.isEmpty()) r = anosim::norepdesign(sel, cells);
  return r;
}

bool TtwowayanosimNorepForm::run(const Tmyarray& sel, anosim::MeasureContext& mc, int P, TaskContext& context,
                                 double* out, QString& message)
{
  // The cells are built again from the task's own copy, since a static function cannot take them
  // from the window.
  std::vector<std::vector<int>> cells;
  message = anosim::norepdesign(sel, cells);
  if (!message.isEmpty()) return false;
  anosim::NoRepFactor a, b;
  if (!anosim::preparenorep(sel, cells, true, mc, a) || !anosim::preparenorep(sel, cells, false, mc, b)) return false;
  permtest::Runner runner(&context, 2LL * P);
  runner.after(distanceshare);
  if (!anosim::noreptest(a, P, runner) || !anosim::noreptest(b, P, runner)) return false;
  out[0] = a.R;
  out[1] = a.p;
  out[2] = b.R;
  out[3] = b.p;
  return true;
}
