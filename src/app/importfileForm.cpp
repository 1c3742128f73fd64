#include "app/importfileForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

namespace {

QGroupBox* separatorgroup(QWidget* parent)
{
  auto* box = new QGroupBox(QStringLiteral("Separator"), parent);
  auto* layout = new QVBoxLayout(box);
  for (auto [name, text] : {std::pair{"tabRadio", "Tab"}, std::pair{"whitespaceRadio", "Whitespace"}, std::pair{"commaRadio", "Comma"}}) {
    auto* r = new QRadioButton(QString::fromLatin1(text), box);
    r->setObjectName(QString::fromLatin1(name));
    layout->addWidget(r);
  }
  return box;
}

} // namespace

TimportfileForm::TimportfileForm(QWidget* owner)
    : ImportChoicesDialog(owner, QStringLiteral("Import"), separatorgroup(nullptr))
{
  setWindowTitle(QStringLiteral("Import text file"));
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  resize(449, 295);
  tabRadio = findChild<QRadioButton*>(QStringLiteral("tabRadio"));
  whitespaceRadio = findChild<QRadioButton*>(QStringLiteral("whitespaceRadio"));
  commaRadio = findChild<QRadioButton*>(QStringLiteral("commaRadio"));
  tabRadio->setChecked(true);
  connect(okButton, &QPushButton::clicked, this, &TimportfileForm::okButtonClick);
  connect(cancelButton, &QPushButton::clicked, this, &TimportfileForm::cancelButtonClick);
}

void TimportfileForm::execute(const QString& fname)
{
  filename = fname;
  QFile f(fname);
  if (!f.open(QIODevice::ReadOnly)) {
    dialogs().error(QStringLiteral("Could not open file"));
    close();
    return;
  }
  execute(fname, f.readAll());
}

void TimportfileForm::execute(const QString& fname, const QByteArray& content)
{
  filename = fname;
  slist = TextLines(content);
  // The separator the file shows, which the user may still change.
  const TextSeparator sep = guessseparator(slist.text());
  (sep == TextSeparator::Comma ? commaRadio : sep == TextSeparator::Whitespace ? whitespaceRadio : tabRadio)->setChecked(true);
  show();
}

TextImportChoice TimportfileForm::choice() const
{
  TextImportChoice c;
  c.firstcol = firstcol();
  c.firstrow = firstrow();
  c.separator = whitespaceRadio->isChecked() ? TextSeparator::Whitespace
              : commaRadio->isChecked()      ? TextSeparator::Comma
                                             : TextSeparator::Tab;
  return c;
}

void TimportfileForm::okButtonClick()
{
  if (Workbook* wb = activeworkbook()) {
    SheetGrid grid;
    QString error;
    if (!importtext(slist, choice(), grid, error)) {
      // The form stays, for another choice or Cancel.
      dialogs().error(error);
      return;
    }
    committextimport(*wb, filename, std::move(grid));
  }
  close();
}

// The sheet and its file stay as they were before the open.
void TimportfileForm::cancelButtonClick() { close(); }

void TimportfileForm::closeEvent(QCloseEvent* event)
{
  unregisterform(this);
  event->accept();
}

// Escape closes it too.
void TimportfileForm::done(int result)
{
  QDialog::done(result);
  close();
}
