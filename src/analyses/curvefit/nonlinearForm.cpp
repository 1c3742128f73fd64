/*
 * Builds the window of the nonlinear fit and carries a selection or a changed control through to
 * labels and graph. execute reads fresh columns and compute reuses the held data; both go through
 * start, which fits at once or, with the confidence box ticked, runs fit and bootstrap in a task.
 * A good result reaches showresult, which stores it, fills the labels and redraws. Later redraws
 * work from that stored result alone, so changing the labels box costs no new fit.
 */
#include "analyses/curvefit/nonlinearForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <memory>

#include "analyses/curvefit/polynomial.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

// The picture of a model's equation in the model list.
QIcon equationpicture(const QString& formula)
{
  // The pixmap has the size the constructor sets as the list's icon size, 160 by 26, so the
  // formula is shown unscaled.
  QPixmap pm(160, 26);
  pm.fill(Qt::white);
  QPainter p(&pm);
  QFont font = p.font();
  font.setItalic(true);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(pm.rect().adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, formula);
  return QIcon(pm);
}

} // namespace

TnonlinearForm::TnonlinearForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Nonlinear fit"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);
  PaintBox1 = named(new GraphView(Layout1), "PaintBox1");
  PaintBox1->setMinimumSize(380, 340);
  watchgraph(PaintBox1);
  setmainview(PaintBox1);
  top->addWidget(PaintBox1, 1);

  auto* side = new QVBoxLayout;
  top->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Function"), Layout1));
  TableView1 = named(new QListWidget(Layout1), "TableView1");
  TableView1->setIconSize(QSize(160, 26));
  TableView1->setMinimumWidth(330);
  // Rows are added in the order of the model numbers, because the row number itself is handed to
  // the fit as the model and showmodel selects a row by it.
  for (int m = 0; m < nonlinear::nmodels; ++m) {
    const nonlinear::ModelInfo& info = nonlinear::modelinfo(m);
    auto* item = new QListWidgetItem(equationpicture(QString::fromUtf8(info.formula)),
                                     QString::fromLatin1(info.caption) + QLatin1Char('\n') +
                                         QString::fromLatin1(info.description),
                                     TableView1);
    item->setToolTip(QString::fromUtf8(info.formula));
  }
  side->addWidget(TableView1, 1);
  side->addWidget(new QLabel(QStringLiteral("scroll and select on the right"), Layout1));
  zeroCheck = named(new QCheckBox(QStringLiteral("Zero constant"), Layout1), "zeroCheck");
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  side->addWidget(zeroCheck);
  side->addWidget(confCheck);
  auto* values = new QGridLayout;
  side->addLayout(values);
  // Adds one line of the value grid and stores the new labels in the members passed by reference.
  // The column for limits is optional: the Akaike row passes null. Limit labels start hidden until
  // a bootstrap fills them.
  auto row = [&](int r, const char* caption, const char* capname, const char* name, const char* confname,
                 QLabel*& cap, QLabel*& val, QLabel** conf) {
    cap = named(new QLabel(QString::fromLatin1(caption), Layout1), capname);
    val = named(new QLabel(Layout1), name);
    values->addWidget(cap, r, 0);
    values->addWidget(val, r, 1);
    if (conf) {
      *conf = named(new QLabel(Layout1), confname);
      (*conf)->hide();
      values->addWidget(*conf, r, 2);
    }
  };
  row(0, "a:", "Label1", "aLabel", "aconfLabel", Label1, aLabel, &aconfLabel);
  row(1, "b:", "Label2", "bLabel", "bconfLabel", Label2, bLabel, &bconfLabel);
  row(2, "c:", "Label3", "cLabel", "cconfLabel", Label3, cLabel, &cconfLabel);
  row(3, "d:", "Label5", "dLabel", "dconfLabel", Label5, dLabel, &dconfLabel);
  row(4, "Akaike IC:", "Label4", "aicLabel", nullptr, Label4, aicLabel, nullptr);
  originLabel = named(new QLabel(Layout1), "originLabel");
  originLabel->setWordWrap(true);
  originLabel->hide();
  side->addWidget(originLabel);
  bootLabel = named(new QLabel(Layout1), "bootLabel");
  bootLabel->setWordWrap(true);
  bootLabel->hide();
  side->addWidget(bootLabel);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  side->addWidget(labelsCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  ProgressBar1 = addbusyindicator(side, QStringLiteral("ProgressBar1"));

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(closeButton);
  // Both ends of a task call showmodel, which locks the model list while the runner is busy and
  // unlocks it afterwards, also when the task published no result.
  connect(taskrunner(), &TaskRunner::started, this, [this] { showmodel(); });
  connect(taskrunner(), &TaskRunner::finished, this, [this] { showmodel(); });

  connect(TableView1, &QListWidget::currentRowChanged, this, [this] {
    // A click on another row changes the current row first and reports the click afterwards. The
    // flag marks a change made with a mouse button down, so that the click handler below does not
    // fit the same choice twice. A change by keyboard leaves it false.
    rowclicked = QGuiApplication::mouseButtons() != Qt::NoButton;
    compute();
  });
  // A click on the model already chosen fits it again.
  connect(TableView1, &QListWidget::itemClicked, this, [this] {
    if (rowclicked) {
      rowclicked = false;
      return;
    }
    compute();
  });
  connect(zeroCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(confCheck, &QCheckBox::toggled, this, [this] { compute(); });
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(900, 540);
}

void TnonlinearForm::execute()
{
  // A running task would publish into the same members, so no new selection is read until it has
  // ended.
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto d = std::make_shared<nonlinear::Data>();
  if (!nonlinear::readdata(*fresh, *d)) {
    // The record still belongs to this function here; once start has held it for the window it
    // must not be freed.
    freecolumns(fresh);
    return;
  }
  // A new selection is fitted with the first model; a fit that fails keeps the window as it was.
  if (!start(d, 0, fresh)) freecolumns(fresh);
}

void TnonlinearForm::compute()
{
  if (computing() || !columns || data.N == 0) return;
  // The fit gets its own copy of the data, which a task can read while the window's member stays
  // with the window. With no current row (-1) the first model is taken.
  start(std::make_shared<nonlinear::Data>(data), std::max(0, TableView1->currentRow()), nullptr);
}

bool TnonlinearForm::start(std::shared_ptr<const nonlinear::Data> d, int model, TcolumnsP fresh)
{
  const bool zero = zeroCheck->isChecked();
  if (!confCheck->isChecked()) {
    // A fit alone takes a moment: here, at once.
    const nonlinear::Fit f = nonlinear::fitmodel(*d, model, zero);
    if (!f.ok) {
      err = 1;
      if (!f.message.isEmpty()) dialogs().error(f.message);
      // The list may already stand on the model that failed; this moves it back to the model whose
      // fit is still shown.
      showmodel();
      return false;
    }
    // Held before showresult, since that ends in columnsplot, which reads the held columns.
    if (fresh) holdcolumns(fresh);
    showresult(*d, f, nullptr);
    show();
    return true;
  }
  // With the bootstrap the fit and its 1999 refits run in a task.
  show();
  if (fresh) holdcolumns(fresh);
  // Copied here so that the task reads no member of the form, which may be gone by then.
  const int attempts = maxattempts;
  QPointer<TnonlinearForm> self(this);
  // The work runs on shared data and touches no widget; whatever concerns the window is left to
  // the function it returns. An empty return publishes nothing.
  runtask([self, d, model, zero, attempts](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    auto f = std::make_shared<const nonlinear::Fit>(nonlinear::fitmodel(*d, model, zero));
    if (!f->ok)
      return [self, message = f->message] {
        if (!self) return;
        self->err = 1;
        if (!message.isEmpty()) dialogs().error(message);
        self->nothingshown();
      };
    auto b = std::make_shared<const nonlinear::Boot>(nonlinear::bootstrap(*d, *f, context.keepgoing(), attempts));
    if (b->stopped) return {};
    // The captured shared pointers keep data, fit and bootstrap alive until the result is shown,
    // and the guarded pointer skips it if the window was deleted meanwhile.
    return [self, d, f, b] {
      if (self) self->showresult(*d, *f, b.get());
    };
  });
  return true;
}

void TnonlinearForm::showresult(const nonlinear::Data& d, const nonlinear::Fit& f, const nonlinear::Boot* b)
{
  data = d;
  err = 0;
  const int model = f.model;
  // These digits take no account of limits; after a bootstrap showlimits writes the values again
  // with digits that also tell them from their limits.
  const std::array<int, 4> digits = nonlinear::parameterdigits(f, nullptr);
  aLabel->setText(nonlinear::valuetext(f.a, digits[0]));
  bLabel->setText(nonlinear::valuetext(f.b, digits[1]));
  cLabel->setText(nonlinear::valuetext(f.c, digits[2]));
  dLabel->setText(nonlinear::valuetext(f.d, digits[3]));
  Label2->setVisible(nonlinear::showsb(model, f.zero));
  bLabel->setVisible(nonlinear::showsb(model, f.zero));
  Label3->setVisible(nonlinear::showsc(model, f.zero));
  cLabel->setVisible(nonlinear::showsc(model, f.zero));
  Label5->setVisible(nonlinear::showsd(model));
  dLabel->setVisible(nonlinear::showsd(model));
  originLabel->setText(f.origin == 0 ? QString()
                                      : QStringLiteral("About x0 = %1: written about x = 0 the parameters cannot give the curve")
                                            .arg(polynomial::origintext(f.origin)));
  originLabel->setVisible(f.origin != 0);
  if (b) {
    boot = *b;
    if (boot.failed) dialogs().error(QStringLiteral("Bootstrapping failed"));
    showlimits(f);
    // Follows the existence of limits, not full success: a bootstrap that ended with 1200 of 1999
    // replicates still shows its band, with a note on the count.
    bandshown = boot.limits;
  } else {
    for (QLabel* l : {aconfLabel, bconfLabel, cconfLabel, dconfLabel, bootLabel}) l->hide();
    bandshown = false;
  }
  aicLabel->setText(nonlinear::aictext(f));
  shown = f;
  // Must be set before the two calls below, which do nothing for the fit while it is false.
  valid = true;
  showmodel();
  columnsplot();
}

void TnonlinearForm::showmodel()
{
  // The model list is no control the window base locks: it names the fit shown, and is locked
  // while a fit runs in the background.
  TableView1->setEnabled(!taskrunner()->busy());
  if (!valid) return;
  // Without the blocker, selecting the row would emit currentRowChanged and start another fit.
  const QSignalBlocker block(TableView1);
  TableView1->setCurrentRow(shown.model);
}

void TnonlinearForm::showlimits(const nonlinear::Fit& f)
{
  QLabel* conf[4] = {aconfLabel, bconfLabel, cconfLabel, dconfLabel};
  if (!boot.limits) {
    for (QLabel* l : conf) l->hide();
    bootLabel->setText(QStringLiteral("No replicate completed: no limits"));
    bootLabel->show();
    return;
  }
  const bool shows[4] = {true, nonlinear::showsb(f.model, f.zero), nonlinear::showsc(f.model, f.zero),
                         nonlinear::showsd(f.model)};
  const double p[4] = {f.a, f.b, f.c, f.d};
  const double lo[4] = {boot.alo, boot.blo, boot.clo, boot.dlo};
  const double hi[4] = {boot.ahi, boot.bhi, boot.chi, boot.dhi};
  QLabel* value[4] = {aLabel, bLabel, cLabel, dLabel};
  const std::array<int, 4> digits = nonlinear::parameterdigits(f, &boot);
  for (int q = 0; q < 4; ++q) {
    value[q]->setText(nonlinear::valuetext(p[q], digits[static_cast<std::size_t>(q)]));
    // The basic interval mirrors the replicates' limits about the estimate: for p = 2 with lo =
    // 1.5 and hi = 2.8 it reads from 2·2 - 2.8 = 1.2 to 2·2 - 1.5 = 2.5.
    conf[q]->setText(nonlinear::interval(p[q], lo[q], hi[q]));
    conf[q]->setVisible(shows[q]);
  }
  if (boot.failed) {
    bootLabel->setText(QStringLiteral("Limits and band from %1 of %2 replicates").arg(boot.done).arg(boot.replicates));
    bootLabel->show();
  } else {
    bootLabel->hide();
  }
}

void TnonlinearForm::columnsplot()
{
  if (!valid || !columns) return;
  // The band needs both the ticked box and a bootstrap belonging to the fit shown; boot may still
  // hold an older one, which bandshown rules out.
  nonlinear::plot(PaintBox1->graph(), *columns, data, shown, confCheck->isChecked() && bandshown ? &boot : nullptr,
                  labelsCheck->isChecked());
  PaintBox1->redraw();
}
