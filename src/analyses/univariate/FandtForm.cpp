/*
 * Builds the window with six edits, a button and a report, and hands the edits' texts unparsed to
 * Fandt::report when the button is clicked. The returned text goes into the report view whether it
 * is a result or a refusal, so the window itself needs no error handling.
 */
#include "analyses/univariate/FandtForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/univariate/Fandt.h"
#include "widgets/ReportView.h"

TFandtForm::TFandtForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("F and t tests from entered parameters"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Sample 1"), Layout1), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Sample 2"), Layout1), 0, 1);
  const char* labels[] = {"Mean:", "Variance:", "N:"};
  // Addresses of the member pointers, so that one loop can create the edits and store each in its
  // member.
  QLineEdit** edits[2][3] = {{&mean1Edit, &var1Edit, &N1Edit}, {&mean2Edit, &var2Edit, &N2Edit}};
  const char* names[2][3] = {{"mean1Edit", "var1Edit", "N1Edit"}, {"mean2Edit", "var2Edit", "N2Edit"}};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 3; ++k) {
      // Row 0 holds the sample headings; each label sits directly above its edit. For the variance
      // (k = 1) that is label row 3 and edit row 4.
      grid->addWidget(new QLabel(QString::fromLatin1(labels[k]), Layout1), 1 + 2 * k, s);
      *edits[s][k] = named(new QLineEdit(Layout1), names[s][k]);
      grid->addWidget(*edits[s][k], 2 + 2 * k, s);
    }
  outer->addLayout(grid);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  outer->addWidget(computeButton, 0, Qt::AlignLeft);
  p_HTMLText = addmainreport(outer, "p_HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(computeButton, &QPushButton::clicked, this, &TFandtForm::computeButtonClick);
  resize(460, 400);
}

void TFandtForm::execute()
{
  show();
  raise();
}

void TFandtForm::computeButtonClick()
{
  auto text = [](QLineEdit* e) { return e->text().toStdString(); };
  p_HTMLText->setReport(QString::fromStdString(Fandt::report(text(mean1Edit), text(var1Edit), text(N1Edit), text(mean2Edit),
                                                             text(var2Edit), text(N2Edit))));
}
