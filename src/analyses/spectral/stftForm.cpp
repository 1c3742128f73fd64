/*
 * Runs the short-time Fourier transform window. execute() brings in a new column, while a change
 * of either combo box recomputes the series held in vec; both go through start(), which launches
 * the background task. That task computes, draws and fills a separate plot and grid, and its
 * closing step installs them in the window together with vec and res. A stopped or refused run
 * therefore leaves earlier results in place.
 */
#include "analyses/spectral/stftForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <new>
#include <vector>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TstftForm::TstftForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Short-time Fourier transform"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  side->addWidget(new QLabel(QStringLiteral("Window"), Layout1));
  winCombo = named(new QComboBox(Layout1), "winCombo");
  // The position in this list is the item number that compute and windowweight switch on, so the
  // order must match theirs.
  winCombo->addItems({"Rectangle", "Welch", "Hanning", "Hamming", "Blackman-Harris", "Multitaper 3", "Multitaper 4",
                      "Multitaper 5"});
  side->addWidget(winCombo);
  side->addWidget(new QLabel(QStringLiteral("Window size"), Layout1));
  winsizeCombo = named(new QComboBox(Layout1), "winsizeCombo");
  // The combo index is used directly as an index into windowsizes, so the entries must keep that
  // order.
  for (int w : stftwin::windowsizes) winsizeCombo->addItem(QString::number(w));
  side->addWidget(winsizeCombo);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  auto* numbers = new QWidget(PageControl1);
  auto* numbersbox = new QVBoxLayout(numbers);
  numbersbox->setContentsMargins(0, 0, 0, 0);
  thinLabel = named(new QLabel(numbers), "thinLabel");
  thinLabel->setWordWrap(true);
  thinLabel->hide();
  numbersbox->addWidget(thinLabel);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  numbersbox->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/stft.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);

  // Connected after the boxes are filled, because adding the first entry already changes the
  // current index. A change does nothing while a task runs or before a series is held.
  for (QComboBox* c : {winCombo, winsizeCombo})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!computing() && highindex(vec) > 0) compute();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TstftForm::execute()
{
  if (computing()) return;
  std::vector<double> values;
  if (!readonecolumn(values, true)) return;
  TarrayD fresh;
  QString error;
  if (!stftwin::prepare(values, fresh, error)) {
    dialogs().error(error);
    return;
  }
  auto series = std::make_shared<const TarrayD>(std::move(fresh));
  // The window is not shown if the run could not be started, for example with 100 values and a
  // window of 128.
  if (!start(series)) return;
  // A window without results computes on this series again (its options) if this run is stopped.
  if (!computed) vec = *series;
  show();
}

bool TstftForm::compute()
{
  // The task gets its own copy, so it does not depend on vec, which the window may replace or
  // destroy.
  return !computing() && highindex(vec) > 0 && start(std::make_shared<const TarrayD>(vec));
}

bool TstftForm::start(std::shared_ptr<const TarrayD> series)
{
  if (computing()) return false;
  // An empty choice has index -1 and is taken as the first entry.
  const int item = std::max(0, winCombo->currentIndex());
  const int w = stftwin::windowsizes[std::max(0, winsizeCombo->currentIndex())];
  if (highindex(*series) < w) {
    dialogs().error(QStringLiteral("Window size must be <= N"));
    return false;
  }
  // The spectrogram and its table of tens of thousands of values are drawn and written in the
  // task too, and shown at once.
  const PreparedGraph plot = PaintBox1->prepare();
  auto grid = std::make_shared<CellGrid>();
  QPointer<TstftForm> self(this);
  return runtask([self, series, item, w, plot, grid](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<stftwin::Result>();
    QString error;
    bool ok = false;
    // The table alone may take 512 MB, so a failed allocation is reported as a refusal like any
    // other.
    try {
      ok = stftwin::compute(*series, item, w, *out, error, context.keepgoing());
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for this computation");
    }
    // Must come before the test of ok: a stopped compute also returns false, but with no message
    // to show.
    if (context.cancelled()) return {};
    if (!ok) return context.refuse(error);
    stftwin::columnsplot(plot.graph(), *out);
    plot.draw();
    if (context.cancelled()) return {};
    stftwin::fillgrid(*grid, *out);
    const QString note = stftwin::thinnote(*out);
    if (context.cancelled()) return {};
    return [self, series, out, plot, grid, note] {
      if (!self) return;
      // vec changes together with res, so the next option change works on the series that is on
      // display.
      self->vec = *series;
      // The grid shares ownership of the powers through their shared_ptr, so moving the result
      // does not disturb it.
      self->res = std::move(*out);
      self->computed = true;
      self->PaintBox1->take(plot);
      self->Grid1->take(*grid);
      self->thinLabel->setText(note);
      self->thinLabel->setVisible(self->res.thinned());
    };
  });
}

// Redraws from the stored result without computing again, directly on the view's own graph.
void TstftForm::columnsplot()
{
  if (!computed) return;
  stftwin::columnsplot(PaintBox1->graph(), res);
  PaintBox1->redraw();
}

void TstftForm::fillgrid()
{
  if (!computed) return;
  stftwin::fillgrid(Grid1->grid(), res);
  // The note and its visibility are set along with the grid, so a table with every sample shows no
  // leftover thinning note.
  thinLabel->setText(stftwin::thinnote(res));
  thinLabel->setVisible(res.thinned());
}
