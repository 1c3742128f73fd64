/*
 * Computes and shows the Lomb periodogram of the selected series. execute() reads the columns,
 * detrends them through spectral::prepare and hands an immutable copy to a background task. The
 * task touches no widget; it returns a closure that stores the periodogram in res, sets computed,
 * fills the labels and then draws the graph and the table. Both drawing methods read res and do
 * nothing until computed is set, so that order matters.
 */
#include "analyses/spectral/spectralForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

namespace {
QString g4(double v) { return QString::fromStdString(formatresult(v, 4)); }
} // namespace

TspectralForm::TspectralForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Lomb periodogram"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  auto value = [&](const char* caption, const char* name) {
    auto* l = named(new QLabel(Layout1), name);
    side->addRow(QString::fromLatin1(caption), l);
    return l;
  };
  fLabel = value("Peak freq:", "fLabel");
  powLabel = value("Peak power:", "powLabel");
  pLabel = value("p(random):", "pLabel");
  Label001 = value("p<0.01 level:", "Label001");
  Label005 = value("p<0.05 level:", "Label005");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setDefaultColumnWidth(150);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/periodogram.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);

  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 460);
}

void TspectralForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  spectral::Series s = spectral::readseries(*fresh);
  QString error = s.error;
  // prepare runs only on a series that was read without error, because it indexes the first and
  // last entries.
  if (error.isEmpty()) spectral::prepare(s, error);
  if (!error.isEmpty()) {
    dialogs().error(error);
    // A refused selection is freed here; an accepted one goes to holdcolumns instead.
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  show();

  auto series = std::make_shared<const spectral::Series>(std::move(s));
  QPointer<TspectralForm> self(this);
  runtask([self, series](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<spectral::Periodogram>();
    bool going = true;
    // Oversampling 8 up to twice the mean Nyquist frequency gives 8 * 0.5 * 2 * n = 8n
    // frequencies, 800 for 100 values. period returns nothing, so going keeps the last answer of
    // the progress call and tells a stopped run from a finished one.
    spectral::period(series->x, series->y, series->count, 8, 2, *out, [&](int i) { return going = context.step(i, out->nout); });
    if (!going) return {};
    return [self, out] {
      // The window may have been destroyed while the task ran; the QPointer is then null.
      if (!self) return;
      self->res = std::move(*out);
      self->computed = true;
      const auto& p = self->res;
      const auto at = static_cast<std::size_t>(p.jmax);
      // jmax is 0 when no peak was found, and entry 0 is no frequency, so the peak labels are left
      // blank.
      self->fLabel->setText(p.jmax > 0 ? g4(p.px[at]) : QString());
      self->powLabel->setText(p.jmax > 0 ? g4(p.py[at]) : QString());
      self->pLabel->setText(g4(p.prob));
      self->Label001->setText(g4(p.sig001));
      self->Label005->setText(g4(p.sig005));
      self->columnsplot();
      self->fillgrid();
    };
  });
}

void TspectralForm::columnsplot()
{
  if (!computed) return;
  spectral::columnsplot(PaintBox1->graph(), res);
  PaintBox1->redraw();
}

void TspectralForm::fillgrid()
{
  if (computed) spectral::fillgrid(Grid1->grid(), res);
}
