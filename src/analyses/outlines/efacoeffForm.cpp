/*
 * Builds the coefficients window and carries a selection through it. execute() reads and checks
 * the selection, and compute() derives the coefficients, the table and the first plot from it, at
 * once or in a task. The work hands back a closure that puts the finished pieces into the widgets
 * and members together, so table, shape list and plot come from the same run. drawshape() later
 * redraws from the stored results without computing them again.
 */
#include "analyses/outlines/efacoeffForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>
#include <utility>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TefacoeffForm::TefacoeffForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Elliptic Fourier shape coefficients"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* coeffpage = new QWidget(PageControl1);
  auto* crow = new QHBoxLayout(coeffpage);
  coeffGrid = named(new ResultGrid(coeffpage), "coeffGrid");
  coeffGrid->setSelectionMode(QAbstractItemView::NoSelection);
  coeffGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  coeffGrid->verticalHeader()->setDefaultSectionSize(20);
  crow->addWidget(coeffGrid, 1);
  auto* cside = new QVBoxLayout;
  crow->addLayout(cside);
  rotCheck = named(new QCheckBox(QStringLiteral("Invariant to rotation+start"), coeffpage), "rotCheck");
  cside->addWidget(rotCheck);
  cside->addStretch(1);
  PageControl1->addTab(coeffpage, QStringLiteral("Coefficients"));

  auto* shapepage = new QWidget(PageControl1);
  auto* srow = new QHBoxLayout(shapepage);
  PaintBox1 = named(new GraphView(shapepage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  srow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* sside = new QVBoxLayout;
  srow->addLayout(sside);
  sside->addWidget(new QLabel(QStringLiteral("Shape:"), shapepage));
  shapeCombo = named(new QComboBox(shapepage), "shapeCombo");
  sside->addWidget(shapeCombo);
  sside->addWidget(new QLabel(QStringLiteral("Modes:"), shapepage));
  modesSpin = named(new QSpinBox(shapepage), "modesSpin");
  modesSpin->setRange(1, efacoeff::harmonics);
  modesSpin->setValue(5);
  sside->addWidget(modesSpin);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), shapepage), "graphsetButton");
  sside->addWidget(graphsetButton);
  sside->addStretch(1);
  PageControl1->addTab(shapepage, QStringLiteral("Shapes"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  bottom->addStretch();
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));

  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->filledpoly = true;

  connect(rotCheck, &QCheckBox::toggled, this, [this] { rotCheckChange(); });
  connect(modesSpin, &QSpinBox::valueChanged, this, [this] { drawshape(); });
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, [this] {
    // Refilling the list moves its current index, which would draw halfway through the update; the
    // flag mutes those signals.
    if (!filling) drawshape();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (!res.empty()) graphsettings(PaintBox1);
  });
  resize(720, 520);
}

void TefacoeffForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString refusal = efacoeff::checkoutlines(*fresh);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  // Shown once its task starts, or with the results computed at once.
  const int before = published;
  // NotStarted leaves the selection with this method, which must free it. Once started, the run
  // owns it, and the window is shown if a task is under way or the results have already appeared.
  if (compute(fresh, true) == Outcome::NotStarted) freearray(fresh);
  else if (computing() || published != before) show();
}

void TefacoeffForm::rotCheckChange()
{
  // No selection is held before the first results. Afterwards the held one is computed again, and
  // as its rows are the same, the shape list and the chosen shape stay.
  if (arr) compute(arr, false);
}

TefacoeffForm::Outcome TefacoeffForm::compute(TmyarrayP sel, bool fresh)
{
  // Thousands of outlines make a table of as many rows and a list of their names: beyond a few
  // thousand values all is made in the task. An outline that fails (after the library's message)
  // ends the run; the window keeps the selection and the results it showed. A fresh selection is
  // the task's until its results are shown.
  struct Owned {
    TmyarrayP p = nullptr;
    ~Owned() { freearray(p); }
  };
  // The last closure to drop this shared owner frees the selection, so a run that fails or is
  // stopped leaks nothing.
  auto owned = std::make_shared<Owned>();
  if (fresh) owned->p = sel;
  const Tmyarray* in = sel;
  // The widgets are read here, before the work starts, and the closure captures plain values; the
  // work itself may run in a task.
  const bool rotinv = rotCheck->isChecked();
  const int row = fresh ? 0 : shapeCombo->currentIndex(), modes = modesSpin->value();
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  const QStringList names = fresh ? sel->rownames.mid(0, sel->numrows) : QStringList();
  QPointer<TefacoeffForm> self(this);
  // The product is taken in double because rows times columns could overflow an int. 50 rows of
  // 100 columns make 5000 values and run at once; 51 rows make 5100 and go to the task.
  const bool atonce = static_cast<double>(sel->numrows) * sel->numcolumns <= 5000;
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    auto out = std::make_shared<std::vector<efacoeff::Outline>>();
    // The coefficients count for the first 60 % of the progress and the table for the next 35 %:
    // half of the table reports 0.6 + 0.35 * 0.5 = 0.775.
    if (!efacoeff::computeall(*in, rotinv, efacoeff::harmonics, *out, [&keepgoing](double f) { return keepgoing(0.6 * f); }) ||
        !keepgoing(0.6))
      return {};
    if (!efacoeff::fillgrid(*table, *in, *out, [&keepgoing](double f) { return keepgoing(0.6 + 0.35 * f); }) || !keepgoing(0.95))
      return {};
    // With nothing chosen the row is -1 and the drawing is skipped; the results are still shown.
    if (row >= 0 && row < static_cast<int>(out->size())) {
      efacoeff::drawshape(plot.graph(), (*out)[static_cast<std::size_t>(row)], modes);
      if (!plot.draw()) return {};
    }
    if (!keepgoing(1)) return {};
    return [=] {
      // The window may have been closed before the results arrive.
      if (!self) return;
      ++self->published;
      // The exchange empties the owner as the window takes the selection, so it is not freed a
      // second time when the closures go. It must come before M and N2, which are read from the
      // held array.
      if (fresh) self->holdarray(std::exchange(owned->p, nullptr));
      self->res = std::move(*out);
      self->M = self->arr->numrows;
      self->N2 = self->arr->numcolumns / 2;
      self->coeffGrid->take(*table);
      if (fresh) {
        self->filling = true;
        self->shapeCombo->clear();
        self->shapeCombo->addItems(names);
        self->shapeCombo->setCurrentIndex(0);
        self->filling = false;
      }
      if (row >= 0 && row < static_cast<int>(self->res.size())) self->PaintBox1->take(plot);
    };
  });
  // Not started: the selection stays the caller's.
  if (!started) owned->p = nullptr;
  return started ? Outcome::Started : Outcome::NotStarted;
}

void TefacoeffForm::drawshape()
{
  const int row = shapeCombo->currentIndex();
  // An empty list gives index -1, so a change of the modes before the first results draws nothing.
  if (row < 0 || row >= static_cast<int>(res.size())) return;
  efacoeff::drawshape(PaintBox1->graph(), res[static_cast<std::size_t>(row)], modesSpin->value());
  PaintBox1->redraw();
}
