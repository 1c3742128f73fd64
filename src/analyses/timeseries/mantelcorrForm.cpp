#include "analyses/timeseries/mantelcorrForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/shared/distancechoice.h"
#include "analyses/timeseries/mantelcorr.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TmantelcorrForm::TmantelcorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Mantel correlogram"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  side->addWidget(new QLabel(QStringLiteral("Similarity index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::D));
  side->addWidget(corrCombo);
  auto* set1 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(set1);
  side->addStretch(1);
  auto gridpage = [&](const char* name, const char* gridname) {
    auto* page = named(new QWidget(PageControl1), name);
    auto* col = new QVBoxLayout(page);
    auto* g = named(new ResultGrid(page), gridname);
    col->addWidget(g, 1);
    PageControl1->addTab(page, QStringLiteral("Numbers"));
    return g;
  };
  Grid1 = gridpage("TabItemNumbers", "Grid1");
  auto* side2 = new QVBoxLayout;
  PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Spectrum"), "PaintBox2", QSize(419, 380), side2);
  auto* set2 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetbutton2");
  side2->addWidget(set2);
  side2->addStretch(1);
  Grid2 = gridpage("TabItemNumbers2", "Grid2");
  auto* side3 = new QVBoxLayout;
  PaintBox3 = addgraphpage(PageControl1, QStringLiteral("Scalogram"), "PaintBox3", QSize(419, 380), side3);
  auto* set3 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetbutton3");
  side3->addWidget(set3);
  side3->addStretch(1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/mantelcorr.htm"));
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TmantelcorrForm::redrawcorr);
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  for (auto [button, view] : {std::pair{set1, PaintBox1}, std::pair{set2, PaintBox2}, std::pair{set3, PaintBox3}})
    connect(button, &QPushButton::clicked, this, [this, view = view] {
      if (computed) graphsettings(view);
    });
  resize(600, 460);
}

void TmantelcorrForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 2 rows and 2 columns required"));
    freearray(fresh);
    return;
  }
  // A refused or failed selection leaves the window on its earlier one.
  TmyarrayP previous = arr;
  arr = fresh;
  if (!compute()) {
    arr = previous;
    freearray(fresh);
    return;
  }
  arr = previous;
  holdarray(fresh);
  show();
}

bool TmantelcorrForm::compute()
{
  if (!arr) return false;
  const int M = arr->numrows, N = arr->numcolumns;
  TarrayDD cmat;
  int errflag = 0;
  MixedMeasures mixed;
  computeMeasure(MeasureList::D, MeasureFamily::Similarity, std::max(corrCombo->currentIndex(), 0), arr->arr, cmat, M, N,
                 arr->datatypes, errflag, this, mixed);
  if (errflag != 0) return false;
  r = mantelcorr::correlogram(cmat, M);
  specy = mantelcorr::computespec(r);
  w2 = mantelcorr::computearch(cmat, M, minsim, maxsim);
  computed = true;
  redrawcorr();
  mantelcorr::filltable(Grid1->grid(), r);
  mantelcorr::redrawspec(PaintBox2->graph(), specy);
  PaintBox2->redraw();
  mantelcorr::specfilltable(Grid2->grid(), specy);
  mantelcorr::redrawarch(PaintBox3->graph(), w2, M, minsim, maxsim);
  PaintBox3->redraw();
  return true;
}

void TmantelcorrForm::redrawcorr()
{
  if (!computed) return;
  mantelcorr::redrawcorr(PaintBox1->graph(), r, std::max(plotCombo->currentIndex(), 0));
  PaintBox1->redraw();
}
