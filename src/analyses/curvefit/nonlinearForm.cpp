#include "analyses/curvefit/nonlinearForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

// The picture of a model's equation in the model list.
QIcon equationpicture(const QString& formula)
{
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
  bootLabel = named(new QLabel(Layout1), "bootLabel");
  bootLabel->setWordWrap(true);
  bootLabel->hide();
  side->addWidget(bootLabel);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  side->addWidget(labelsCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  ProgressBar1 = addprogressbar(side);

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  // While the bootstrap hands control to the event loop nothing may start a second fit or change
  // what the running one fits.
  addstartbutton(closeButton);
  addstartbutton(confCheck);
  addstartbutton(zeroCheck);
  addstartbutton(labelsCheck);

  connect(TableView1, &QListWidget::currentRowChanged, this, [this] {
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
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  nonlinear::Data d;
  if (!nonlinear::readdata(*fresh, d)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  data = std::move(d);
  valid = false;
  bandshown = false;
  {
    const QSignalBlocker block(TableView1);
    TableView1->setCurrentRow(0);
  }
  compute();
  if (valid) show();
}

void TnonlinearForm::compute()
{
  RunGuard guard(this);
  if (!guard || !columns || data.N == 0) return;
  const int model = std::max(0, TableView1->currentRow());
  const bool zero = zeroCheck->isChecked();
  err = 0;
  for (QLabel* l : {Label2, bLabel, Label3, cLabel, Label5, dLabel}) l->show();
  const nonlinear::Fit f = nonlinear::fitmodel(data, model, zero);
  if (!f.ok) {
    err = 1;
    if (!f.message.isEmpty()) dialogs().error(f.message);
    return;
  }
  aLabel->setText(nonlinear::value5(f.a));
  bLabel->setText(nonlinear::value5(f.b));
  cLabel->setText(nonlinear::value5(f.c));
  dLabel->setText(nonlinear::value5(f.d));
  Label2->setVisible(nonlinear::showsb(model, zero));
  bLabel->setVisible(nonlinear::showsb(model, zero));
  Label3->setVisible(nonlinear::showsc(model, zero));
  cLabel->setVisible(nonlinear::showsc(model, zero));
  Label5->setVisible(nonlinear::showsd(model));
  dLabel->setVisible(nonlinear::showsd(model));

  if (confCheck->isChecked()) {
    {
      BusyScope busyscope(this);
      TableView1->setEnabled(false);
      ProgressBar1->setValue(0);
      ProgressBar1->show();
      boot = nonlinear::bootstrap(
          data, f,
          [this](int j) {
            ProgressBar1->setValue((j - 1) * 100 / 1999);
            pumpevents();
          },
          maxattempts);
      ProgressBar1->hide();
      TableView1->setEnabled(true);
    }
    if (boot.failed) dialogs().error(QStringLiteral("Bootstrapping failed"));
    showlimits(f);
    bandshown = boot.limits;
  } else {
    for (QLabel* l : {aconfLabel, bconfLabel, cconfLabel, dconfLabel, bootLabel}) l->hide();
    bandshown = false;
  }
  aicLabel->setText(nonlinear::aictext(f));
  shown = f;
  valid = true;
  columnsplot();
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
  for (int q = 0; q < 4; ++q) {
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
  nonlinear::plot(PaintBox1->graph(), *columns, data, shown, confCheck->isChecked() && bandshown ? &boot : nullptr,
                  labelsCheck->isChecked());
  PaintBox1->redraw();
}
