/*
 * Lays out the find and replace dialogs and turns their widgets into plain values. A button press
 * only emits a signal without arguments; the receiver then asks findtext, options and the other
 * getters for the current state. Both dialogs share the helpers for naming widgets, making text
 * boxes and refilling the history.
 */
#include "app/SheetFindDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its own type, so that a widget can be created, named and assigned
// in one expression.
template <typename T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// NoInsert keeps Enter from adding the typed text to the list, so entries come only from
// fillhistory.
QComboBox* textbox(const char* name)
{
  auto* box = named(new QComboBox, name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(220);
  return box;
}

// Clearing the box also empties its edit field, and filling an empty box selects the first item.
// The typed text is therefore saved first and put back last: with "abc" typed and the history "x",
// "y", the field would otherwise end up showing "x".
void fillhistory(QComboBox* box, const QStringList& texts)
{
  const QString current = box->currentText();
  box->clear();
  box->addItems(texts);
  box->setCurrentText(current);
}

} // namespace

SheetFindDialog::SheetFindDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FindDialog1"));
  setWindowTitle(QStringLiteral("Find"));
  findEdit = textbox("findEdit");
  caseCheck = named(new QCheckBox(QStringLiteral("Case sensitive")), "caseCheck");
  wholeCheck = named(new QCheckBox(QStringLiteral("Whole word Only")), "wholeCheck");
  closeCheck = named(new QCheckBox(QStringLiteral("Close if Found")), "closeCheck");
  findButton = named(new QPushButton(QStringLiteral("Find")), "findButton");
  previousButton = named(new QPushButton(QStringLiteral("Previous")), "previousButton");
  closeButton = named(new QPushButton(QStringLiteral("Close")), "closeButton");
  // Enter in the dialog presses the default button and so starts a search.
  findButton->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Find what:"), findEdit);
  auto* options = new QVBoxLayout;
  options->addWidget(caseCheck);
  options->addWidget(wholeCheck);
  options->addWidget(closeCheck);
  form->addRow(options);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findButton);
  buttons->addWidget(previousButton);
  buttons->addWidget(closeButton);
  buttons->addStretch();
  // The widgets were made without a parent. Installing this layout on the dialog and adding the
  // nested ones makes them its children, which it deletes with itself.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // The signal is forwarded as it is, and nothing here closes the dialog after a press.
  connect(findButton, &QPushButton::clicked, this, &SheetFindDialog::find);
  connect(previousButton, &QPushButton::clicked, this, &SheetFindDialog::findPrevious);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString SheetFindDialog::findtext() const { return findEdit->currentText(); }

// The braces fill FindOptions by position, case first and whole word second, so a change of that
// order must be repeated here and in SheetReplaceDialog.
FindOptions SheetFindDialog::options() const { return {caseCheck->isChecked(), wholeCheck->isChecked()}; }

// Reports the box only; closing after a hit is left to the caller.
bool SheetFindDialog::closeiffound() const { return closeCheck->isChecked(); }

void SheetFindDialog::sethistory(const QStringList& texts) { fillhistory(findEdit, texts); }

SheetReplaceDialog::SheetReplaceDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("ReplaceDialog1"));
  setWindowTitle(QStringLiteral("Replace"));
  findEdit = textbox("findEdit");
  replaceEdit = textbox("replaceEdit");
  caseCheck = named(new QCheckBox(QStringLiteral("Case sensitive")), "caseCheck");
  wholeCheck = named(new QCheckBox(QStringLiteral("Whole word Only")), "wholeCheck");
  replaceButton = named(new QPushButton(QStringLiteral("Replace")), "replaceButton");
  closeButton = named(new QPushButton(QStringLiteral("Close")), "closeButton");
  replaceButton->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Find what:"), findEdit);
  form->addRow(QStringLiteral("Replace with:"), replaceEdit);
  auto* options = new QVBoxLayout;
  options->addWidget(caseCheck);
  options->addWidget(wholeCheck);
  form->addRow(options);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(replaceButton);
  buttons->addWidget(closeButton);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(replaceButton, &QPushButton::clicked, this, &SheetReplaceDialog::replace);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString SheetReplaceDialog::findtext() const { return findEdit->currentText(); }

QString SheetReplaceDialog::replacetext() const { return replaceEdit->currentText(); }

FindOptions SheetReplaceDialog::options() const { return {caseCheck->isChecked(), wholeCheck->isChecked()}; }

// Refills the search box alone; the list of replaceEdit is not touched.
void SheetReplaceDialog::sethistory(const QStringList& texts) { fillhistory(findEdit, texts); }
