/*
 * Reads a selection as two or three blocks of rows and reports the correlation of their distance
 * matrices with a permutation p. execute checks and stores the blocks and sets which measures can
 * be chosen; compute later works from those stored blocks. compute settles the measures and any
 * refusal on the window's side, then hands a task its own copies. The task builds and standardises
 * each matrix in turn, runs the permutation test, and returns a closure that stores the result and
 * writes the report. A stopped or refused run returns no such closure, so the earlier report
 * stays.
 */
#include "analyses/clustering/mantelForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <array>
#include <cmath>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

TmantelForm::TmantelForm(QWidget* owner) : DistanceTestForm(owner)
{
  setWindowTitle(QStringLiteral("Mantel test"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  addcountoptions(top, QStringLiteral("Compute"));
  auto* options = new QGridLayout;
  outer->addLayout(options);
  // Adds one caption and combo row; label, when given, receives the caption widget so that it can
  // be greyed together with its combo.
  auto combo = [&](int row, const QString& caption, const char* name, MeasureList list, QLabel** label) {
    auto* l = new QLabel(caption, Layout1);
    options->addWidget(l, row, 0);
    if (label) *label = l;
    auto* c = named(new QComboBox(Layout1), name);
    c->addItems(measureCaptions(list));
    options->addWidget(c, row, 1);
    return c;
  };
  corrCombo1 = combo(0, QStringLiteral("Similarity index 1"), "corrCombo1", MeasureList::B, nullptr);
  corrCombo2 = combo(1, QStringLiteral("Similarity index 2"), "corrCombo2", MeasureList::B, nullptr);
  corrCombo3 = combo(2, QStringLiteral("Similarity index 3"), "corrCombo3", MeasureList::C, &Label2);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setEnabled(false);
  corrCombo3->setEnabled(false);
  // The measures take effect with the next run: after a stopped run they name the results shown.
  resultsettings({corrCombo1, corrCombo2, corrCombo3});
  options->setColumnStretch(2, 1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(480, 380);
}

void TmantelForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  mantel::Blocks read;
  const QString refusal = mantel::readblocks(*fresh, read);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    // Still owned here, since holdarray has not been reached; the selection and blocks held before
    // stay in use.
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  blocks = std::move(read);
  // The third measure belongs to a partial test alone.
  Label2->setEnabled(blocks.count == 3);
  corrCombo3->setEnabled(blocks.count == 3);
  show();
}

// Turns the blocks held into a report. Everything that reads a widget or may put a question
// happens before runtask; the task works on values fixed at that point.
void TmantelForm::compute(TmyarrayP)
{
  // The selection is read by execute and held at once: the test runs on "Compute" alone.
  if (!arr || computing()) return;
  int P = 0;
  if (!permutations(P)) return;
  // The measures are readied here ("Mixed" asks for each matrix); the matrices, which take long
  // for thousands of objects, are made in the task.
  QComboBox* combos[] = {corrCombo1, corrCombo2, corrCombo3};
  // One matrix's choice, copied out of its combo so that the task never reads a widget.
  struct Matrix {
    MeasureList list = MeasureList::B;
    int position = 0;
    MixedMeasures mixed;
  };
  std::array<Matrix, 3> matrices;
  for (int k = 0; k < blocks.count; ++k) {
    const auto b = static_cast<std::size_t>(k);
    Matrix& x = matrices[b];
    // Must match the list the constructor filled that combo from, because position is an index
    // into it.
    x.list = k == 2 ? MeasureList::C : MeasureList::B;
    // currentIndex is -1 when nothing is selected; that counts as the first measure.
    x.position = std::max(combos[k]->currentIndex(), 0);
    // One message that names the matrix and why it cannot be had.
    const QString refusal = measureRefusal(x.list, x.position, blocks.M, blocks.N[b]);
    if (!refusal.isEmpty()) {
      dialogs().error(QStringLiteral("Error computing matrix %1: ").arg(k + 1) + refusal);
      return;
    }
    if (!preparemeasure(x.list, x.position, blocks.M, blocks.N[b], blocks.datatypes[b], this, x.mixed)) return;
  }
  // A copy shared with the task, so its rows do not depend on the form still existing.
  auto read = std::make_shared<const mantel::Blocks>(blocks);
  // The report names the measures of its matrices.
  QString indices;
  for (int k = 0; k < blocks.count; ++k)
    indices += indexline(QStringLiteral("Similarity index %1").arg(k + 1), matrices[static_cast<std::size_t>(k)].list,
                         matrices[static_cast<std::size_t>(k)].position);
  QPointer<TmantelForm> self(this);
  runtask([self, read, matrices, P, indices](TaskContext& context) -> TaskRunner::Publisher {
    const mantel::Blocks& blocks = *read;
    auto s = std::make_shared<mantel::Standardised>();
    s->M = blocks.M;
    s->partial = blocks.count == 3;
    // Pointers into s, filled in block order. With two blocks z3 stays empty, and the test reads
    // it only when partial is set.
    TarrayDD* out[] = {&s->z1, &s->z2, &s->z3};
    for (int k = 0; k < blocks.count; ++k) {
      const auto b = static_cast<std::size_t>(k);
      // Each matrix gets an equal slice of distanceshare: with three blocks the second runs from
      // one third to two thirds of it.
      const double from = distanceshare * k / blocks.count, to = distanceshare * (k + 1) / blocks.count;
      MixedMeasures mx = matrices[b].mixed;
      // One message: which matrix, and the measure's own reason where it gave one.
      const QString which = QStringLiteral("Error computing matrix %1").arg(k + 1);
      const QString why = permtest::measuredorwhy(
          [&] {
            int errflag = 0;
            computeMeasure(matrices[b].list, MeasureFamily::Distance, matrices[b].position, blocks.data[b], *out[k],
                           blocks.M, blocks.N[b], blocks.datatypes[b], errflag, nullptr, mx, true,
                           [&context, from, to](double f) { return context.step(from + (to - from) * f, 1.0); });
            return errflag == 0;
          },
          which);
      // Asked before any failure is reported, so that a measure cut short by a stop is not shown
      // as an error.
      if (context.cancelled()) return {};
      QString failure;
      // A reason equal to which means the measure gave none of its own; joining them would print
      // "Error computing matrix 2: Error computing matrix 2".
      if (!why.isEmpty()) failure = why == which ? which : which + QStringLiteral(": ") + why;
      else if (!mantel::standardize(*out[k], blocks.M, [&context, to](double) { return context.step(to, 1.0); }))
        failure = QStringLiteral("Matrix %1 has no spread, the correlation can not be computed").arg(k + 1);
      // standardize answers false both for a stop and for no spread; without this check a stopped
      // run would be refused as having no spread.
      if (context.cancelled()) return {};
      if (!failure.isEmpty()) return context.refuse(failure);
    }
    permtest::Runner runner(&context, P);
    runner.after(distanceshare);
    auto result = std::make_shared<mantel::Result>();
    if (!mantel::test(*s, P, runner, *result)) return {};
    return [self, result, indices] {
      // The window may have been closed while the task ran.
      if (!self) return;
      self->shown = *result;
      const mantel::Result& r = self->shown;
      auto value = [](double x) { return resulttext(x, 4); };
      auto line = [](const char* label, const QString& v) {
        return QString::fromLatin1(label) + QStringLiteral("<ind x=\"200\">") + v + QStringLiteral("<br>");
      };
      QString text = QStringLiteral("<b>Mantel test</b><br><br>") + indices + line("<b>Permutation <i>N</i>:</b>", QString::number(r.P));
      text += line(r.partial ? "<b>Partial correlation <i>R</i>:</b>" : "<b>Correlation <i>R</i>:</b>", value(r.R));
      text += line("<b><i>p</i> (uncorr; onetailed):</b>", value(r.p));
      self->HTMLText1->setReport(text);
    };
  });
}
