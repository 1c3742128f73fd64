#include "analyses/spatial/spatautocorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
// More classes than this only cost memory: each holds almost no pairs.
constexpr int maxbins = 100000;
} // namespace

TspatautocorrForm::TspatautocorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Spatial autocorrelation"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  Edit1 = named(new QLineEdit(QStringLiteral("10"), Layout1), "Edit1");
  Edit1->setMaximumWidth(80);
  side->addRow(QStringLiteral("Bins:"), Edit1);
  auto* group = named(new QGroupBox(QStringLiteral("Plot"), Layout1), "plotGroup");
  auto* radios = new QVBoxLayout(group);
  moranRadio = named(new QRadioButton(QStringLiteral("Moran's I"), group), "moranRadio");
  countsRadio = named(new QRadioButton(QStringLiteral("Distance counts"), group), "countsRadio");
  moranRadio->setChecked(true);
  radios->addWidget(moranRadio);
  radios->addWidget(countsRadio);
  side->addRow(group);
  critCheck = named(new QCheckBox(QStringLiteral("p<0.05 critical level"), Layout1), "critCheck");
  side->addRow(critCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);
  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  // Fires when the entry is finished, not at each keystroke, so a half-typed number starts no run.
  connect(Edit1, &QLineEdit::editingFinished, this, [this] {
    calcbins();
  });
  // A change of choice toggles both radio buttons, one off and one on; the test for on keeps it to
  // one redraw.
  connect(moranRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(countsRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(critCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (pts.n > 0) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TspatautocorrForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numcolumns != 3) {
    dialogs().error(QStringLiteral("Three columns must be selected"));
    freearray(fresh);
    return;
  }
  auto p = std::make_shared<spatautocorr::Points>();
  QString message;
  if (!spatautocorr::gather(fresh->arr, fresh->numrows, *p, message)) {
    dialogs().error(message);
    freearray(fresh);
    return;
  }
  int k = 0;
  if (!classes(k)) return freearray(fresh);
  // Every refusal after getarray frees the array itself; from here on it must not be freed in this
  // method.
  holdarray(fresh);
  show();
  start(p, k, true);
}

bool TspatautocorrForm::classes(int& k)
{
  // Values below 1 pass, and the computation counts them as one class: 0 or -3 gives a single bin.
  if (!strtoint(Edit1->text(), k)) return false;
  if (k > maxbins) {
    dialogs().error(QStringLiteral("Invalid number of bins"));
    return false;
  }
  return true;
}

void TspatautocorrForm::calcbins()
{
  if (computing() || pts.n == 0) return;
  int k = 0;
  if (!classes(k)) return;
  // The task works on its own copy, since its result is moved back into pts. The copy already
  // carries maxs and maxx, so the pass for the largest distance is left out.
  start(std::make_shared<spatautocorr::Points>(pts), k, false);
}

void TspatautocorrForm::start(std::shared_ptr<spatautocorr::Points> p, int k, bool fresh)
{
  // Becomes null when the window is destroyed, so a result that arrives later touches nothing.
  QPointer<TspatautocorrForm> self(this);
  runtask([self, p, k, fresh](TaskContext& context) -> TaskRunner::Publisher {
    // The largest distance of new points takes about a third of the time of the classes.
    const double share = fresh ? 0.25 : 0;
    if (fresh) {
      QString message;
      const auto keepgoing = context.keepgoing();
      const bool found = spatautocorr::extent(*p, message, [&](double f) { return keepgoing(share * f); });
      // extent returns false for a stop as well as for distances that are too large, and a stop
      // has no message, so cancellation must be tested first.
      if (context.cancelled()) return {};
      if (!found) return context.refuse(message);
    }
    auto b = std::make_shared<spatautocorr::Bins>();
    const auto keepgoing = context.keepgoing();
    // Maps the classes' own share onto what extent left over: with fresh points, halfway through
    // is 0.25 + 0.75 * 0.5 = 0.625.
    if (!spatautocorr::calcbins(*p, k, *b, [&](double f) { return keepgoing(share + (1 - share) * f); })) return {};
    return [self, p, b] {
      if (!self) return;
      // Moves the results out of p and b, so this can run only once; both members must be set
      // before the two redraws, which read bns.
      self->pts = std::move(*p);
      self->bns = std::move(*b);
      self->columnsplot();
      self->fillgrid();
    };
  });
}

void TspatautocorrForm::columnsplot()
{
  if (bns.numbins == 0) return;
  spatautocorr::plot(PaintBox1->graph(), bns, moranRadio->isChecked(), critCheck->isChecked());
  PaintBox1->redraw();
}

void TspatautocorrForm::fillgrid()
{
  if (bns.numbins > 0) spatautocorr::fillgrid(Grid1->grid(), bns);
}
