/*
 * Builds the tabbed window and runs the repeated-measures tests on the selected block. execute()
 * checks the block, takes its data and frees it, then computes reports and grids into shared
 * objects without touching the widgets. The publisher returned by that step puts them into the
 * window and keeps the results as members, from which fillwilcox() redraws the pairwise grid
 * without testing again.
 */
#include "analyses/anova/onewayRepmeasForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TonewayrepmeasForm::TonewayrepmeasForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Several-sample repeated measures tests"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  // The label or combo is created without a parent, so it is given to the page here before it goes
  // above the grid.
  auto gridpage = [this](const char* tab, QWidget* top, const char* name) {
    auto* page = new QWidget(TabControl1);
    auto* lay = new QVBoxLayout(page);
    top->setParent(page);
    lay->addWidget(top, 0, Qt::AlignLeft);
    auto* grid = named(new ResultGrid(page), name);
    grid->setDefaultColumnWidth(100);
    lay->addWidget(grid, 1);
    TabControl1->addTab(page, QString::fromLatin1(tab));
    return grid;
  };
  anova_HTMLText = named(new ReportView(TabControl1), "anova_HTMLText");
  TabControl1->addTab(anova_HTMLText, QStringLiteral("Repeated-measures ANOVA"));
  Label8 = named(new QLabel(QStringLiteral("Tukey's Q below the diagonal, p(same) above the diagonal. Significant comparisons are pink.")),
                 "Label8");
  Grid1 = gridpage("Tukey's pairwise", Label8, "Grid1");
  friedman_HTMLText = named(new ReportView(TabControl1), "friedman_HTMLText");
  TabControl1->addTab(friedman_HTMLText, QStringLiteral("Friedman test"));
  mannwhitCombo = named(new QComboBox, "mannwhitCombo");
  mannwhitCombo->addItems({QStringLiteral("Raw p values, uncorrected significance"),
                           QStringLiteral("Raw p values, sequential Bonferroni significance"),
                           QStringLiteral("Bonferroni corrected p values"), QStringLiteral("Wilcoxon W")});
  Grid2 = gridpage("Wilcoxon pairwise", mannwhitCombo, "Grid2");

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch(1);
  outer->addLayout(bottom);
  // Connected after the items are added: the first item moves the current index from -1 to 0,
  // which would otherwise call fillwilcox() during construction.
  connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] { fillwilcox(); });
  resize(600, 409);
}

void TonewayrepmeasForm::execute()
{
  if (computing()) return;
  TmyarrayP sel = nullptr;
  if (!mainForm || !mainForm->getarray(sel, false)) return;
  // From here until the data are taken, each early exit must go through this, so that sel is freed
  // as well as the message shown.
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(sel);
  };
  const int n = sel->numrows, k = sel->numcolumns;
  if (k < 2 || n < 3) return refuse("Need at least two columns and three rows for repeated-measures ANOVA");
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t)
      if (ismissing(sel->arr[s][t])) return refuse("Missing values not supported for repeated measures ANOVA");
  // The matrix is moved, not copied, so this must follow the checks that read sel->arr. The lambda
  // below copies only the shared pointer, which keeps the data alive after sel is freed.
  auto x = std::make_shared<const TarrayDD>(std::move(sel->arr));
  const QStringList columnnames = sel->colnames.mid(0, k);
  freearray(sel);
  // A signed-rank test for every pair of dozens of columns of thousands of rows: in a task beyond
  // a few thousand values, with the reports and tables.
  const int shown = std::max(mannwhitCombo->currentIndex(), 0);
  auto tukey = std::make_shared<CellGrid>(), pairwise = std::make_shared<CellGrid>();
  QPointer<TonewayrepmeasForm> self(this);
  // The product is taken in double so that a large block cannot overflow int. 1000 rows by 5
  // columns (5000) run at once, 1001 by 5 (5005) in a task.
  const bool atonce = static_cast<double>(n) * k <= 5000;
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    struct Outcome {
      repmeas::Anova res;
      repmeas::Friedman fr;
      anova::Pairwise wilcox;
      std::string error;
      bool anova = false;
      QString anovareport, friedmanreport;
    };
    auto out = std::make_shared<Outcome>();
    out->anova = repmeas::computeanova(*x, n, k, out->res, out->error);
    // A failed ANOVA does not end the run: its report and Tukey grid stay empty, and the rank
    // tests still follow.
    if (out->anova) {
      out->anovareport = QString::fromStdString(repmeas::anovareport(out->res));
      repmeas::filltukey(*tukey, columnnames, out->res);
    }
    if (!keepgoing(0.05)) return {};
    out->fr = repmeas::friedman(*x, n, k);
    out->friedmanreport = QString::fromStdString(repmeas::friedmanreport(out->fr));
    if (!keepgoing(0.1)) return {};
    // Maps the pairwise share onto the remaining progress: half the work done gives 0.1 + 0.9 *
    // 0.5 = 0.55.
    out->wilcox = repmeas::wilcoxonpairs(*x, n, k, [&keepgoing](double f) { return keepgoing(0.1 + 0.9 * f); });
    // A stop leaves wilcox incomplete, so it is asked again before the result is used; the empty
    // publisher leaves the window's results alone.
    if (!keepgoing(1)) return {};
    if (out->wilcox.k >= 2) anova::fillpairwise(*pairwise, columnnames, out->wilcox, shown, 4);
    return [=] {
      // The form may be destroyed before the results arrive; the QPointer is then null.
      if (!self) return;
      if (!out->anova) dialogs().error(QString::fromStdString(out->error));
      self->names = columnnames;
      self->res = std::move(out->res);
      self->fr = std::move(out->fr);
      self->wilcox = std::move(out->wilcox);
      // No table or comparisons of earlier data beside the new rank tests.
      self->anova_HTMLText->setReport(out->anovareport);
      self->Grid1->take(*tukey);
      self->friedman_HTMLText->setReport(out->friedmanreport);
      self->Grid2->take(*pairwise);
    };
  });
  if (started) show();
}

void TonewayrepmeasForm::fillwilcox()
{
  // Without pairwise results there is nothing to redraw when the combo changes.
  if (wilcox.k < 2) return;
  anova::fillpairwise(Grid2->grid(), names, wilcox, std::max(mannwhitCombo->currentIndex(), 0), 4);
}
