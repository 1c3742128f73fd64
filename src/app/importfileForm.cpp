#include "app/importfileForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

namespace {

QGroupBox* separatorgroup(QWidget* parent)
{
  auto* box = new QGroupBox(QStringLiteral("Separator"), parent);
  auto* layout = new QVBoxLayout(box);
  for (const SeparatorButton& b : separatorbuttons) {
    auto* r = new QRadioButton(QString::fromLatin1(b.text), box);
    r->setObjectName(QString::fromLatin1(b.object));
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
  tabRadio = findChild<QRadioButton*>(QStringLiteral("tabRadio"));
  whitespaceRadio = findChild<QRadioButton*>(QStringLiteral("whitespaceRadio"));
  commaRadio = findChild<QRadioButton*>(QStringLiteral("commaRadio"));
  semicolonRadio = findChild<QRadioButton*>(QStringLiteral("semicolonRadio"));
  tabRadio->setChecked(true);

  fileLabel = new QLabel(this);
  fileLabel->setObjectName(QStringLiteral("fileLabel"));
  fileLabel->setTextFormat(Qt::PlainText);
  previewGrid = new QTableWidget(this);
  previewGrid->setObjectName(QStringLiteral("previewGrid"));
  previewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  previewGrid->setSelectionMode(QAbstractItemView::NoSelection);
  previewGrid->setFocusPolicy(Qt::NoFocus);
  previewGrid->horizontalHeader()->hide();
  previewGrid->verticalHeader()->hide();
  previewGrid->setWordWrap(false);
  notesLabel = new QLabel(this);
  notesLabel->setObjectName(QStringLiteral("notesLabel"));
  notesLabel->setTextFormat(Qt::PlainText);
  notesLabel->setWordWrap(true);
  notesLabel->hide();
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->insertWidget(0, fileLabel);
  layout->insertWidget(2, previewGrid, 1);
  layout->insertWidget(3, notesLabel);
  resize(640, 520);

  for (QRadioButton* r : findChildren<QRadioButton*>())
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showpreview();
    });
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
  shapes = {};
  fileLabel->setText(QStringLiteral("File: ") + QFileInfo(fname).fileName());
  fileLabel->setToolTip(QFileInfo(fname).absoluteFilePath());
  // The choices the file shows, which the user may still change.
  const TextImportChoice c = guesschoice(slist.text());
  for (const SeparatorButton& b : separatorbuttons)
    if (b.separator == c.separator) findChild<QRadioButton*>(QLatin1String(b.object))->setChecked(true);
  (c.firstcol == 4 ? norowRadio : c.firstcol == 2 ? rowsymRadio : c.firstcol == 1 ? rowcolorRadio : rownameRadio)->setChecked(true);
  (c.firstrow == 3 ? nocolumnRadio : c.firstrow == 1 ? columntypeRadio : columnnameRadio)->setChecked(true);
  showpreview();
  show();
}

void TimportfileForm::showpreview()
{
  const TextImportChoice c = choice();
  std::optional<TextShape>& shape = shapes[static_cast<std::size_t>(c.separator)];
  if (!shape) shape = scantext(slist, c.separator);
  // The name row and five data rows, the name column and the data columns of the sheet's first
  // 30; the rows and columns of attributes before them where the file fills them.
  const int top = std::min(c.firstrow, 2), left = std::min(c.firstcol, 3);
  const SheetGrid g = importpreview(slist, c, *shape, static_cast<std::size_t>(8 - c.firstrow));
  const int rows = std::min(8, g.rowcount()) - top, cols = 30 - left;
  previewGrid->clear();
  previewGrid->setRowCount(rows);
  previewGrid->setColumnCount(cols);
  const QColor attribute(0xFA, 0xEB, 0xD7);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      const std::string_view cell = g.cell(top + r, left + k);
      QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
      text.replace(QLatin1Char('\n'), QChar(0x21B5));
      auto* item = new QTableWidgetItem(text);
      if (top + r < 3 || left + k < 4) item->setBackground(attribute);
      previewGrid->setItem(r, k, item);
    }
  previewGrid->resizeColumnsToContents();
  // A long text shows its start.
  const int widest = previewGrid->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24;
  for (int k = 0; k < cols; ++k)
    if (previewGrid->columnWidth(k) > widest) previewGrid->setColumnWidth(k, widest);
  // What the import will say, said before anything lands.
  const QStringList notes = importnotes(slist, c, *shape);
  notesLabel->setText(notes.join(QLatin1Char('\n')));
  notesLabel->setVisible(!notes.isEmpty());
}

TextImportChoice TimportfileForm::choice() const
{
  TextImportChoice c;
  c.firstcol = firstcol();
  c.firstrow = firstrow();
  for (const SeparatorButton& b : separatorbuttons)
    if (findChild<QRadioButton*>(QLatin1String(b.object))->isChecked()) c.separator = b.separator;
  return c;
}

void TimportfileForm::okButtonClick()
{
  if (Workbook* wb = activeworkbook()) {
    SheetGrid grid;
    QString error, notice;
    if (!importtext(slist, choice(), grid, error, &notice)) {
      // The form stays, for another choice or Cancel.
      dialogs().error(error);
      return;
    }
    committextimport(*wb, filename, std::move(grid));
    close();
    if (!notice.isEmpty()) dialogs().information(notice);
    return;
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
