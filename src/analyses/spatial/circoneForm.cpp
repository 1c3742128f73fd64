/*
 * Builds a window that computes circular statistics for one column of angles and shows them as a
 * report and a rose or arrow diagram. execute() reads and checks the selection and hands it to the
 * base class, then recompute() runs the statistics on a copy of the column in a background task.
 * The task's publisher stores the result, writes the report, clears the error flag and calls
 * columnsplot(). Changing a plot option calls columnsplot() directly and redraws from the stored
 * result, while the axial and geographic options go back through recompute(), since they change
 * the statistics themselves.
 */
#include "analyses/spatial/circoneForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/SquareBox.h"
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
  auto* plot = new QWidget(TabControl1);
  auto* row = new QHBoxLayout(plot);
  PaintBox1 = new GraphView(plot);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setMinimumSize(385, 405);
  // The paint box stays 20 pixels taller than wide: the rose is round at every window size.
  row->addWidget(new SquareBox(PaintBox1, 20, plot), 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  // Adds one radio button to a box and its group. In an exclusive group a click toggles two
  // buttons, one off and one on; acting on the "on" signal alone gives one redraw per choice.
  auto radio = [&](QGroupBox* box, QButtonGroup* group, const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), box);
    b->setObjectName(QString::fromLatin1(name));
    box->layout()->addWidget(b);
    group->addButton(b);
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
    return b;
  };
  auto* typebox = new QGroupBox(QStringLiteral("Plot type"), plot);
  typebox->setLayout(new QVBoxLayout);
  auto* typegroup = new QButtonGroup(typebox);
  roseRadio = radio(typebox, typegroup, "roseRadio", "Rose plot");
  arrowRadio = radio(typebox, typegroup, "arrowRadio", "Arrow plot");
  // This fires the handler connected in the helper while plotbinsEdit and the check boxes are
  // still null. columnsplot() survives it because error is still 1 and it returns before touching
  // any widget; that test must stay first there.
  roseRadio->setChecked(true);
  side->addWidget(typebox);
  auto* gridbox = new QGroupBox(QStringLiteral("Grid type"), plot);
  gridbox->setLayout(new QVBoxLayout);
  auto* gridgroup = new QButtonGroup(gridbox);
  noneRadio = radio(gridbox, gridgroup, "noneRadio", "None");
  coarseRadio = radio(gridbox, gridgroup, "coarseRadio", "Coarse");
  fineRadio = radio(gridbox, gridgroup, "fineRadio", "Fine");
  fineRadio->setChecked(true);
  side->addWidget(gridbox);
  auto check = [&](const char* name, const char* caption) {
    auto* b = new QCheckBox(QString::fromLatin1(caption), plot);
    b->setObjectName(QString::fromLatin1(name));
    side->addWidget(b);
    connect(b, &QCheckBox::toggled, this, [this] { columnsplot(); });
    return b;
  };
  equalareaCheck = check("equalareaCheck", "Equal area");
  meanCheck = check("meanCheck", "Mean");
  countsCheck = check("countsCheck", "Counts");
  kdeCheck = check("kdeCheck", "Kernel density");
  side->addWidget(new QLabel(QStringLiteral("Plot bins:"), plot));
  plotbinsEdit = new QLineEdit(QStringLiteral("10"), plot);
  plotbinsEdit->setObjectName(QStringLiteral("plotbinsEdit"));
  side->addWidget(plotbinsEdit);
  // Redraws at every keystroke, so half-typed or empty text reaches columnsplot(), which ignores
  // what it can't read as a positive count.
  connect(plotbinsEdit, &QLineEdit::textChanged, this, [this] { columnsplot(); });
  graphsetButton = new QPushButton(QStringLiteral("Graph settings"), plot);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  side->addWidget(graphsetButton);
  // Before the first result there is no diagram to set up, so the button does nothing until error
  // is 0.
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (error == 0) graphsettings(PaintBox1);
  });
  side->addStretch(1);
  TabControl1->addTab(plot, QStringLiteral("Plot"));
  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->polargrid = true;
  g->frame = false;

  HTMLText1 = new ReportView(TabControl1);
  HTMLText1->setObjectName(QStringLiteral("HTMLText1"));
  TabControl1->addTab(HTMLText1, QStringLiteral("Statistics"));
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/circ_onesample.htm"));
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  bottom->addStretch(1);
  addstartbutton(closeButton);

  connect(orientCheck, &QCheckBox::toggled, this, [this] { recompute(); });
  connect(geoCheck, &QCheckBox::toggled, this, [this] { recompute(); });
  resize(600, 520);
}

