#include "app/importfileForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/taskrunner.h"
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

// The first lines of a text, up to about `bytes`, ending at a line break.
QByteArray firstlines(const QByteArray& text, qsizetype bytes)
{
  if (text.size() <= bytes) return text;
  qsizetype end = text.lastIndexOf('\n', bytes);
  if (end < 0) end = text.lastIndexOf('\r', bytes);
  return text.left(end < 0 ? bytes : end + 1);
}

int choicekey(const TextImportChoice& c) { return static_cast<int>(c.separator) * 100 + c.firstcol * 10 + c.firstrow; }

const QString judgingtext = QStringLiteral("Reading the whole file ...");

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
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setRange(0, 100);
  // It keeps its room while hidden, so that a task's start and end do not lay the dialog out.
  QSizePolicy keep = progressBar->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  progressBar->setSizePolicy(keep);
  progressBar->hide();
  judgerunner = new TaskRunner(this);
  importrunner = new TaskRunner(this);
  for (TaskRunner* t : {judgerunner, importrunner}) {
    connect(t, &TaskRunner::progressChanged, progressBar, &QProgressBar::setValue);
    connect(t, &TaskRunner::finished, this, [this] { progressBar->setVisible(judging() || importing()); });
  }
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->insertWidget(0, fileLabel);
  layout->insertWidget(2, previewGrid, 1);
  layout->insertWidget(3, notesLabel);
  layout->insertWidget(4, progressBar);
  resize(640, 520);

  for (QRadioButton* r : findChildren<QRadioButton*>())
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (!on) return;
      chosen = chosen || !choosing;
      showpreview();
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
  judgerunner->cancel();
  importrunner->cancel();
  shapes = {};
  headshapes = {};
  judgednotes.clear();
  whole.reset();
  chosen = false;
  large = content.size() > atoncebytes || textfields(content, atoncefields) > atoncefields;
  fileLabel->setText(QStringLiteral("File: ") + QFileInfo(fname).fileName());
  fileLabel->setToolTip(QFileInfo(fname).absoluteFilePath());
  if (large) {
    // The first lines show at once; the whole text is judged meanwhile.
    bytes = content;
    slist = TextLines();
    head = TextLines(firstlines(content, 256 << 10));
    setchoice(guesschoice(head.text()));   // and judges the whole text
    show();
    return;
  }
  bytes.clear();
  head = TextLines();
  slist = TextLines(content);
  // The choices the file shows, which the user may still change.
  setchoice(guesschoice(slist.text()));
  show();
}

void TimportfileForm::setchoice(const TextImportChoice& c)
{
  choosing = true;
  for (const SeparatorButton& b : separatorbuttons)
    if (b.separator == c.separator) findChild<QRadioButton*>(QLatin1String(b.object))->setChecked(true);
  (c.firstcol == 4 ? norowRadio : c.firstcol == 2 ? rowsymRadio : c.firstcol == 1 ? rowcolorRadio : rownameRadio)->setChecked(true);
  (c.firstrow == 3 ? nocolumnRadio : c.firstrow == 1 ? columntypeRadio : columnnameRadio)->setChecked(true);
  choosing = false;
  showpreview();
}

bool TimportfileForm::judging() const { return judgerunner->busy(); }

bool TimportfileForm::importing() const { return importrunner->busy(); }

// The whole text's shape and notes under the choice shown (or, before the user has chosen, under
// the choices the whole text shows), in a task; a task judging another choice gives way.
void TimportfileForm::judge()
{
  if (importing()) return;
  judgerunner->cancel();
  if (judgerunner->busy()) {
    // Started again once the stopped one has ended.
    connect(judgerunner, &TaskRunner::finished, this, &TimportfileForm::judge, Qt::SingleShotConnection);
    return;
  }
  const bool guess = !chosen && !whole;
  const TextImportChoice shown = choice();
  const QByteArray content = bytes;
  std::shared_ptr<const TextLines> text = whole;
  const std::optional<TextShape> known = guess ? std::nullopt : shapes[static_cast<std::size_t>(shown.separator)];
  progressBar->setValue(0);
  progressBar->show();
  judgerunner->start([this, guess, shown, content, text, known](TaskContext& context) -> TaskRunner::Publisher {
    auto lines = text ? text : std::make_shared<const TextLines>(content);
    if (context.cancelled()) return {};
    TextImportChoice c = shown;
    std::optional<TextShape> guessed;
    if (guess) {
      guessed.emplace();
      c = guesschoice(lines->text(), [&context](double f) { return context.step(0.1 + 0.6 * f, 1); }, &*guessed);
      // The own text export is read exactly: its shape is not the guess's.
      if (lines->ownlayout() || guessed->lines == 0) guessed.reset();
    }
    if (context.cancelled()) return {};
    const TextShape shape = known     ? *known
                            : guessed ? *guessed
                                      : scantext(*lines, c.separator, [&context](double f) { return context.step(0.7 + 0.15 * f, 1); });
    if (context.cancelled()) return {};
    const QStringList notes = importnotes(*lines, c, shape, [&context](double f) { return context.step(0.85 + 0.15 * f, 1); });
    if (context.cancelled()) return {};
    return [this, lines, c, shape, notes, guess] {
      whole = lines;
      slist = *lines;
      head = TextLines();
      headshapes = {};
      shapes[static_cast<std::size_t>(c.separator)] = shape;
      judgednotes[choicekey(c)] = notes;
      if (guess && !chosen) setchoice(c);
      else showpreview();
    };
  });
}

