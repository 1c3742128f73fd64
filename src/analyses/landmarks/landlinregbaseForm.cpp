/*
 * Builds the plot, statistics and numbers tabs shared by the 2-D and 3-D landmark regression
 * windows and runs the regression behind them. startregression computes on a copy of the held
 * selection in a background task; its publisher then moves the result into res, refills the
 * variate list and calls the derived window's published. That override is expected to call
 * showresults, which marks results as present and draws the shared tabs. Until then the redraw
 * handlers do nothing.
 */
#include "analyses/landmarks/landlinregbaseForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {
QString g5(double v) { return QString::fromStdString(formatresult(v, 5)); }
} // namespace

LandLinregBaseForm::LandLinregBaseForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Landmarks linear regression"));
  outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Plot.
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Variate")));
  varCombo = named(new QComboBox, "varCombo");
  side->addWidget(varCombo);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels")), "labelsCheck");
  side->addWidget(labelsCheck);
  auto* values = new QGridLayout;
  int row = 0;
  // Caption and value share a row; the counter moves on only once the value label is placed.
  auto value = [&](const char* caption, const char* name) {
    values->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
    auto* l = named(new QLabel(QStringLiteral("-")), name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values->addWidget(l, row++, 1);
    return l;
  };
  slopeLabel = value("Slope a:", "slopeLabel");
  interceptLabel = value("Intercept b:", "interceptLabel");
  errslopeLabel = value("Stderr a:", "errslopeLabel");
  errinterceptLabel = value("Stderr b:", "errinterceptLabel");
  rLabel = value("r:", "rLabel");
  pLabel = value("p(uncorr.):", "pLabel");
  side->addLayout(values);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side);
  PaintBox1->graph()->axes = true;

  // Statistics.
  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));

  // Numbers.
  auto* numbers = new QWidget(PageControl1);
  auto* nl = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  gridCombo->addItems({QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  nl->addWidget(gridCombo);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  nl->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  auto redraw1 = [this] {
    if (havecomputed) columnsplot();
  };
  connect(varCombo, &QComboBox::currentIndexChanged, this, redraw1);
  connect(labelsCheck, &QCheckBox::toggled, this, redraw1);
  // filltable tests for results itself, so this handler needs no guard of its own.
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] { filltable(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
}

void LandLinregBaseForm::addbuttons()
{
  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  // A window opened for a run that shows nothing is hidden again, as it was before.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    if (!taskrunner()->shown() && hiddenbefore) hide();
    // The flag counts for a single run; startregression sets it again for the next.
    hiddenbefore = false;
  });
}

void LandLinregBaseForm::fillvariates()
{
  // Clearing and refilling change the current index, which would call columnsplot while the list
  // is still incomplete.
  const QSignalBlocker quiet(varCombo);
  varCombo->clear();
  // Name 0 belongs to the independent variable, so list entry i is coordinate i + 1: five columns
  // give entries 0 to 3 for coordinates 1 to 4.
  for (int j = 1; j < arr->numcolumns; ++j) varCombo->addItem(arr->colnames.value(j));
  varCombo->setCurrentIndex(0);
}

bool LandLinregBaseForm::startregression()
{
  if (computing() || !arr) return false;
  // Must be read before show(), after which the window no longer tells whether it was hidden.
  hiddenbefore = !isVisible();
  show();
  // The task works on its own copy, so it does not depend on arr, which the window may replace or
  // free.
  auto sel = std::make_shared<const Tmyarray>(*arr);
  // The window can be destroyed during the run; the pointer then turns null and the publisher
  // leaves without touching it.
  QPointer<LandLinregBaseForm> self(this);
  return runtask([self, sel](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<landlinreg::Result>();
    // A refusal has said why; the results shown and their record stay.
    if (!landlinreg::compute(*sel, *out, context.keepgoing()) || context.cancelled()) return {};
    // The order matters: published expects res and the variate list to belong to the new run
    // already.
    return [self, out] {
      if (!self) return;
      self->res = std::move(*out);
      self->fillvariates();
      self->published();
    };
  });
}

void LandLinregBaseForm::showresults()
{
  // Set first, because columnsplot and filltable return at once while it is false.
  havecomputed = true;
  columnsplot();
  filltable();
  stat_HTMLText->setReport(landlinreg::report(res));
}

void LandLinregBaseForm::columnsplot()
{
  if (!havecomputed || !arr) return;
  // An empty list has index -1, which gives 0 and is raised to 1; the upper bound keeps the index
  // within the result's vectors [1..p].
  const int j = std::clamp(varCombo->currentIndex() + 1, 1, res.p);
  const auto k = static_cast<std::size_t>(j);
  slopeLabel->setText(g5(res.slopes[k]));
  interceptLabel->setText(g5(res.intercepts[k]));
  errslopeLabel->setText(g5(res.errslopes[k]));
  errinterceptLabel->setText(g5(res.errintercepts[k]));
  rLabel->setText(g5(res.rs[k]));
  pLabel->setText(g5(res.ps[k]));
  linmultivar::columnsplot(PaintBox1->graph(), *arr, res.fit, j, labelsCheck->isChecked());
  PaintBox1->redraw();
}

void LandLinregBaseForm::filltable()
{
  if (!havecomputed || !arr) return;
  // With nothing chosen the index is -1, and table 0, the slopes and intercepts, is shown.
  linmultivar::filltable(Grid1->grid(), *arr, res.fit, std::max(gridCombo->currentIndex(), 0));
}
