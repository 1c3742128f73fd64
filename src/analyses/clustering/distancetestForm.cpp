/*
 * Builds the controls of the distance-based test windows and turns their state into what a
 * computation needs and what the pairwise table shows. The widget pointers stay null until
 * addtestoptions, addcountoptions or addpairwisepage creates the widgets, so permutations,
 * taskcontext and fillpairwise need those calls first. For a run, taskcontext readies the measure
 * and copies the mixed measures out, and intask binds that context to the copy and to the task's
 * progress.
 */
#include "analyses/clustering/distancetestForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

DistanceTestForm::DistanceTestForm(QWidget* owner) : AnalysisForm(owner) {}

void DistanceTestForm::addtestoptions(QBoxLayout* into, const QString& caption)
{
  auto* top = new QHBoxLayout;
  into->addLayout(top);
  top->addWidget(new QLabel(QStringLiteral("Similarity index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::A));
  top->addWidget(corrCombo);
  addcountoptions(top, caption);
  // The index takes effect with the next run: after a stopped run it names the results shown.
  resultsettings({corrCombo});
}

void DistanceTestForm::addcountoptions(QBoxLayout* into, const QString& caption)
{
  into->addWidget(new QLabel(QStringLiteral("Permutation N:"), Layout1));
  NEdit = named(new QLineEdit(QStringLiteral("9999"), Layout1), "NEdit");
  NEdit->setAlignment(Qt::AlignRight);
  into->addWidget(NEdit);
  recomputeButton = named(new QPushButton(caption, Layout1), "recomputeButton");
  into->addWidget(recomputeButton);
  into->addStretch(1);
  addstartbutton(recomputeButton);
  connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(nullptr); });
  // The count takes effect with the next run: after a stopped run it is that of the results shown.
  resultsettings({NEdit});
}

// A position outside the list gives an empty name, since value() then returns a default string.
// The arg call applies to the middle literal alone, so a percent sign in the label stays as it is.
QString DistanceTestForm::indexline(const QString& label, MeasureList list, int position, int x)
{
  return QStringLiteral("<b>") + label + QStringLiteral(":</b><ind x=\"%1\">").arg(x) + measureCaptions(list).value(position) +
         QStringLiteral("<br>");
}

bool DistanceTestForm::permutations(int& P)
{
  // Zero passes both checks, so callers must cope with a count of no permutations.
  if (!strtoint(NEdit->text(), P)) return false;
  if (P < 0) {
    dialogs().error(QStringLiteral("The number of permutations can not be negative"));
    return false;
  }
  return true;
}

bool DistanceTestForm::taskcontext(const Tmyarray& sel, permtest::MeasureContext& mc, MixedMeasures& measures)
{
  mc = permtest::MeasureContext();
  // A combo without a choice reports -1, which becomes 0, the first measure.
  mc.position = std::max(corrCombo->currentIndex(), 0);
  mc.datatypes = sel.datatypes;
  if (!preparemeasure(MeasureList::A, mc.position, sel.numrows, sel.numcolumns, sel.datatypes, this, mixed)) return false;
  measures = mixed;
  mc.asked = true;
  return true;
}

permtest::MeasureContext DistanceTestForm::intask(permtest::MeasureContext ready, MixedMeasures& own, TaskContext& task)
{
  ready.mixed = &own;
  // The distances' own progress f is scaled to their share: f = 0.5 reports 0.25 and f = 1 reports
  // 0.5. The callback holds task by reference, so the context must not outlive it.
  ready.keepgoing = [&task](double f) { return task.step(distanceshare * f, 1.0); };
  return ready;
}

void DistanceTestForm::addpairwisepage(QTabWidget* tabs, const QString& valuesview)
{
  auto* page = new QWidget(tabs);
  auto* box = new QVBoxLayout(page);
  pairwiseCombo = named(new QComboBox(page), "pairwiseCombo");
  pairwiseCombo->addItems({QStringLiteral("p-values, uncorrected significance"),
                           QStringLiteral("p-values, sequential Bonferroni significance"),
                           QStringLiteral("Bonferroni-corrected p values"), valuesview});
  box->addWidget(pairwiseCombo);
  pairGrid = named(new ResultGrid(page), "pairGrid");
  box->addWidget(pairGrid, 1);
  tabs->addTab(page, QStringLiteral("Pairwise"));
}

void DistanceTestForm::fillpairwise(const QStringList& names, const TarrayDD& pvals, const TarrayDD& bonfvals,
                                    const TarrayDD& values, const TarrayII& seqbonf, double untested)
{
  const int k = static_cast<int>(names.size());
  const int view = std::max(pairwiseCombo->currentIndex(), 0);
  // Views 0 and 1 show the same p values and differ only in their marks.
  const TarrayDD& shown = view == 2 ? bonfvals : view == 3 ? values : pvals;
  TarrayII marks = newimatrix(k, k);
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= k; ++b) {
      if (a == b || pvals[a][b] == untested) continue;
      // The limit is strict, so a p of exactly 0.05 stays unmarked; view 3 sets no marks.
      if (view == 0) marks[a][b] = pvals[a][b] < 0.05;
      else if (view == 1) marks[a][b] = seqbonf[a][b];
      else if (view == 2) marks[a][b] = bonfvals[a][b] < 0.05;
    }
  CellGrid& grid = pairGrid->grid();
  fillpairwisegrid(grid, names, shown, 4, marks);
  CellGridUpdate update(grid);
  // Blanking comes after the fill, which would otherwise overwrite it. The test reads pvals in
  // each view, so an untested pair's statistic is hidden too.
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= k; ++b)
      if (a != b && (pvals[a][b] == untested || std::isnan(shown[a][b]))) grid.setCell(a, b, QString());
}
