#include "analyses/diversity/distinctForm.h"

#include <QBoxLayout>

#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"
#include "workbench/reportmarkup.h"

TdistinctForm::TdistinctForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Taxonomic distinctness with pooled 95% conf."));
  auto* outer = new QVBoxLayout(Layout1);
  distinctGrid = named(new ResultGrid(Layout1), "distinctGrid");
  outer->addWidget(distinctGrid, 1);
  setmainview(distinctGrid);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(560, 300);
}

void TdistinctForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numrows <= 1) return refuse(QStringLiteral("At least two rows must be selected"));
  if (fresh->numgroups < 1) return refuse(QStringLiteral("At least one Group column must be included"));
  const QString counts = distinct::checkcounts(fresh->arr, fresh->numrows, fresh->numcolumns);
  if (!counts.isEmpty()) return refuse(counts);
  std::vector<TarrayI> groups;
  for (int h = 1; h <= std::min(fresh->numgroups, 6); ++h) groups.push_back(fresh->groupnums(h));
  const TarrayDD w = distinct::weights(groups, fresh->numrows);
  const std::vector<distinct::Sample> s = distinct::compute(fresh->arr, fresh->numrows, fresh->numcolumns, w);
  const QStringList names = fresh->colnames.mid(0, fresh->numcolumns);
  distinct::fillgrid(distinctGrid->grid(), s, names);
  // Subsamples that drew fewer than two taxa define neither index and are left out of the limits.
  QStringList setaside;
  for (int j = 1; j < static_cast<int>(s.size()); ++j)
    if (s[static_cast<std::size_t>(j)].setaside > 0)
      setaside << QStringLiteral("%1: %2").arg(onelinetext(names.value(j - 1))).arg(s[static_cast<std::size_t>(j)].setaside);
  freearray(fresh);
  show();
  if (!setaside.isEmpty())
    dialogs().information(QStringLiteral("Subsamples with fewer than two taxa, left out of the limits (of %1): %2")
                              .arg(distinct::replicates)
                              .arg(setaside.join(QStringLiteral(", "))));
}
