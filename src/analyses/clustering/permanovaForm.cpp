/*
 * Tests from a sheet selection whether groups of rows differ, in a one-way and a two-way window,
 * and reports the outcome. In both, execute reads and checks a selection and passes it to compute,
 * which reads the options, copies the rows and starts a background task. The task measures the
 * distances, runs the permutations and hands back a closure that stores the result in shown and
 * writes the report. A run that is refused or cancelled hands back no such closure, so the earlier
 * result stays in shown.
 */
#include "analyses/clustering/permanovaForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <utility>

#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

TpermanovaForm::TpermanovaForm(QWidget* owner) : DistanceTestForm(owner)
{
  setWindowTitle(QStringLiteral("One-way PERMANOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  addtestoptions(outer);

  TabControl1 = addtabs(outer, "TabControl1");
  HTMLText1 = named(new ReportView(TabControl1), "HTMLText1");
  HTMLText1->setReport(QStringLiteral("Computing ..."));
  TabControl1->addTab(HTMLText1, QStringLiteral("Summary"));
  addpairwisepage(TabControl1, QStringLiteral("F values"));

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  // Another choice in the box redraws the table from the stored result; nothing is permuted again.
  connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, [this] { fillstringgrid(); });
  resize(560, 440);
}

void TpermanovaForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  auto refuse = [](const char* text) { dialogs().error(QString::fromLatin1(text)); };
  keepgroupedrows(*fresh, 1);
  if (fresh->numrows < 2) return refuse("At least two rows required");
  if (fresh->numgroups1 < 2) return refuse("At least two groups required");
  show();
  // The holder is emptied as the array passes to compute, so that the two never hold the same
  // array.
  compute(std::exchange(fresh.arr, nullptr));
}

// Given an array, it tests that new selection; given null, it repeats the test on the one held in
// arr. A new array waits in the local holder until the permutation count and the measure are
// accepted, so a refusal before then leaves the earlier selection in place.
void TpermanovaForm::compute(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return;
  int P = 0;
  if (!permutations(P)) return;
  permtest::MeasureContext measure;
  MixedMeasures measures;
  if (!taskcontext(*sel, measure, measures)) {
    dialogs().error(QStringLiteral("Error in distance computation"));
    return;
  }
  // The distances of thousands of rows take long too: they are made in the task.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  // The names travel with the run, so that the table is labelled with the groups that were tested,
  // whatever arr holds by the time the closure runs.
  const QStringList groupnames = sel->group1names.mid(0, sel->numgroups1);
  const QString index = indexline(QStringLiteral("Similarity index"), MeasureList::A, measure.position);
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  // The pointer turns null when the window is deleted. The closure checks it before touching a
  // widget, and the task body works on its captured copies without using the window.
  QPointer<TpermanovaForm> self(this);
  runtask([self, copy, measure, measures, P, groupnames, index](TaskContext& context) -> TaskRunner::Publisher {
    // Captures are const inside this lambda, so the task makes its own modifiable copy of the
    // measures for intask.
    MixedMeasures mx = measures;
    permtest::MeasureContext mc = intask(measure, mx, context);
    auto prepared = std::make_shared<permanova::OneWayData>();
    const QString why = permtest::measuredorwhy([&] { return permanova::prepareoneway(*copy, mc, *prepared); },
                                                QStringLiteral("Error in distance computation"));
    // Cancellation is looked at before the message, so that a run the user stopped does not end
    // with an error about distances it left incomplete.
    if (context.cancelled()) return {};
    if (!why.isEmpty()) return context.refuse(why);
    // ssw is the denominator of F. When the rows within each group coincide it vanishes, and the
    // sheet's grouping has no finite F to compare the permuted ones with.
    if (permanova::iszero(prepared->ssw, prepared->sst))
      return context.refuse(QStringLiteral("Zero within-group sum of squares"));
    auto result = std::make_shared<permanova::OneWayResult>();
    permtest::Runner runner(&context, permanova::onewaypermutations(*prepared, P));
    runner.after(distanceshare);
    // The overall report goes up with the pairwise table, never beside an earlier one.
    if (!permanova::oneway(*prepared, P, runner, *result)) return {};
    return [self, result, groupnames, index] {
      if (!self) return;
      // fillstringgrid reads shown, names and computed, so all three are set before it is called.
      self->shown = *result;
      self->names = groupnames;
      self->computed = true;
      self->fillstringgrid();
      self->HTMLText1->setReport(permanova::onewayreport(self->shown, index));
    };
  });
}

void TpermanovaForm::fillstringgrid()
{
  // The box can change before a first test has finished, when shown still holds empty matrices.
  if (!computed) return;
  fillpairwise(names, shown.pvals, shown.bonfvals, shown.fvals, shown.seqbonf, permanova::notcomputed);
}

