#include "analyses/clustering/mantelForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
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
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  blocks = std::move(read);
  if (blocks.count == 3) {
    Label2->setEnabled(true);
    corrCombo3->setEnabled(true);
  }
  show();
}

void TmantelForm::compute()
{
  if (!arr || computing()) return;
  auto s = std::make_shared<mantel::Standardised>();
  s->M = blocks.M;
  s->partial = blocks.count == 3;
  {
    RunGuard guard(this);
    if (!guard) return;
    QComboBox* combos[] = {corrCombo1, corrCombo2, corrCombo3};
    TarrayDD* out[] = {&s->z1, &s->z2, &s->z3};
    for (int k = 0; k < blocks.count; ++k) {
      const auto b = static_cast<std::size_t>(k);
      int errflag = 0;
      computeMeasure(k == 2 ? MeasureList::C : MeasureList::B, MeasureFamily::Distance,
                     std::max(combos[k]->currentIndex(), 0), blocks.data[b], *out[k], blocks.M, blocks.N[b],
                     blocks.datatypes[b], errflag, this, mixed);
      if (errflag != 0) {
        dialogs().error(QStringLiteral("Error computing matrix %1").arg(k + 1));
        return;
      }
      if (!mantel::standardize(*out[k], blocks.M)) {
        dialogs().error(QStringLiteral("Matrix %1 has no spread, the correlation can not be computed").arg(k + 1));
        return;
      }
    }
  }
  int P = 0;
  if (!permutations(P)) return;
  QPointer<TmantelForm> self(this);
  runtask([self, s, P](TaskContext& context) -> TaskRunner::Publisher {
    auto result = std::make_shared<mantel::Result>();
    permtest::Runner runner(&context, P);
    const bool whole = mantel::test(*s, P, runner, *result);
    return [self, result, whole] {
      if (!self || !whole) return;
      self->shown = *result;
      const mantel::Result& r = self->shown;
      auto value = [](double x) { return resulttext(x, 4); };
      auto line = [](const char* label, const QString& v) {
        return QString::fromLatin1(label) + QStringLiteral("<ind x=\"200\">") + v + QStringLiteral("<br>");
      };
      QString text = line("<b>Mantel test</b><br><br><b>Permutation <i>N</i>:</b>", QString::number(r.P));
      text += line(r.partial ? "<b>Partial correlation <i>R</i>:</b>" : "<b>Correlation <i>R</i>:</b>", value(r.R));
      text += line("<b><i>p</i> (uncorr; onetailed):</b>", value(r.p));
      self->HTMLText1->setReport(text);
    };
  });
}
