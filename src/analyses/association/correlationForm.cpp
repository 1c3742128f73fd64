/*
 * Builds the correlation window and keeps its table and matrix plot in step with the chosen
 * options. A menu command brings in a new data matrix and an option change reuses the held one;
 * both end in start, which runs the calculation as a task. The task hands back a publisher that
 * stores the results in the form and then refreshes both views. Options that only change the
 * presentation work from the stored table t, while a new statistic or a first request for
 * permutation p values computes again. Until a result is published, havedata stays false and both
 * views are left alone.
 */
#include "analyses/association/correlationForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

namespace {

template <class T>
T* named(T* w, const char* name)
{
  // Returning the same pointer lets a widget be created, named and assigned in one expression.
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A group box of exclusive choices, the first checked.
QGroupBox* choices(QWidget* parent, const char* title, std::vector<std::pair<QRadioButton**, std::pair<const char*, const char*>>> items)
{
  // The items carry the addresses of the form's button pointers, so the loop fills those fields as
  // it builds the box. The list must not be empty, since its first entry is dereferenced to be
  // checked.
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* lay = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (auto& [button, text] : items) {
    *button = named(new QRadioButton(QString::fromUtf8(text.second), box), text.first);
    group->addButton(*button);
    lay->addWidget(*button);
  }
  (*items.front().first)->setChecked(true);
  return box;
}

} // namespace

TcorrelationForm::TcorrelationForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Correlation"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);
  TabControl1 = addtabs(row, "TabControl1");

  auto* tablepage = new QWidget(TabControl1);
  auto* tlay = new QVBoxLayout(tablepage);
  corrGrid = named(new ResultGrid(tablepage), "corrGrid");
  corrGrid->setDefaultColumnWidth(80);
  // Every cell, the column names included, starts at its left edge.
  corrGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  corrGrid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tlay->addWidget(corrGrid, 1);
  noteLabel = named(new QLabel(tablepage), "noteLabel");
  tlay->addWidget(noteLabel);
  TabControl1->addTab(tablepage, QStringLiteral("Table"));

  auto* plotpage = new QWidget(TabControl1);
  auto* prow = new QHBoxLayout(plotpage);
  PaintBox1 = named(new GraphView(plotpage), "PaintBox1");
  PaintBox1->setMinimumSize(388, 408);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* pside = new QVBoxLayout;
  pside->addWidget(choices(plotpage, "Significance",
                           {{&pnoneRadio, {"pnoneRadio", "None"}},
                            {&pcrossRadio, {"pcrossRadio", "p>0.05 crossed"}},
                            {&pblankRadio, {"pblankRadio", "p>0.05 blank"}},
                            {&ppinkRadio, {"ppinkRadio", "p<0.05 boxed"}}}));
  diagonalCheck = named(new QCheckBox(QStringLiteral("Main diagonal"), plotpage), "diagonalCheck");
  lowerCheck = named(new QCheckBox(QStringLiteral("Lower triangle"), plotpage), "lowerCheck");
  ellipseCheck = named(new QCheckBox(QStringLiteral("Ellipses"), plotpage), "ellipseCheck");
  diagonalCheck->setChecked(true);
  lowerCheck->setChecked(true);
  for (QCheckBox* c : {diagonalCheck, lowerCheck, ellipseCheck}) pside->addWidget(c);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), plotpage), "graphsetButton");
  pside->addWidget(graphsetButton);
  pside->addStretch(1);
  prow->addLayout(pside);
  TabControl1->addTab(plotpage, QStringLiteral("Plot"));

  auto* side = new QVBoxLayout;
  side->addWidget(choices(Layout1, "Correlation statistic",
                          {{&pearsonRadio, {"pearsonRadio", "Linear r (Pearson)"}},
                           {&spearmanDRadio, {"spearmanDRadio", "Spearman's D"}},
                           {&spearmanRSRadio, {"spearmanRSRadio", "Spearman's rs"}},
                           {&kendallRadio, {"kendallRadio", "Kendall's tau"}},
                           {&polyserialRadio, {"polyserialRadio", "Polyserial rho"}},
                           {&partialRadio, {"partialRadio", "Partial linear"}}}));
  side->addWidget(choices(Layout1, "Table format",
                          {{&stat_and_pRadio, {"stat_and_pRadio", "Statistic \\ p(uncorr)"}},
                           {&statisticRadio, {"statisticRadio", "Statistic"}},
                           {&pRadio, {"pRadio", "p(uncorr)"}},
                           {&permutRadio, {"permutRadio", "Permutation p"}}}));
  bonfCheck = named(new QCheckBox(QStringLiteral("Bonferroni correction"), Layout1), "bonfCheck");
  side->addWidget(bonfCheck);
  side->addStretch(1);
  row->addLayout(side);

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/correlation.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);
  outer->addLayout(bottom);

  // Connected only after the widgets have their initial checks, so building the window starts no
  // calculation. Switching buttons emits toggled twice, once for the button released and once for
  // the one pressed; testing `on` gives one recalculation per change.
  for (QRadioButton* r : {pearsonRadio, spearmanDRadio, spearmanRSRadio, kendallRadio, polyserialRadio, partialRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) recalc();
    });
  // These three formats only rewrite the text from t. The permutation format is connected
  // separately because it may need a calculation first.
  for (QRadioButton* r : {stat_and_pRadio, statisticRadio, pRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) filltable();
    });
  connect(permutRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || !havedata) return;
    // The permutation p values are computed when first shown.
    if (t.haveperm) filltable();
    else recalc();
  });
  // The correction changes neither coefficients nor stored p values, so both views are refreshed
  // without computing again.
  connect(bonfCheck, &QCheckBox::toggled, this, [this] {
    filltable();
    columnsplot();
  });
  for (QRadioButton* r : {pnoneRadio, pcrossRadio, pblankRadio, ppinkRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) columnsplot();
    });
  for (QCheckBox* c : {diagonalCheck, lowerCheck, ellipseCheck}) connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (haveplot) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