void TimportfileForm::showpreview()
{
  const TextImportChoice c = choice();
  const auto sep = static_cast<std::size_t>(c.separator);
  if (large && (!whole || !shapes[sep] || !judgednotes.count(choicekey(c)))) {
    // Until the whole text is judged under this choice: its first lines, and no notes yet.
    const TextLines& lines = whole ? slist : head;
    std::optional<TextShape>& shape = whole ? shapes[sep] : headshapes[sep];
    const TextShape first = shape ? *shape : scantext(lines.text(), c.separator, lines.ownlayout() && c.separator == TextSeparator::Tab, 64);
    if (!whole) shape = first;
    const int top = std::min(c.firstrow, 2), left = std::min(c.firstcol, 3);
    fillpreview(importpreview(lines, c, first, static_cast<std::size_t>(8 - c.firstrow)), top, left);
    notesLabel->setText(judgingtext);
    notesLabel->show();
    if (!judging() || whole) judge();
    return;
  }
  std::optional<TextShape>& shape = shapes[sep];
  if (!shape) shape = scantext(slist, c.separator);
  // The name row and five data rows, the name column and the data columns of the sheet's first
  // 30; the rows and columns of attributes before them where the file fills them.
  const int top = std::min(c.firstrow, 2), left = std::min(c.firstcol, 3);
  fillpreview(importpreview(slist, c, *shape, static_cast<std::size_t>(8 - c.firstrow)), top, left);
  // What the import will say, said before anything lands.
  const auto known = judgednotes.find(choicekey(c));
  const QStringList notes = known != judgednotes.end() ? known->second : importnotes(slist, c, *shape);
  notesLabel->setText(notes.join(QLatin1Char('\n')));
  notesLabel->setVisible(!notes.isEmpty());
}

void TimportfileForm::fillpreview(const SheetGrid& g, int top, int left)
{
  const int rows = std::min(8, g.rowcount()) - top, cols = 30 - left;
  previewGrid->clear();
  previewGrid->setRowCount(rows);
  previewGrid->setColumnCount(cols);
  const QColor attribute(0xFA, 0xEB, 0xD7);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      // A very long text shows its start: laying out the whole line of a file read as one field
      // (millions of characters) would hold the window for seconds.
      std::string_view cell = g.cell(top + r, left + k);
      constexpr std::size_t shown = 1 << 16;
      bool cut = false;
      if (cell.size() > shown) {
        std::size_t end = shown;
        while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80) --end;   // whole characters
        cell = cell.substr(0, end);
        cut = true;
      }
      QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
      if (cut) text += QChar(0x2026);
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
  if (large) {
    startimport();
    return;
  }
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

// The import of a large file runs in a task; the dialog waits for it with its choices locked.
void TimportfileForm::startimport()
{
  if (importing()) return;
  judgerunner->cancel();
  const TextImportChoice c = choice();
  const QByteArray content = bytes;
  std::shared_ptr<const TextLines> text = whole;
  // The whole text judged under this separator already is not read again, nor its notes.
  const std::optional<TextShape> known = text ? shapes[static_cast<std::size_t>(c.separator)] : std::nullopt;
  const auto judged = judgednotes.find(choicekey(c));
  const std::optional<QString> knownnotes =
      known && judged != judgednotes.end() ? std::optional<QString>(judged->second.join(QLatin1Char('\n'))) : std::nullopt;
  okButton->setEnabled(false);
  for (QRadioButton* r : findChildren<QRadioButton*>()) r->setEnabled(false);
  progressBar->setValue(0);
  progressBar->show();
  auto unlock = [this] {
    okButton->setEnabled(true);
    for (QRadioButton* r : findChildren<QRadioButton*>()) r->setEnabled(true);
  };
  connect(importrunner, &TaskRunner::finished, this, unlock, Qt::SingleShotConnection);
  importrunner->start([this, c, content, text, known, knownnotes](TaskContext& context) -> TaskRunner::Publisher {
    auto lines = text ? text : std::make_shared<const TextLines>(content);
    if (context.cancelled()) return {};
    auto grid = std::make_shared<SheetGrid>();
    QString error, notice = knownnotes.value_or(QString());
    const bool done = importtext(*lines, c, *grid, error, knownnotes ? nullptr : &notice,
                                 [&context](double f) { return context.step(0.1 + 0.9 * f, 1); }, known ? &*known : nullptr);
    if (context.cancelled()) return {};
    // The form stays, for another choice or Cancel.
    if (!done) return context.refuse(error);
    return [this, grid, notice] {
      if (Workbook* wb = activeworkbook()) committextimport(*wb, filename, std::move(*grid));
      close();
      if (!notice.isEmpty()) dialogs().information(notice);
    };
  });
}

// The sheet and its file stay as they were before the open. A running import stops first, the
// dialog staying for another choice.
void TimportfileForm::cancelButtonClick()
{
  if (importing()) {
    importrunner->cancel();
    return;
  }
  close();
}

void TimportfileForm::closeEvent(QCloseEvent* event)
{
  unregisterform(this);
  // A task still running ends on its own, showing nothing: the dialog does not wait for it.
  for (TaskRunner* t : {judgerunner, importrunner}) {
    t->cancel();
    if (t->busy()) {
      t->setParent(nullptr);
      connect(t, &TaskRunner::finished, t, &QObject::deleteLater);
    }
  }
  event->accept();
}

// Escape closes it too.
void TimportfileForm::done(int result)
{
  QDialog::done(result);
  close();
}