TtwowaypermanovaForm::TtwowaypermanovaForm(QWidget* owner) : DistanceTestForm(owner)
{
  setWindowTitle(QStringLiteral("Two-way PERMANOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  addtestoptions(outer);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  HTMLText1->setReport(QStringLiteral("Computing ..."));
  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(560, 360);
}

void TtwowaypermanovaForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  auto refuse = [](const QString& text) { dialogs().error(text); };
  keepgroupedrows(*fresh, 2);
  const Tmyarray& s = *fresh;
  if (s.numrows < 2) return refuse(QStringLiteral("At least two rows required"));
  if (s.numgroups != 2) return refuse(QStringLiteral("Two group columns required"));
  if (s.numgroups1 < 2 || s.numgroups2 < 2) return refuse(QStringLiteral("At least two levels required for each factor"));
  // Three by four levels make 12 cells: 12 rows leave no degrees of freedom for the residual,
  // while 24 rows pass. The product is taken as long long so that many levels cannot overflow an
  // int.
  if (static_cast<long long>(s.numgroups1) * s.numgroups2 >= s.numrows)
    return refuse(QStringLiteral("No replication, not supported"));
  // With more rows than cells already established, equal counts mean at least two rows in every
  // cell.
  const QString unbalanced = permanova::twowaybalance(s);
  if (!unbalanced.isEmpty()) return refuse(unbalanced);
  show();
  compute(std::exchange(fresh.arr, nullptr));
}

// Takes a new array or null in the same way as the one-way window, and likewise replaces the held
// selection only after the options and the measure are accepted.
void TtwowaypermanovaForm::compute(TmyarrayP read)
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
  // The distances of thousands of rows take long too: they are made in the task.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  const QString nameA = markuptext(sel->group1name), nameB = markuptext(sel->group2name);
  const QString index = indexline(QStringLiteral("Similarity index"), MeasureList::A, measure.position, 100);
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TtwowaypermanovaForm> self(this);
  runtask([self, copy, measure, measures, P, nameA, nameB, index](TaskContext& context) -> TaskRunner::Publisher {
    MixedMeasures mx = measures;
    permtest::MeasureContext mc = intask(measure, mx, context);
    permanova::TwoWayData prepared;
    const bool measured = permanova::preparetwoway(*copy, mc, prepared);
    // A measure that failed has said so itself.
    if (context.cancelled() || !measured) return {};
    auto result = std::make_shared<permanova::TwoWayResult>();
    // The total is P alone, since there are no pairwise tests to add to it.
    permtest::Runner runner(&context, P);
    runner.after(distanceshare);
    if (!permanova::twoway(prepared, P, runner, *result)) return {};
    return [self, result, nameA, nameB, index] {
      if (!self) return;
      self->shown = *result;
      const permanova::TwoWayResult& r = self->shown;
      const QString nc = notcomputablestring();
      // Puts a value at a fixed horizontal position. The heading line uses the same positions as
      // the rows, so a column moved in one must be moved in the other.
      auto cell = [](int x, const QString& v) { return QStringLiteral("<ind x=\"%1\">").arg(x) + v; };
      // The two flags cut the line short: factors and interaction show everything, the residual
      // ends after its mean square and the total after its degrees of freedom.
      auto row = [&](const QString& label, const permanova::Source& s, bool ms, bool test) {
        QString t = QStringLiteral("<b>") + label + QStringLiteral("</b>") + cell(100, general(s.SS, 5)) +
                    cell(180, QString::number(s.df));
        if (ms) t += cell(220, general(s.MS, 5));
        if (test) {
          // Without a residual there is nothing to divide by, so a text stands here instead of a
          // number that could be taken for a result.
          t += cell(300, r.computable ? general(s.F, 5) : nc);
          t += cell(380, r.computable ? general(s.p, 5) : nc);
        }
        return t + QStringLiteral("<br>");
      };
      QString text = QStringLiteral("<b>Two-way PERMANOVA</b><br><br>") + index + QStringLiteral("<b>Permutation <i>N</i>:</b>") +
                     cell(100, QString::number(r.P)) + QStringLiteral("<br><br>");
      text += QStringLiteral("<b>Source</b>") + cell(100, QStringLiteral("<b>Sum of sqrs</b>")) + cell(180, QStringLiteral("<b>df</b>")) +
              cell(220, QStringLiteral("<b>Mean square</b>")) + cell(300, QStringLiteral("<b><i>F</i></b>")) +
              cell(380, QStringLiteral("<b><i>p</i></b>")) + QStringLiteral("<br>");
      text += row(nameA, r.A, true, true);
      text += row(nameB, r.B, true, true);
      text += row(QStringLiteral("Interaction"), r.AB, true, true);
      text += row(QStringLiteral("Residual"), r.R, true, false);
      text += row(QStringLiteral("Total"), r.T, false, false);
      if (!r.computable)
        text += QStringLiteral("<br>Zero residual sum of squares (the rows of every cell alike): F and p cannot be computed<br>");
      self->HTMLText1->setReport(text);
    };
  });
}

