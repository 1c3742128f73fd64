#include "analyses/regression/linmultimultiForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <utility>

#include "analyses/regression/linmultimulti.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TlinmultimultiForm::TlinmultimultiForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate multiple linear regression"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = named(new QGroupBox(QStringLiteral("Overall MANOVA"), Layout1), "Panel1");
  auto* tl = new QGridLayout(top);
  auto value = [&](int col, const char* name, const char* caption) {
    tl->addWidget(new QLabel(QString::fromLatin1(caption), top), 0, 2 * col);
    auto* l = named(new QLabel(top), name);
    l->setMinimumWidth(60);
    tl->addWidget(l, 0, 2 * col + 1);
    return l;
  };
  lambdaLabel = value(0, "lambdaLabel", "Wilks' lambda:");
  FLabel = value(1, "FLabel", "F:");
  df1Label = value(2, "df1Label", "df1:");
  df2Label = value(3, "df2Label", "df2:");
  pregLabel = value(4, "pregLabel", "p(regression)");
  tl->setColumnStretch(10, 1);
  outer->addWidget(top);
  missingLabel = named(new QLabel(Layout1), "missingLabel");
  missingLabel->hide();
  outer->addWidget(missingLabel);
  Grid1 = named(new ResultGrid(Layout1), "Grid1");
  Grid1->setFixed(0, 0);
  Grid1->setDefaultColumnWidth(95);
  outer->addWidget(Grid1, 1);
  setmainview(Grid1);
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  resize(740, 520);
}

void TlinmultimultiForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Linear regression"), QStringLiteral("Number of dependent vars:"), QString());
  int k = 0;
  // The answer is checked before anything is sized from it; a refusal keeps the window's results.
  if (!answer || answer->isEmpty() || !strtoint(*answer, k)) {
    mainForm->freearray(fresh);
    return;
  }
  const QString refused = linmultimulti::refusal(fresh->numrows, fresh->numcolumns, k);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    mainForm->freearray(fresh);
    return;
  }
  // Regressions of dozens of columns on thousands of rows: in a task beyond a few thousand values.
  // The record is not kept (nothing is recomputed from this window): the task takes its rows,
  // not a copy made on the UI thread.
  auto data = std::make_shared<const Tmyarray>(std::move(*fresh));
  mainForm->freearray(fresh);
  auto table = std::make_shared<CellGrid>();
  QPointer<TlinmultimultiForm> self(this);
  const bool opening = !isVisible();
  const bool atonce = static_cast<double>(data->numrows) * data->numcolumns <= 5000;
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    auto labels = std::make_shared<linmultimulti::Labels>();
    QList<int> sections;
    const bool computed = linmultimulti::compute(*data, k, *table, *labels, sections, keepgoing);
    // A stop leaves the window as it was.
    if (!keepgoing(1)) return {};
    if (!computed)
      return [self, opening, atonce] {
        if (!self) return;
        self->err = 1;
        if (atonce) return;
        self->nothingshown();
        if (opening) self->hide();
      };
    return [=] {
      if (!self) return;
      self->err = 0;
      self->depn = k;
      self->n = data->numrows;
      self->p = data->numcolumns - k;
      self->Grid1->take(*table);
      self->Grid1->setMergedRows(sections);
      self->lambdaLabel->setText(labels->lambda);
      self->FLabel->setText(labels->F);
      self->df1Label->setText(labels->df1);
      self->df2Label->setText(labels->df2);
      self->pregLabel->setText(labels->preg);
      self->missingLabel->setText(QStringLiteral("Missing values: ") + labels->missing);
      self->missingLabel->setVisible(!labels->missing.isEmpty());
      self->show();
    };
  });
  // A new window shows its Cancel while it computes; one that computes at once shows its results.
  if (started && !atonce) show();
}
