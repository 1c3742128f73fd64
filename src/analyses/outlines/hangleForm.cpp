/*
 * Takes outlines from the data sheet as rows of x/y pairs, has their Fourier coefficients computed
 * in a background task, and shows them as a grid and as a redrawn shape. A sheet is checked row by
 * row before anything is replaced, so a refused one leaves the earlier outlines and results in
 * place. A new sheet and a changed option both go through start(), whose task hands back a closure
 * that stores the outlines if they are new, then the result, then draws. Changing the shape or the
 * number of modes only redraws from the stored result.
 */
#include "analyses/outlines/hangleForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"

ThangleForm::ThangleForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Hangle Fourier shape analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  auto* coeff = new QWidget(TabControl1);
  auto* cbox = new QVBoxLayout(coeff);
  auto* options = new QHBoxLayout;
  cbox->addLayout(options);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Starting point normal.:"), coeff));
  startCombo = named(new QComboBox(coeff), "startCombo");
  // The order must follow hangle::Start, because start() casts the index straight to that enum;
  // index 4 is Hmatch.
  startCombo->addItems({QStringLiteral("None"), QStringLiteral("2nd harmonic"), QStringLiteral("3rd harmonic"),
                        QStringLiteral("4th harmonic"), QStringLiteral("Match all (Hmatch)"), QStringLiteral("Match all (Htree)")});
  startCombo->setCurrentIndex(4);
  left->addWidget(startCombo);
  options->addLayout(left);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Smooth at least N times:"), coeff));
  smoothCombo = named(new QComboBox(coeff), "smoothCombo");
  // These texts are never parsed: start() looks the index up in its own table, so both lists must
  // change together.
  smoothCombo->addItems({"0", "1", "5", "10", "20", "30"});
  smoothCombo->setCurrentIndex(2);
  right->addWidget(smoothCombo);
  options->addLayout(right);
  options->addStretch(1);
  coeffGrid = named(new ResultGrid(coeff), "coeffGrid");
  cbox->addWidget(coeffGrid, 1);
  TabControl1->addTab(coeff, QStringLiteral("Coefficients"));

  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Shape:"), Layout1));
  shapeCombo = named(new QComboBox(Layout1), "shapeCombo");
  side->addWidget(shapeCombo);
  side->addWidget(new QLabel(QStringLiteral("Modes:"), Layout1));
  modeSpin = named(new QSpinBox(Layout1), "modeSpin");
  // M modes use harmonics 2 to M + 1, so the upper limit 25 - 2 = 23 ends at harmonic 24, the last
  // one stored.
  modeSpin->setRange(1, hangle::NCOEFF - 2);
  modeSpin->setValue(5);
  side->addWidget(modeSpin);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Shapes"), "PaintBox1", QSize(381, 346), side);

  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(buttons, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);

  // Connected only after the defaults are set, so filling the controls starts no computation and
  // no drawing.
  connect(startCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::compute);
  connect(smoothCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::compute);
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, &ThangleForm::drawshape);
  connect(modeSpin, &QSpinBox::valueChanged, this, &ThangleForm::drawshape);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  resize(541, 409);
}

QWidget* ThangleForm::currentview() const
{
  return TabControl1->currentIndex() == 0 ? coeffGrid : nullptr;
}

void ThangleForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Frees the array, so it may be used only before holdarray() takes it over.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numcolumns < 8) return refuse(QStringLiteral("At least 8 columns required (four x/y pairs)"));
  std::vector<std::vector<double>> packed;
  for (int i = 1; i <= fresh->numrows; ++i) {
    std::vector<double> v;
    for (int j = 1; j <= fresh->numcolumns; ++j) {
      const double x = fresh->arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // Missing cells are dropped and the rest closes up, so outlines may differ in length: 12
      // columns with the last two empty give 10 values, five points.
      if (!ismissing(x)) v.push_back(x);
    }
    const QString name = fresh->rownames.value(i - 1);
    const int n = static_cast<int>(v.size());
    // A point is a whole x/y pair: a missing cell beside a present one has no point to stand for.
    if (n % 2 != 0 && fresh->numcolumns % 2 == 0)
      return refuse(QStringLiteral("Missing value in outline %1: every point needs both coordinates").arg(name));
    if (n < 8) return refuse(QStringLiteral("At least 8 columns required (four x/y pairs), row ") + name);
    // Reached only when the sheet has an odd number of columns, such as 9 filled cells; with an
    // even number the missing-value test has already returned.
    if (n % 2 != 0) return refuse(QStringLiteral("Even number of columns required (x/y pairs), row ") + name);
    // Fewer than three distinct points give no direction to the chords.
    if (hangle::distinctpoints(v) < 3)
      return refuse(QStringLiteral("At least three distinct points required, row ") + name);
    packed.push_back(std::move(v));
  }
  holdarray(fresh);
  show();
  start(std::make_shared<const std::vector<std::vector<double>>>(std::move(packed)), arr->rownames, true);
}

void ThangleForm::compute()
{
  // rows stays empty until a first run has been published, so the options can be changed before
  // then without effect.
  if (rows.empty() || computing()) return;
  // The task gets its own copy, so it never reads the member from another thread.
  start(std::make_shared<const std::vector<std::vector<double>>>(rows), names, false);
}

void ThangleForm::start(std::shared_ptr<const std::vector<std::vector<double>>> outlines, const QStringList& rownames,
                        bool fresh)
{
  static const int smoothing[] = {0, 1, 5, 10, 20, 30};
  // The clamp keeps an index of -1 (no selection) inside the table; index 2 gives 5 smoothings.
  const int NADJ = smoothing[std::clamp(smoothCombo->currentIndex(), 0, 5)];
  const auto from = static_cast<hangle::Start>(std::clamp(startCombo->currentIndex(), 0, 5));
  // Thousands of outlines take minutes: the fits and the matching run in a task, and the window
  // shows its earlier outlines and results until the new ones arrive.
  QPointer<ThangleForm> self(this);
  runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    auto out = std::make_shared<std::pair<hangle::Result, hangle::Notes>>();
    // A stopped run returns an empty publisher, leaving the earlier outlines and results
    // untouched.
    if (!hangle::compute(*outlines, rownames, from, NADJ, out->first, out->second, ctx.keepgoing())) return {};
    return [self, out, outlines, rownames, fresh] {
      // The window may have been destroyed while the task ran; the QPointer is then null.
      if (!self) return;
      // Must precede publish(), which labels the grid from names and draws the shape selected in
      // the refilled list.
      if (fresh) self->takeoutlines(*outlines, rownames);
      self->publish(std::move(out->first), out->second);
    };
  });
}

void ThangleForm::takeoutlines(const std::vector<std::vector<double>>& outlines, const QStringList& rownames)
{
  rows = outlines;
  names = rownames;
  // Clearing and refilling the list would otherwise signal drawshape() while res still belongs to
  // the previous outlines.
  const QSignalBlocker block(shapeCombo);
  shapeCombo->clear();
  shapeCombo->addItems(names);
  shapeCombo->setCurrentIndex(0);
  PaintBox1->resetGraph();
}

void ThangleForm::publish(hangle::Result&& fresh, const hangle::Notes& notes)
{
  res = std::move(fresh);
  hangle::fillgrid(coeffGrid->grid(), res, names);
  // Set before the drawshape() call below, which returns at once while it is false.
  done = true;
  if (!notes.lines.isEmpty()) dialogs().warning(notes.lines.join(QLatin1Char('\n')));
  if (!notes.failed.isEmpty())
    dialogs().error(QStringLiteral("The spline fit did not settle; left out: ") + onelinetext(notes.failed.join(QStringLiteral(", "))));
  drawshape();
}

void ThangleForm::drawshape()
{
  if (!done) return;
  QString message;
  // Outlines count from 1 and list entries from 0, so the first entry asks for outline 1.
  if (!hangle::drawshape(PaintBox1->graph(), res, shapeCombo->currentIndex() + 1, modeSpin->value(), message)) {
    if (!message.isEmpty()) dialogs().error(message);
    return;
  }
  PaintBox1->redraw();
}
