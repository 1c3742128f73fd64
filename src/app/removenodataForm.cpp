/*
 * Offers eight tick boxes, four kinds of uninformative line for rows and the same four for
 * columns, and removes the ticked kinds from the active workbook. The window is not modal: execute
 * only shows it, and the boxes and the workbook are read when the remove button is clicked. Both
 * buttons end by closing the window, which also destroys it.
 */
#include "app/removenodataForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "workbench/sheetremove.h"
#include "workbench/workbook.h"

namespace {

QCheckBox* check(QWidget* parent, const char* name, const char* text)
{
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(QString::fromUtf8(name));
  return box;
}

} // namespace

TremovenodataForm::TremovenodataForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  // Closing deletes the form, so it must be created with new, and a pointer kept to it is invalid
  // once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  setWindowTitle(QStringLiteral("Remove uninformative rows/columns"));
  resize(324, 182);
  Label1 = new QLabel(QStringLiteral("Remove:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  allzerorowCheck = check(this, "allzerorowCheck", "All-zero rows");
  allmissrowCheck = check(this, "allmissrowCheck", "All-missing rows");
  singletonrowCheck = check(this, "singletonrowCheck", "Singleton rows");
  constantrowCheck = check(this, "constantrowCheck", "Constant rows");
  allzerocolumnCheck = check(this, "allzerocolumnCheck", "All-zero columns");
  allmisscolumnCheck = check(this, "allmisscolumnCheck", "All-missing columns");
  singletoncolumnCheck = check(this, "singletoncolumnCheck", "Singleton columns");
  constantcolumnCheck = check(this, "constantcolumnCheck", "Constant columns");
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  computeButton = new QPushButton(QStringLiteral("Remove"), this);
  computeButton->setObjectName(QStringLiteral("computeButton"));

  auto* boxes = new QGridLayout;
  // Both arrays list the kinds in the same order, so grid line k pairs a row box with its column
  // counterpart: k = 2 puts "Singleton rows" beside "Singleton columns". The loop bound of 4 must
  // follow the array lengths.
  QCheckBox* const rows[] = {allzerorowCheck, allmissrowCheck, singletonrowCheck, constantrowCheck};
  QCheckBox* const cols[] = {allzerocolumnCheck, allmisscolumnCheck, singletoncolumnCheck, constantcolumnCheck};
  for (int k = 0; k < 4; ++k) {
    boxes->addWidget(rows[k], k, 0);
    boxes->addWidget(cols[k], k, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(closeButton);
  buttons->addWidget(computeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(boxes);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(computeButton, &QPushButton::clicked, this, &TremovenodataForm::computeButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TremovenodataForm::closeButtonClick);
}

void TremovenodataForm::execute() { show(); }

void TremovenodataForm::computeButtonClick()
{
  // The workbook is looked up at the click, so it is the one active now, which may differ from the
  // one active when the window opened. Without a workbook nothing is removed and the window just
  // closes.
  Workbook* book = activeworkbook();
  if (book) {
    // The flags go in by position: all-zero, all-missing, singleton, constant. Swapping two of
    // them would still compile but remove the wrong kind.
    const RemoveKinds rows{allzerorowCheck->isChecked(), allmissrowCheck->isChecked(), singletonrowCheck->isChecked(),
                           constantrowCheck->isChecked()};
    const RemoveKinds cols{allzerocolumnCheck->isChecked(), allmisscolumnCheck->isChecked(),
                           singletoncolumnCheck->isChecked(), constantcolumnCheck->isChecked()};
    removeuninformative(*book, rows, cols);
  }
  // Qt defers the deletion that follows a close until control is back in the event loop, so this
  // handler can still return normally.
  close();
}

void TremovenodataForm::closeButtonClick() { close(); }
