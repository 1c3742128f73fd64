/*
 * Builds an expression from typed text and list clicks and has it evaluated over the selected
 * columns. A list click adds to Edit1; computeButtonClick hands that text to expression::evaluate
 * and, once completed, appends it to history, which the up and down keys walk through by way of
 * eventFilter and Edit1KeyDown. The constructor publishes the window in expressionForm and the
 * destructor withdraws it. execute refills the column list before showing, so names changed in the
 * sheet appear from the next call on.
 */
#include "app/expressionForm.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "widgets/formregistry.h"
#include "widgets/sheethost.h"
#include "workbench/expression.h"
#include "workbench/workbook.h"

TexpressionForm* expressionForm = nullptr;

namespace {

QListWidget* listbox(QWidget* parent, const char* name, const QStringList& items)
{
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->addItems(items);
  return l;
}

} // namespace

TexpressionForm::TexpressionForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  setObjectName(QStringLiteral("expressionForm"));
  registerform(this);
  setWindowTitle(QStringLiteral("Evaluate expression"));
  resize(530, 480);
  auto* outer = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  outer->addLayout(lists, 1);
  auto column = [&](const QString& caption, QListWidget* list) {
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel(caption, this));
    v->addWidget(list);
    lists->addLayout(v);
  };
  colListBox = listbox(this, "colListBox", {});
  // valListBoxClick cuts an entry at its first space and bracket, so only the word before them
  // reaches the expression; the rest is explanation for the reader.
  valListBox = listbox(this, "valListBox",
                       {"x (current cell)", "l (left cell, or 0)", "r (right cell, or 0)", "u (cell above, or 0)",
                        "d (cell below, or 0)", "i (row index)", "j (column index)", "n (cells in column)",
                        "mean (of current column)", "stdev (standard deviation)", "min (minimum)", "max (maximum)",
                        "random (uniform 0-1)", "normal (gauss random)", "integral (running sum)", "sum (column total)"});
  funListBox = listbox(this, "funListBox",
                       {"abs ()", "atan ()", "asin ()", "cos ()", "exp ()", "ln ()", "round ()", "sin ()", "sqr ()",
                        "sqrt ()", "trunc ()"});
  opsListBox = listbox(this, "opsListBox", {"+", "-", "*", "/", "^", "mod"});
  column(QStringLiteral("Columns"), colListBox);
  column(QStringLiteral("Values"), valListBox);
  column(QStringLiteral("Functions"), funListBox);
  column(QStringLiteral("Operators"), opsListBox);

  auto* group = new QGroupBox(QStringLiteral("Expression (type and/or click in lists, arrow up-down for history)"), this);
  auto* gl = new QVBoxLayout(group);
  Edit1 = new QLineEdit(group);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // Edit1's events pass through eventFilter first, which takes up and down for the history.
  Edit1->installEventFilter(this);
  gl->addWidget(Edit1);
  outer->addWidget(group);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  computeButton = new QPushButton(QStringLiteral("Compute"), this);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  buttons->addWidget(closeButton);
  buttons->addWidget(computeButton);
  outer->addLayout(buttons);

  connect(closeButton, &QPushButton::clicked, this, &TexpressionForm::closeButtonClick);
  connect(computeButton, &QPushButton::clicked, this, &TexpressionForm::computeButtonClick);
  connect(colListBox, &QListWidget::itemClicked, this, &TexpressionForm::colListBoxClick);
  connect(valListBox, &QListWidget::itemClicked, this, &TexpressionForm::valListBoxClick);
  connect(funListBox, &QListWidget::itemClicked, this, &TexpressionForm::funListBoxClick);
  connect(opsListBox, &QListWidget::itemClicked, this, &TexpressionForm::opsListBoxClick);
  expressionForm = this;
}

TexpressionForm::~TexpressionForm()
{
  // A later window may have put itself there; its pointer must survive this one's end.
  if (expressionForm == this) expressionForm = nullptr;
}

void TexpressionForm::execute()
{
  colListBox->clear();
  if (Workbook* book = activeworkbook()) {
    const DataSheet& sheet = book->sheet;
    // Data columns start at 4 and row 2 holds their names; a column named Age is listed, and
    // inserted, as %Age.
    for (int c = 4; c < sheet.colcount(); ++c) colListBox->addItem(QStringLiteral("%") + sheet.cell(2, c));
  }
  show();
  raise();
}

void TexpressionForm::computeButtonClick()
{
  Workbook* book = activeworkbook();
  TcolumnsP cols = nullptr;
  if (!book || !mainForm || !mainForm->getcolumns(cols)) return;
  const expression::Outcome out = expression::evaluate(*book, *cols, Edit1->text());
  // Freed before the outcome is looked at, so that both ways out release the record.
  freecolumns(cols);
  if (!out.completed) return;
  history << Edit1->text();
  // Points at the entry just run, which is still in Edit1, so the first press of up brings the one
  // before it.
  historypos = static_cast<int>(history.size()) - 1;
}

void TexpressionForm::insertattcaret(const QString& text)
{
  Edit1->insert(text);
  // The caret goes to the end of the whole text, not of the inserted part, so the next click adds
  // there.
  Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TexpressionForm::colListBoxClick(QListWidgetItem* item)
{
  if (item) insertattcaret(item->text());
}

void TexpressionForm::valListBoxClick(QListWidgetItem* item)
{
  if (!item) return;
  const QString t = item->text();
  // "stdev (standard deviation)" inserts stdev; an entry without a bracket goes in whole.
  const qsizetype cut = t.indexOf(QStringLiteral(" ("));
  insertattcaret(cut < 0 ? t : t.left(cut));
}

void TexpressionForm::funListBoxClick(QListWidgetItem* item)
{
  if (item) insertattcaret(item->text());
}

void TexpressionForm::opsListBoxClick(QListWidgetItem* item)
{
  if (item) insertattcaret(item->text());
}

// historypos runs from 0 to count, where count stands for the empty line past the newest entry.
// After three expressions it is 2: up shows entry 1, down shows entry 2 and down again clears the
// field. At either end the key changes nothing.
void TexpressionForm::Edit1KeyDown(int key)
{
  const int count = static_cast<int>(history.size());
  if (count == 0) return;
  if (key == Qt::Key_Up && historypos > 0) {
    --historypos;
    Edit1->setText(history[historypos]);
  } else if (key == Qt::Key_Down && historypos < count) {
    ++historypos;
    Edit1->setText(historypos < count ? history[historypos] : QString());
  }
}

bool TexpressionForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Edit1KeyDown(key);
      // Swallowed even when the history is empty, so the line edit does not get these two keys.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
