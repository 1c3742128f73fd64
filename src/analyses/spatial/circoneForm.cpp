#include "analyses/spatial/circoneForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "numerics/hooks.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TcirconeForm::TcirconeForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Circular analysis, one sample"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* options = new QHBoxLayout;
  orientCheck = new QCheckBox(QStringLiteral("Axial (orientations)"), Layout1);
  orientCheck->setObjectName(QStringLiteral("orientCheck"));
  geoCheck = new QCheckBox(QStringLiteral("Geogr. convention"), Layout1);
  geoCheck->setObjectName(QStringLiteral("geoCheck"));
  options->addWidget(orientCheck);
  options->addWidget(geoCheck);
  options->addStretch(1);
  outer->addLayout(options);

  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  HTMLText1 = new ReportView(TabControl1);
  HTMLText1->setObjectName(QStringLiteral("HTMLText1"));
  TabControl1->addTab(HTMLText1, QStringLiteral("Statistics"));
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/circ_onesample.htm"));
  AniIndicator1 = new QProgressBar(Layout1);
  AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
  AniIndicator1->setRange(0, 0);
  AniIndicator1->setTextVisible(false);
  AniIndicator1->setMaximumWidth(80);
  AniIndicator1->hide();
  bottom->addWidget(AniIndicator1);
  bottom->addStretch(1);
  addstartbutton(closeButton);
  addstartbutton(orientCheck);
  addstartbutton(geoCheck);

  connect(orientCheck, &QCheckBox::toggled, this, [this] { recompute(); });
  connect(geoCheck, &QCheckBox::toggled, this, [this] { recompute(); });
  resize(420, 460);
}

void TcirconeForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freecolumns(fresh);
  };
  if (fresh->numcolumns != 1 || fresh->columnlist.size() != 1) return refuse("Please select one column");
  if (fresh->columnlist[0]->n < 1) return refuse("No valid angles in the column");
  holdcolumns(fresh);
  recompute();
  show();
}

void TcirconeForm::recompute()
{
  RunGuard guard(this);
  if (!guard || !columns || columns->columnlist.empty()) return;
  error = 1;
  circone::Result fresh;
  bool ok = false;
  {
    BusyScope busyscope(this);
    AniIndicator1->show();
    pumpevents();
    circone::Options o;
    o.axial = orientCheck->isChecked();
    o.geo = geoCheck->isChecked();
    ok = circone::compute(*columns->columnlist[0], o, fresh, [] { pumpevents(); });
    AniIndicator1->hide();
  }
  if (!ok) return;
  res = std::move(fresh);
  HTMLText1->setReport(circone::report(res));
  error = 0;
}
