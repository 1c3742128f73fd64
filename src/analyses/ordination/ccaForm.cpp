#include "analyses/ordination/ccaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <optional>

#include "analyses/shared/permutationtest.h"
#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu, green = 0xFF008000u;
QString g4(double v) { return QString::fromStdString(formatresult(v, 4)); }
} // namespace

TccaForm::TccaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Canonical Correspondence"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  auto* side = new QVBoxLayout;
  QWidget* sidebox = nullptr; // the graph page adopts the panel
  auto combo = [&](const char* name, const char* caption) {
    side->addWidget(new QLabel(QString::fromLatin1(caption), sidebox));
    auto* c = named(new QComboBox(sidebox), name);
    side->addWidget(c);
    return c;
  };
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), sidebox), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  pc1Combo = combo("pc1Combo", "X axis:");
  pc2Combo = combo("pc2Combo", "Y axis:");
  rowCheck = check("rowCheck", "Row (site) dots", true);
  addoverlaychecks(sidebox, side);
  // The row labels are this plot's label box; it has no spanning tree.
  rowlabelsCheck = labelsCheck;
  rowlabelsCheck->setObjectName(QStringLiteral("rowlabelsCheck"));
  rowlabelsCheck->setChecked(true);
  mstCheck->hide();
  for (QCheckBox* c : {rowlabelsCheck, grouplabelsCheck, ellipseCheck, convexCheck}) {
    side->removeWidget(c);
    side->addWidget(c);
  }
  dotCheck = check("dotCheck", "Column (sp.) dots", true);
  labelCheck = check("labelCheck", "Column labels", true);
  triplotCheck = check("triplotCheck", "Triplot", false);
  scalingCheck = check("scalingCheck", "Scaling Type 2", false);
  side->addWidget(new QLabel(QStringLiteral("Triplot amp:"), sidebox));
  triplotSpin = named(new QDoubleSpinBox(sidebox), "triplotSpin");
  triplotSpin->setRange(0.5, 9.5);
  triplotSpin->setSingleStep(0.5);
  triplotSpin->setDecimals(1);
  triplotSpin->setValue(1.0);
  side->addWidget(triplotSpin);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), sidebox), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), "PaintBox1", QSize(410, 374), side);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Scores"));
  Grid2 = named(new ResultGrid(TabControl1), "Grid2");
  TabControl1->addTab(Grid2, QStringLiteral("Eigenvalues"));

  auto* permpage = new QWidget(TabControl1);
  auto* pbox = new QVBoxLayout(permpage);
  auto* prow = new QHBoxLayout;
  pbox->addLayout(prow);
  prow->addWidget(new QLabel(QStringLiteral("N:"), permpage));
  permEdit = named(new QLineEdit(QStringLiteral("999"), permpage), "permEdit");
  permEdit->setAlignment(Qt::AlignRight);
  permEdit->setMaximumWidth(80);
  prow->addWidget(permEdit);
  permButton = named(new QPushButton(QStringLiteral("Compute"), permpage), "permButton");
  prow->addWidget(permButton);
  prow->addStretch(1);
  Grid3 = named(new ResultGrid(permpage), "Grid3");
  pbox->addWidget(Grid3, 1);
  auto* trow = new QHBoxLayout;
  pbox->addLayout(trow);
  trow->addWidget(new QLabel(QStringLiteral("Trace:"), permpage));
  traceLabel = named(new QLabel(QStringLiteral("-"), permpage), "traceLabel");
  trow->addWidget(traceLabel);
  trow->addWidget(new QLabel(QStringLiteral("Trace p:"), permpage));
  tracepLabel = named(new QLabel(QStringLiteral("-"), permpage), "tracepLabel");
  trow->addWidget(tracepLabel);
  trow->addStretch(1);
  TabControl1->addTab(permpage, QStringLiteral("Permutation"));
  TabControl1->setCurrentIndex(0);

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/cca.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  addstartbutton(permButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->centerAx = true;
  g->frame = false;

  auto redraw = [this] {
    if (!filling) scatplot();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {rowCheck, rowlabelsCheck, grouplabelsCheck, ellipseCheck, convexCheck, dotCheck, labelCheck, triplotCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(triplotSpin, &QDoubleSpinBox::valueChanged, this, redraw);
  connect(scalingCheck, &QCheckBox::toggled, this, [this] {
    scatplot();
    fillgrid1();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(permButton, &QPushButton::clicked, this, &TccaForm::permutation);
  resize(760, 560);
}

void TccaForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Canonical correspondence"), QStringLiteral("No. of environ. vars:"), QString());
  int M = 0;
  cca::Data data;
  if (!answer || answer->trimmed().isEmpty() || !strtoint(*answer, M) || !cca::prepare(*fresh, M, data)) {
    freearray(fresh);
    return;
  }
  auto fresult = std::make_shared<cca::Result>();
  if (!cca::compute(data, *fresult)) {
    // A refused table leaves the window as it was: with its results, or not shown.
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  res = std::move(fresult);
  havecomputed = true;
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("Axis"), res->numaxes);
  filling = false;
  show();
  scatplot();
  fillgrid1();
  fillgrid2();
}

void TccaForm::scatplot()
{
  if (!havecomputed) return;
  const cca::Result& r = *res;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  const int a = std::max(pc1Combo->currentIndex(), 0) + 1, b = std::max(pc2Combo->currentIndex(), 0) + 1;
  grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
  grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
  const bool type2 = scalingCheck->isChecked();
  if (dotCheck->isChecked() || labelCheck->isChecked()) {
    TarrayD x = newvector(r.P), y = newvector(r.P);
    for (int j = 1; j <= r.P; ++j) {
      x[j] = cca::speciesscore(r, j, a, type2);
      y[j] = cca::speciesscore(r, j, b, type2);
    }
    if (dotCheck->isChecked()) grdotpairs(grc, x, y, blue, false);
    graddlabelsfrom(grc, x, y, blue, arr->colnames, r.M, labelCheck->isChecked(), false);
  }
  if (rowCheck->isChecked() || rowlabelsCheck->isChecked()) {
    const int n = r.N + r.Nmyst;
    TarrayD x = newvector(n), y = newvector(n);
    for (int i = 1; i <= n; ++i) {
      x[i] = cca::sitescore(r, i, a, type2);
      y[i] = cca::sitescore(r, i, b, type2);
    }
    if (rowCheck->isChecked()) ordination::scattermarkers(grc, x, y, *arr);
    graddlabels(grc, x, y, black, arr->rownames, rowlabelsCheck->isChecked(), false);
    ordination::ScatterOverlays o = overlays();
    o.spantree = false;
    ordination::scattergroups(grc, x, y, n, *arr, o, ordination::OverlayOrder::EllipsesHullsLabelsTree);
  }
  if (triplotCheck->isChecked()) {
    const double g = triplotSpin->value();
    for (int e = 1; e <= r.M; ++e) {
      const double px = g * r.Cor[e][a], py = g * r.Cor[e][b];
      graddline(grc, 0, 0, px, py, 1, green, TStrokeDash::Solid, -1);
      graddtext(grc, px, py, 1, blue, arr->colnames.value(e - 1), true);
    }
  }
  grautoscale(grc, true, true);
  PaintBox1->redraw();
}

void TccaForm::fillgrid1()
{
  if (!havecomputed) return;
  cca::fillscores(Grid1->grid(), res, arr->rownames, arr->colnames, scalingCheck->isChecked());
}

void TccaForm::fillgrid2()
{
  if (!havecomputed) return;
  cca::filleigenvalues(Grid2->grid(), *res);
}

void TccaForm::fillgrid3()
{
  if (!havetested) return;
  cca::filltest(Grid3->grid(), *res, tested);
  traceLabel->setText(g4(tested.trace));
  tracepLabel->setText(g4(tested.tracep));
}

void TccaForm::permutation()
{
  if (!havecomputed || computing()) return;
  int n = 0;
  if (!strtoint(permEdit->text(), n)) return;
  if (n < 2 || n > 99999) {
    dialogs().error(QStringLiteral("Illegal permutation N value"));
    return;
  }
  std::shared_ptr<const cca::Result> data = res;
  QPointer<TccaForm> self(this);
  runtask([self, data, n](TaskContext& context) -> TaskRunner::Publisher {
    permtest::Runner runner(&context, n, RandomStream::Platform);
    runner.checkevery(100);
    auto t = std::make_shared<cca::TestResult>();
    if (!cca::permutation(*data, n, runner, *t)) return nullptr;
    return [self, data, t] {
      // A new analysis cannot start while the test runs: the results belong to the one shown.
      if (!self || self->res != data) return;
      self->tested = *t;
      self->havetested = true;
      self->fillgrid3();
    };
  });
}
