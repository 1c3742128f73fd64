#include "analyses/anova/onewayRepmeasForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TonewayrepmeasForm::TonewayrepmeasForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Several-sample repeated measures tests"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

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
  bottom->addStretch(1);
  outer->addLayout(bottom);
  connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] { fillwilcox(); });
  resize(600, 409);
}

void TonewayrepmeasForm::execute()
{
  TmyarrayP sel = nullptr;
  if (!mainForm || !mainForm->getarray(sel, false)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(sel);
  };
  const int n = sel->numrows, k = sel->numcolumns;
  if (k < 2 || n < 3) return refuse("Need at least two columns and three rows for repeated-measures ANOVA");
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t)
      if (ismissing(sel->arr[s][t])) return refuse("Missing values not supported for repeated measures ANOVA");
  const TarrayDD x = sel->arr;
  names = sel->colnames.mid(0, k);
  freearray(sel);

  std::string error;
  if (repmeas::computeanova(x, n, k, res, error)) {
    anova_HTMLText->setReport(QString::fromStdString(repmeas::anovareport(res)));
    repmeas::filltukey(Grid1->grid(), names, res);
  } else {
    dialogs().error(QString::fromStdString(error));
    // No table or comparisons of earlier data beside the new rank tests.
    anova_HTMLText->setReport(QString());
    Grid1->grid().setSize(0, 0);
  }
  fr = repmeas::friedman(x, n, k);
  friedman_HTMLText->setReport(QString::fromStdString(repmeas::friedmanreport(fr)));
  wilcox = repmeas::wilcoxonpairs(x, n, k);
  fillwilcox();
  show();
}

void TonewayrepmeasForm::fillwilcox()
{
  if (wilcox.k < 2) return;
  anova::fillpairwise(Grid2->grid(), names, wilcox, std::max(mannwhitCombo->currentIndex(), 0), 4);
}