// Until holdcolumns() takes the selection, this method owns it, so each refusal after a successful
// read must free it. A refused selection leaves the columns and results of the previous one in
// place.
void TcirconeForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freecolumns(fresh);
  };
  // The column count is tested first because the checks below index columnlist[0].
  if (fresh->numcolumns != 1 || fresh->columnlist.size() != 1) return refuse("Please select one column");
  if (!numericcolumns(*fresh)) return freecolumns(fresh);
  if (fresh->columnlist[0]->n < 1) return refuse("No valid angles in the column");
  holdcolumns(fresh);
  recompute();
  show();
}

void TcirconeForm::recompute()
{
  if (computing() || !columns || columns->columnlist.empty()) return;
  circone::Options o;
  o.axial = orientCheck->isChecked();
  o.geo = geoCheck->isChecked();
  // The task works on its own copy of the column, shared with the publisher, so it doesn't depend
  // on the held columns staying alive or unchanged while it runs.
  auto column = std::make_shared<const Tcolumn>(*columns->columnlist[0]);
  // The window can be destroyed while the task runs; the guarded pointer then turns null and the
  // publisher drops the result.
  QPointer<TcirconeForm> self(this);
  runtask([self, column, o](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<circone::Result>();
    // An empty publisher means nothing is shown: after a stop, or a column without usable angles,
    // the previous report, result and error value stay as they were.
    if (!circone::compute(*column, o, *fresh, context.keepgoing())) return {};
    return [self, column, fresh] {
      if (!self) return;
      // The order matters: columnsplot() draws from res and returns early unless error is 0, so
      // both must be set before it is called.
      self->res = std::move(*fresh);
      self->HTMLText1->setReport(circone::report(self->res));
      self->error = 0;
      self->PaintBox1->graph()->title = column->name;
      self->columnsplot();
    };
  });
}

void TcirconeForm::columnsplot()
{
  if (error != 0 || !columns || columns->columnlist.empty()) return;
  bool ok = false;
  const int bins = plotbinsEdit->text().trimmed().toInt(&ok);
  // Keeps the old drawing for text such as "", "abc" or "0", and guarantees roseplot() at least
  // one bin.
  if (!ok || bins <= 0) return;
  circone::RoseOptions o;
  o.bins = bins;
  o.arrows = arrowRadio->isChecked();
  o.grid = noneRadio->isChecked() ? circone::RoseOptions::None
           : coarseRadio->isChecked() ? circone::RoseOptions::Coarse
                                      : circone::RoseOptions::Fine;
  o.axial = orientCheck->isChecked();
  o.geo = geoCheck->isChecked();
  o.equalarea = equalareaCheck->isChecked();
  o.mean = meanCheck->isChecked();
  o.counts = countsCheck->isChecked();
  o.density = kdeCheck->isChecked();
  // Arrow colours follow the sheet rows; the column may start below the selection's first row.
  const Tcolumn& col = *columns->columnlist[0];
  // Positions in the column count from 1, so the array has one spare element at 0. Entries without
  // a row colour keep 0, which is black.
  TarrayCol colors(static_cast<std::size_t>(col.nall) + 1, 0);
  for (int k = 1; k <= col.nall; ++k) {
    // Turns position k of the column into an index into the selection's row colours, which also
    // count from 1. With a selection starting at row 3 and a column starting at row 5, k = 1 gives
    // 5 - 3 + 1 = 3, the third selected row. Indices outside the colour list are skipped.
    const int i = col.firstrow - columns->firstrow + k;
    if (i >= 1 && i < static_cast<int>(columns->rowcolors.size())) colors[static_cast<std::size_t>(k)] = columns->rowcolors[static_cast<std::size_t>(i)];
  }
  grcontextP g = PaintBox1->graph();
  // roseplot() adds to a graph that it expects to be empty, so the old drawing has to go first.
  grclear(g);
  circone::roseplot(g, res, o, colors);
  PaintBox1->redraw();
}
