/*
 * Lets the user fit a spiral to two selected columns and shows the curve and its figures.
 * execute() checks the selection, stores the complete points with their row numbers, then
 * computes, draws and reports. Changing the spiral type repeats those last three steps on the
 * stored points, while the other check boxes only redraw. The computed flag keeps these controls
 * idle until a first fit exists.
 */
#include "analyses/curvefit/logspiralForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TlogspiralForm::TlogspiralForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Logarithmic spiral fit"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  extraCheck = named(new QCheckBox(QStringLiteral("Extrapolate inwards"), Layout1), "extraCheck");
  side->addWidget(extraCheck);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  side->addWidget(labelsCheck);
  auto* wrow = new QHBoxLayout;
  wrow->addWidget(new QLabel(QStringLiteral("W:"), Layout1));
  wLabel = named(new QLabel(QStringLiteral("-"), Layout1), "wLabel");
  wrow->addWidget(wLabel, 1);
  side->addLayout(wrow);
  auto* group = named(new QGroupBox(QStringLiteral("Spiral type"), Layout1), "RadioGroup1");
  auto* gl = new QVBoxLayout(group);
  logRadioButton = named(new QRadioButton(QStringLiteral("Logarithmic"), group), "logRadioButton");
  // Checked before the signals are connected, so no fit is attempted while the window is being
  // built.
  logRadioButton->setChecked(true);
  archimedesRadioButton = named(new QRadioButton(QStringLiteral("Archimedes"), group), "archimedesRadioButton");
  gl->addWidget(logRadioButton);
  gl->addWidget(archimedesRadioButton);
  side->addWidget(group);
  side->addStretch(1);

  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/logspiral.htm"));

  for (QRadioButton* r : {logRadioButton, archimedesRadioButton})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching type makes both radio buttons emit toggled; reacting only to the one turned on
      // runs the fit once.
      if (!on || !computed) return;
      compute();
      columnsplot();
      setlabels();
    });
  for (QCheckBox* c : {extraCheck, labelsCheck})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (computed) columnsplot();
    });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(640, 460);
}

void TlogspiralForm::execute()
{
  TmyarrayP fresh = nullptr;
  // From here fresh must end up either freed by refuse or passed to holdarray.
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A refusal keeps the fit shown before, with its check boxes working.
  auto refuse = [&](const QString& message) {
    dialogs().error(message);
    freearray(fresh);
  };
  if (fresh->numcolumns != 2) return refuse(QStringLiteral("Two columns must be selected"));
  // Slot 0 is a filler, which makes the vectors 1-based as the fit expects.
  TarrayD x(1, 0.0), y(1, 0.0);
  TarrayI r(1, 0);
  for (int i = 1; i <= fresh->numrows; ++i) {
    const double a = fresh->arr[static_cast<std::size_t>(i)][1], b = fresh->arr[static_cast<std::size_t>(i)][2];
    if (ismissing(a) || ismissing(b)) continue;
    x.push_back(a);
    y.push_back(b);
    // Remembers the data row of each kept point: with row 3 incomplete, the third point comes from
    // row 4, and the plot finds its symbol and name there.
    r.push_back(i);
  }
  const int n = static_cast<int>(x.size()) - 1;
  // The starting centre averages over n - 2 bends, so two points would leave nothing to average.
  if (n < 3) return refuse(QStringLiteral("Need at least 3 rows"));
  // Points that all coincide have no curve to follow and no centre to find.
  bool spread = false;
  // Compares with the first point and stops at the first difference in either coordinate.
  for (int i = 2; i <= n && !spread; ++i)
    spread = x[static_cast<std::size_t>(i)] != x[1] || y[static_cast<std::size_t>(i)] != y[1];
  if (!spread) return refuse(QStringLiteral("The points must not all coincide"));
  // The stored points and the held array change together, after the last check, because the rows
  // index into that array.
  holdarray(fresh);
  vecx = std::move(x);
  vecy = std::move(y);
  rows = std::move(r);
  N = n;
  compute();
  // Has to precede columnsplot(), which draws nothing while the flag is unset.
  computed = true;
  columnsplot();
  setlabels();
  show();
}

void TlogspiralForm::compute()
{
  // Until a selection has been accepted, there are too few points for the starting centre.
  if (N < 3) return;
  result = logspiral::compute(vecx, vecy, N,
                              logRadioButton->isChecked() ? logspiral::Logarithmic : logspiral::Archimedean);
}

void TlogspiralForm::columnsplot()
{
  if (!computed || !arr) return;
  // Draws from the stored result in the data's own coordinates, so the extrapolation and label
  // boxes need no new fit.
  logspiral::columnsplot(PaintBox1->graph(), *arr, rows, vecx, vecy, N, result, extraCheck->isChecked(),
                         labelsCheck->isChecked());
  PaintBox1->redraw();
}

void TlogspiralForm::setlabels()
{
  // Does not test the computed flag itself; both callers run it after a fit.
  stat_HTMLText->setReport(logspiral::setlabels(result));
  wLabel->setText(logspiral::wlabel(result));
}
