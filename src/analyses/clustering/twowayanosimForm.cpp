#include "analyses/clustering/twowayanosimForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <memory>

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
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString text = refusal(*fresh);
  if (!text.isEmpty()) {
    dialogs().error(text);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  show();
  compute();
}

void TwowayAnosimWindow::compute()
{
  if (!arr || computing()) return;
  int P = 0;
  if (!permutations(P)) return;
  {
    RunGuard guard(this);
    if (!guard) return;
    anosim::MeasureContext mc = measurecontext();
    if (!prepare(mc)) return;
  }
  long long total = 0;
  auto run = tests(P, total);
  QString text = QStringLiteral("<b>") + heading() + QStringLiteral("</b><br><br><b>Permutation <i>N</i>:</b>") + ind() +
                 QString::number(P) + QStringLiteral("<br><br>");
  const QString nameA = markuptext(arr->group1name), nameB = markuptext(arr->group2name);
  QPointer<TwowayAnosimWindow> self(this);
  runtask([self, run, total, text, nameA, nameB](TaskContext& context) -> TaskRunner::Publisher {
    permtest::Runner runner(&context, total);
    auto values = std::make_shared<std::array<double, 4>>();
    const bool whole = run(runner, values->data());
    return [self, values, whole, text, nameA, nameB] {
      if (!self || !whole) return;
      const auto& v = *values;
      auto factor = [&](const QString& name, double R, double p) {
        return QStringLiteral("<b>Factor ") + name + QStringLiteral("</b><br>") + QStringLiteral("<b><i>R</i>:</b>") + ind() +
               g5(R) + QStringLiteral("<br><b><i>p</i> (same):</b>") + ind() + g5(p) + QStringLiteral("<br><br>");
      };
      self->HTMLText1->setReport(text + factor(nameA, v[0], v[1]) + factor(nameB, v[2], v[3]));
    };
  });
}

namespace {
QString commonrefusal(const Tmyarray& sel, int minlevels)
{
  if (sel.numrows < 2) return QStringLiteral("At least two rows required");
  if (sel.numgroups != 2) return QStringLiteral("Two group columns required");
  if (sel.numgroups1 < minlevels || sel.numgroups2 < minlevels)
    return QStringLiteral("At least %1 levels required for each factor").arg(minlevels);
  for (int i = 1; i <= sel.numrows; ++i)
    if (sel.group1nums[i] == MISSING_GROUP || sel.group2nums[i] == MISSING_GROUP)
      return QStringLiteral("Group column can not contain unknown values");
  return QString();
}
} // namespace

TtwowayanosimForm::TtwowayanosimForm(QWidget* owner) : TwowayAnosimWindow(owner, QStringLiteral("Two-way ANOSIM")) {}

QString TtwowayanosimForm::refusal(const Tmyarray& sel) { return commonrefusal(sel, 2); }

bool TtwowayanosimForm::prepare(anosim::MeasureContext& mc)
{
  QString message;
  const anosim::Prepared r = anosim::preparetwoway(*arr, mc, A, B, message);
  if (r == anosim::Prepared::Refused) dialogs().error(message);
  return r == anosim::Prepared::Ok;
}

std::function<bool(permtest::Runner&, double*)> TtwowayanosimForm::tests(int P, long long& total)
{
  total = static_cast<long long>(P) * static_cast<long long>(A.levels.size() + B.levels.size());
  auto a = std::make_shared<anosim::FactorTest>(A);
  auto b = std::make_shared<anosim::FactorTest>(B);
  return [a, b, P](permtest::Runner& runner, double* out) {
    if (!anosim::twowaytest(*a, P, runner) || !anosim::twowaytest(*b, P, runner)) return false;
    out[0] = a->R;
    out[1] = a->p;
    out[2] = b->R;
    out[3] = b->p;
    return true;
  };
}

TtwowayanosimNorepForm::TtwowayanosimNorepForm(QWidget* owner)
    : TwowayAnosimWindow(owner, QStringLiteral("Two-way ANOSIM without replication"))
{
}

QString TtwowayanosimNorepForm::refusal(const Tmyarray& sel)
{
  QString r = commonrefusal(sel, 3);
  if (r.isEmpty()) r = anosim::norepdesign(sel, cellrow);
  return r;
}

bool TtwowayanosimNorepForm::prepare(anosim::MeasureContext& mc)
{
  if (!anosim::norepdesign(*arr, cellrow).isEmpty()) return false;
  return anosim::preparenorep(*arr, cellrow, true, mc, A) && anosim::preparenorep(*arr, cellrow, false, mc, B);
}

std::function<bool(permtest::Runner&, double*)> TtwowayanosimNorepForm::tests(int P, long long& total)
{
  total = 2LL * P;
  auto a = std::make_shared<anosim::NoRepFactor>(A);
  auto b = std::make_shared<anosim::NoRepFactor>(B);
  return [a, b, P](permtest::Runner& runner, double* out) {
    if (!anosim::noreptest(*a, P, runner) || !anosim::noreptest(*b, P, runner)) return false;
    out[0] = a->R;
    out[1] = a->p;
    out[2] = b->R;
    out[3] = b->p;
    return true;
  };
}
