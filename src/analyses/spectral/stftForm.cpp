#include "analyses/spectral/stftForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <new>
#include <vector>

#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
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
  winCombo->addItems({"Rectangle", "Welch", "Hanning", "Hamming", "Blackman-Harris", "Multitaper 3", "Multitaper 4",
                      "Multitaper 5"});
  side->addWidget(winCombo);
  side->addWidget(new QLabel(QStringLiteral("Window size"), Layout1));
  winsizeCombo = named(new QComboBox(Layout1), "winsizeCombo");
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
  ProgressBar1 = addprogressbar(bottom);
  bottom->addStretch();
  addstartbutton(closeButton);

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
  vec = std::move(fresh);
  // The old spectrogram belongs to the old series: it goes even when the new one is refused.
  computed = false;
  res = stftwin::Result{};
  show();
  if (!compute()) {
    grclear(PaintBox1->graph());
    PaintBox1->redraw();
    Grid1->grid().setSize(0, 0);
    thinLabel->hide();
  }
}

void TstftForm::setoptions(bool enabled)
{
  winCombo->setEnabled(enabled);
  winsizeCombo->setEnabled(enabled);
}

bool TstftForm::compute()
{
  if (highindex(vec) < 1) return false;
  RunGuard guard(this);
  if (!guard) return false;
  const int w = stftwin::windowsizes[std::max(0, winsizeCombo->currentIndex())];
  if (highindex(vec) < w) {
    dialogs().error(QStringLiteral("Window size must be <= N"));
    return false;
  }
  stftwin::Result fresh;
  QString error;
  bool ok = false;
  {
    BusyScope busyscope(this);
    struct Restore {
      TstftForm* f;
      ~Restore()
      {
        f->setoptions(true);
        f->ProgressBar1->hide();
      }
    } restore{this};
    setoptions(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    try {
      ok = stftwin::compute(vec, std::max(0, winCombo->currentIndex()), w, fresh, error, [this](int percent) {
        ProgressBar1->setValue(percent);
        pumpevents();
        if (onProgress) onProgress(percent);
      });
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for this computation");
    }
  }
  if (!ok) {
    dialogs().error(error);
    return false;
  }
  res = std::move(fresh);
  computed = true;
  columnsplot();
  fillgrid();
  return true;
}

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
  thinLabel->setText(stftwin::thinnote(res));
  thinLabel->setVisible(res.thinned());
}