correlation::Statistic TcorrelationForm::statistic() const
{
  using S = correlation::Statistic;
  // Pearson is the fallback when none of the other five buttons is checked.
  if (spearmanDRadio->isChecked()) return S::SpearmanD;
  if (spearmanRSRadio->isChecked()) return S::SpearmanRs;
  if (kendallRadio->isChecked()) return S::Kendall;
  if (polyserialRadio->isChecked()) return S::Polyserial;
  if (partialRadio->isChecked()) return S::Partial;
  return S::Pearson;
}

correlation::Format TcorrelationForm::format() const
{
  using F = correlation::Format;
  if (statisticRadio->isChecked()) return F::Stat;
  if (pRadio->isChecked()) return F::P;
  if (permutRadio->isChecked()) return F::Permutation;
  return F::StatAndP;
}

void TcorrelationForm::execute()
{
  // Tested before the selection is read, so a running task leaves the held data as they are.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A selection of 2 rows and 5 columns is refused, 3 rows and 2 columns is enough. The refused
  // array is freed here because holdarray has not taken it yet; the data held before stay in
  // place.
  if (fresh->numrows < 3 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 3 rows and 2 columns required"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  show();
  start(*fresh);
}

void TcorrelationForm::recalc()
{
  // havedata is set only by a published result, so an option changed before the first one has no
  // effect here. It takes part in the next execute, because start reads the buttons itself.
  if (!havedata || computing()) return;
  start(*arr);
}

void TcorrelationForm::start(const Tmyarray& from)
{
  // The options, sizes and names are gathered here, before the task starts, so the calculation
  // never reads a widget and a button changed meanwhile cannot mix two settings in one result.
  const int rows = from.numrows, cols = from.numcolumns;
  auto data = std::make_shared<const TarrayDD>(from.arr);
  const QStringList colnames = from.colnames.mid(0, cols);
  const correlation::Statistic s = statistic();
  const bool permutation = permutRadio->isChecked();
  QPointer<TcorrelationForm> self(this);
  runtask([self, data, rows, cols, colnames, s, permutation](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<correlation::Table>();
    std::string error;
    if (!correlation::compute(*data, rows, cols, s, permutation, *fresh, error, context.keepgoing())) {
      // An empty error means the calculation was stopped: the empty publisher changes nothing and
      // the earlier results stay. A refusal with a message also leaves t untouched.
      if (error.empty()) return {};
      return context.refuse(QString::fromStdString(error));
    }
    return [self, fresh, rows, cols, colnames] {
      // The window may have been destroyed while the task ran; the QPointer is null then and the
      // result is dropped.
      if (!self) return;
      // A warning does not discard the table: the pairs that could be computed are still shown
      // after the message.
      if (!fresh->warning.empty()) dialogs().error(QString::fromStdString(fresh->warning));
      // Sizes, names and t are replaced together before either view is refreshed, since both views
      // compare t.N with N and label t with names.
      self->havedata = true;
      self->M = rows;
      self->N = cols;
      self->names = colnames;
      self->t = std::move(*fresh);
      self->noteLabel->setText(self->t.imputed ? QStringLiteral("Missing values were replaced by the means of their columns")
                                               : QString());
      self->filltable();
      self->columnsplot();
    };
  });
}

void TcorrelationForm::filltable()
{
  if (!havedata || t.N != N) return;
  correlation::filltable(corrGrid->grid(), t, names, format(), bonfCheck->isChecked());
}

void TcorrelationForm::columnsplot()
{
  if (!havedata || t.N != N) return;
  correlation::PlotOptions o;
  // The numbers are those of PlotOptions::significance. With pblankRadio checked, the first test
  // fails and the second gives 2; no mark at all gives 0.
  o.significance = pcrossRadio->isChecked() ? 1 : pblankRadio->isChecked() ? 2 : ppinkRadio->isChecked() ? 3 : 0;
  o.diagonal = diagonalCheck->isChecked();
  o.lower = lowerCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.bonferroni = bonfCheck->isChecked();
  correlation::matrixplot(PaintBox1->graph(), t, names, o);
  PaintBox1->redraw();
  // From here on the graph settings button has a plot to work on.
  haveplot = true;
}
