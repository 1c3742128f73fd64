#include "app/importfileForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

TimportfileForm::TimportfileForm(QWidget* owner) : QDialog(owner), groups(this)
{
  setWindowTitle(QStringLiteral("Import text file"));
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  resize(449, 295);
  norowRadio = groups.norowRadio;
  rownameRadio = groups.rownameRadio;
  rowsymRadio = groups.rowsymRadio;
  rowcolorRadio = groups.rowcolorRadio;
  nocolumnRadio = groups.nocolumnRadio;
  columnnameRadio = groups.columnnameRadio;
  columntypeRadio = groups.columntypeRadio;

  auto* separator = new QGroupBox(QStringLiteral("Separator"), this);
  auto* sl = new QVBoxLayout(separator);
  auto radio = [&](const char* name, const char* text) {
    auto* r = new QRadioButton(QString::fromLatin1(text), separator);
    r->setObjectName(QString::fromLatin1(name));
    sl->addWidget(r);
    return r;
  };
  tabRadio = radio("tabRadio", "Tab");
  whitespaceRadio = radio("whitespaceRadio", "Whitespace");
  commaRadio = radio("commaRadio", "Comma");
  tabRadio->setChecked(true);

  okButton = new QPushButton(QStringLiteral("Import"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(okButton, &QPushButton::clicked, this, &TimportfileForm::okButtonClick);
  connect(cancelButton, &QPushButton::clicked, this, &TimportfileForm::cancelButtonClick);

  auto* top = new QHBoxLayout;
  top->addWidget(groups.rows);
  top->addWidget(groups.columns);
  top->addWidget(separator);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(okButton);
  bottom->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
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
  slist = TextLines(f.readAll());
  show();
}

TextImportChoice TimportfileForm::choice() const
{
  TextImportChoice c;
  c.firstcol = groups.firstcol();
  c.firstrow = groups.firstrow();
  c.separator = whitespaceRadio->isChecked() ? TextSeparator::Whitespace
              : commaRadio->isChecked()      ? TextSeparator::Comma
                                             : TextSeparator::Tab;
  return c;
}

void TimportfileForm::okButtonClick()
{
  if (Workbook* wb = activeworkbook()) committextimport(*wb, filename, importtext(slist, choice()));
  close();
}

// The sheet and its file stay as they were before the open.
void TimportfileForm::cancelButtonClick() { close(); }

void TimportfileForm::closeEvent(QCloseEvent* event)
{
  unregisterform(this);
  QDialog::closeEvent(event);
}
