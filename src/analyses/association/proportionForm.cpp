/*
 * Lays out a report beside three text edits and a button, and fills the report when the button is
 * clicked. The typed text is passed to proportion::report as it stands, so this form neither
 * parses nor checks it, and whatever comes back is shown as the report.
 */
#include "analyses/association/proportionForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/shared/proportion.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"

TproportionForm::TproportionForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Single proportion"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* middle = new QHBoxLayout;
  p_HTMLText = named(new ReportView(Layout1), "p_HTMLText");
  middle->addWidget(p_HTMLText, 1);
  setmainview(p_HTMLText);
  auto* Panel2 = named(new QWidget(Layout1), "Panel2");
  auto* right = new QVBoxLayout(Panel2);
  // Stacks a label and its edit in the right-hand column and returns the edit for the caller to
  // keep in a member; the calls below therefore fix the order on screen.
  auto addedit = [&](const char* labelname, const char* label, const char* name, const QString& text) {
    right->addWidget(named(new QLabel(QString::fromLatin1(label), Panel2), labelname));
    auto* e = named(new QLineEdit(text, Panel2), name);
    e->setMaximumWidth(120);
    right->addWidget(e);
    return e;
  };
  obsEdit = addedit("Label1", "Observed proportion:", "obsEdit", QStringLiteral("0"));
  nEdit = addedit("Label2", "Total sample size N:", "nEdit", QStringLiteral("0"));
  hypEdit = addedit("Label3", "Hypothetical proportion:", "hypEdit", QString::fromStdString(formatresult(0.5, 15)));
  tcomputeButton = named(new QPushButton(QStringLiteral("Compute"), Panel2), "tcomputeButton");
  right->addWidget(tcomputeButton);
  right->addStretch(1);
  middle->addWidget(Panel2);
  outer->addLayout(middle, 1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/proportion.htm"));
  connect(tcomputeButton, &QPushButton::clicked, this, &TproportionForm::tcomputeButtonClick);
  resize(520, 300);
}

void TproportionForm::execute()
{
  show();
  raise();
  // Clears the result of an earlier use, while the edits keep what was typed.
  p_HTMLText->setReport(QString());
}

// Changing an edit does not touch the report, which keeps the previous result until the next
// click.
void TproportionForm::tcomputeButtonClick()
{
  p_HTMLText->setReport(QString::fromStdString(
      proportion::report(obsEdit->text().toStdString(), nEdit->text().toStdString(), hypEdit->text().toStdString())));
}
