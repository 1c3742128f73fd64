/*
 * Keeps one tally per selected column and writes the tallies back to the sheet on closing. execute
 * checks the selection, drops earlier panels and builds new ones with starting counts from the
 * row. Clicks then end in plusbuttonclick or minusbuttonclick, and keys in plusbuttonclick; both
 * change the panel's count and totalcount together and refresh the shares. Nothing reaches the
 * sheet before closeEvent calls FormClose. row, colstart and N, set by execute, tie panel i to
 * column colstart + i - 1.
 */
#include "app/counterForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/beep.h"
#include "numerics/numbers.h"
#include "widgets/formregistry.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"
#include "workbench/workbook.h"

namespace {

// The steps exceed the panel size, leaving gaps of 7 across and 18 down.
constexpr int panelwidth = 115, panelheight = 127, panelstepx = 122, panelstepy = 145;

// The key of panel i (1-based): 1-9, 0, then a-z; none beyond 36.
QString keyof(int i)
{
  if (i >= 1 && i <= 9) return QString::number(i);
  if (i == 10) return QStringLiteral("0");
  if (i >= 11 && i <= 36) return QString(QChar('A' + (i - 11)));
  return {};
}

// A cell's count: its number truncated toward zero, 0 when it holds no number.
int cellcount(const QString& text)
{
  double v;
  if (!parsenumber(text.trimmed().toStdString(), v) || !std::isfinite(v)) return 0;
  v = std::trunc(v);
  // Half the int range, so that the cast is defined and later clicks have room to count on without
  // overflow.
  if (v > std::numeric_limits<int>::max() / 2) return std::numeric_limits<int>::max() / 2;
  if (v < std::numeric_limits<int>::min() / 2) return std::numeric_limits<int>::min() / 2;
  return static_cast<int>(v);
}

} // namespace

TcounterForm::Tcpanel::Tcpanel(QWidget* parent, int index) : QFrame(parent), index(index)
{
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // The fixed heights below, 32 + 20 + 22 + 30 + 23, add up to panelheight; changing one means
  // moving those under it.
  setFixedSize(panelwidth, panelheight);
  namelabel = new QLabel(this);
  namelabel->setObjectName(QStringLiteral("namelabel"));
  namelabel->setTextFormat(Qt::PlainText); // a column's name, as typed
  namelabel->setGeometry(10, 0, panelwidth - 10, 32);
  progressbar = new QProgressBar(this);
  progressbar->setObjectName(QStringLiteral("progressbar"));
  progressbar->setRange(0, 100);
  progressbar->setValue(0);
  progressbar->setGeometry(0, 32, panelwidth, 20);
  edit = new QLineEdit(this);
  edit->setObjectName(QStringLiteral("edit"));
  edit->setReadOnly(true);
  // The field and the buttons refuse the focus, so key presses keep going to the form's
  // keyPressEvent.
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setGeometry(0, 52, panelwidth, 22);
  QFont f = edit->font();
  f.setPointSize(14);
  edit->setFont(f);
  plusbutton = new QPushButton(this);
  plusbutton->setObjectName(QStringLiteral("plusbutton"));
  plusbutton->setGeometry(0, 74, panelwidth, 30);
  plusbutton->setFocusPolicy(Qt::NoFocus);
  minusbutton = new QPushButton(QStringLiteral("-"), this);
  minusbutton->setObjectName(QStringLiteral("minusbutton"));
  minusbutton->setGeometry(0, 104, panelwidth, 23);
  minusbutton->setFocusPolicy(Qt::NoFocus);
}

TcounterForm::TcounterForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  // Closing destroys the window, so the counts must be written while closeEvent runs.
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  setWindowTitle(QStringLiteral("Counter"));
  resize(540, 400);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  Rectangle1 = new QWidget;
  Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
  Rectangle1->setAutoFillBackground(true);
  QPalette pal = Rectangle1->palette();
  pal.setColor(QPalette::Window, QColor(47, 79, 79));   // dark slate grey
  Rectangle1->setPalette(pal);
  Rectangle1->resize(panelstepx + 1, panelstepy + 4);
  ScrollBox1->setWidget(Rectangle1);
  ScrollBox1->setFocusPolicy(Qt::NoFocus);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFixedWidth(100);
  Memo1->setFocusPolicy(Qt::NoFocus);

  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  closeButton->setFocusPolicy(Qt::NoFocus);
  beepCheck = new QCheckBox(QStringLiteral("Beep each"), this);
  beepCheck->setObjectName(QStringLiteral("beepCheck"));
  beepCheck->setFocusPolicy(Qt::NoFocus);
  beep10Check = new QCheckBox(QStringLiteral("Beep every 10"), this);
  beep10Check->setObjectName(QStringLiteral("beep10Check"));
  beep10Check->setFocusPolicy(Qt::NoFocus);
  Label1 = new QLabel(QStringLiteral("Total:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(QStringLiteral("0"), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  Edit1->setFocusPolicy(Qt::NoFocus);
  Edit1->setFixedWidth(100);
  QFont big = Edit1->font();
  big.setPointSize(18);
  Edit1->setFont(big);

  auto* top = new QHBoxLayout;
  top->addWidget(ScrollBox1, 1);
  top->addWidget(Memo1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(closeButton);
  bottom->addWidget(beepCheck);
  bottom->addWidget(beep10Check);
  bottom->addStretch();
  bottom->addWidget(Label1);
  bottom->addWidget(Edit1);
  auto* bottompanel = new QWidget(this);
  bottompanel->setFixedHeight(48);
  bottompanel->setLayout(bottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top, 1);
  layout->addWidget(bottompanel);

  connect(closeButton, &QPushButton::clicked, this, &TcounterForm::closeButtonClick);
  setFocusPolicy(Qt::StrongFocus);
  // A placeholder, so that panel i is cpanels[i] with i from 1.
  cpanels.push_back(nullptr);
}

// Deleting a panel also deletes its buttons and with them their connections. N goes to 0 so that
// loops over 1..N find no panel until execute has built new ones.
void TcounterForm::clearpanels()
{
  for (std::size_t i = 1; i < cpanels.size(); ++i) delete cpanels[i];
  cpanels.assign(1, nullptr);
  N = 0;
  totalcount = 0;
}

void TcounterForm::execute()
{
  Workbook* book = activeworkbook();
  if (!mainForm || !book) return;
  const SheetSelection sel = mainForm->selection();
  const DataSheet& sheet = book->sheet;
  if (sel.top != sel.bottom) {
    dialogs().error(QStringLiteral("Must select one row only"));
    return;
  }
  // Rows 0 to 2 are not data; row 2 holds the column names read below.
  if (sel.top < 3) {
    dialogs().error(QStringLiteral("Must select one data row"));
    return;
  }
  // Data columns begin at 4. A selection of columns 1 to 6 is cut to 4 to 6, n = 3; one of 1 to 3
  // gives n = 0 and is refused.
  const int start = std::max(sel.left, 4);
  const int n = sel.right - start + 1;
  if (n < 1) {
    dialogs().error(QStringLiteral("Must select one row and at least one data column"));
    return;
  }
  // A second run counts the new row only: the panels of the earlier one go.
  clearpanels();
  Memo1->clear();
  row = sel.top;
  colstart = start;
  N = n;
  const int across = std::min(N, 8);
  // Up to 8 panels stand side by side: 3 of them need 3 * 122 + 140 = 506 pixels, the 140 leaving
  // room for the log. The width asked for is at least 400.
  resize(std::max(across * panelstepx + 140, 400), height());
  Rectangle1->resize(across * panelstepx + 1, (N / 8 + 1) * panelstepy + 4);
  setWindowTitle(QStringLiteral("Counter, row ") + sheet.cell(row, 0));
  for (int i = 1; i <= N; ++i) {
    const int c = colstart + i - 1;
    auto* p = new Tcpanel(Rectangle1, i - 1);
    // Panel 10 has index 9 and lands second in the second row: x = 122 + 4 = 126, y = 145 + 4 =
    // 149.
    p->move(((i - 1) % 8) * panelstepx + 4, ((i - 1) / 8) * panelstepy + 4);
    p->namelabel->setText(onelinetext(sheet.cell(2, c)));
    const QString key = keyof(i);
    p->plusbutton->setText(key.isEmpty() ? QStringLiteral("+") : QStringLiteral("+ ") + key);
    p->count = cellcount(sheet.cell(row, c));
    totalcount += p->count;
    p->edit->setText(QString::number(p->count));
    connect(p->plusbutton, &QPushButton::clicked, this, [this, p] { plusbuttonclick(p); });
    connect(p->minusbutton, &QPushButton::clicked, this, [this, p] { minusbuttonclick(p); });
    // A child added to a parent that is already visible stays hidden until shown, as happens on a
    // second run.
    p->show();
    cpanels.push_back(p);
  }
  Edit1->setText(QString::number(totalcount));
  updateprogress();
  changefonts();
  show();
  setFocus();
}

void TcounterForm::plusbuttonclick(Tcpanel* p)
{
  ++p->count;
  p->used = true;
  p->edit->setText(QString::number(p->count));
  ++totalcount;
  updateprogress();
  Memo1->appendPlainText(p->namelabel->text());
  // With both boxes ticked a tenth count still gives one beep. The total includes the counts read
  // from the cells, so a start at 7 beeps on the third click. The pitch climbs a semitone per
  // panel from 440 Hz: index 12 gives 880.
  if (beepCheck->isChecked() || (beep10Check->isChecked() && totalcount % 10 == 0))
    systembeep(static_cast<int>(std::trunc(440.0 * std::pow(2.0, p->index / 12.0))), 130);
  Edit1->setText(QString::number(totalcount));
}

void TcounterForm::minusbuttonclick(Tcpanel* p)
{
  // At 0 the click leaves no trace: no log line, and used stays as it was.
  if (p->count == 0) return;
  --p->count;
  p->used = true;
  p->edit->setText(QString::number(p->count));
  --totalcount;
  updateprogress();
  Memo1->appendPlainText(p->namelabel->text() + QStringLiteral(" -"));
  Edit1->setText(QString::number(totalcount));
}

void TcounterForm::updateprogress()
{
  for (int i = 1; i <= N; ++i) {
    Tcpanel* p = cpanels[static_cast<std::size_t>(i)];
    // The product is widened because count * 100 passes the int range above about 21 million. 3 of
    // 8 shows 37. Negative cells can push a share outside 0 to 100, as counts of 3 and -1 do with
    // 150 and -50, hence the clamp.
    p->progressbar->setValue(totalcount == 0 ? 0 : std::clamp(static_cast<int>(static_cast<long long>(p->count) * 100 / totalcount), 0, 100));
  }
}

void TcounterForm::changefonts()
{
  for (int i = 1; i <= N; ++i) {
    Tcpanel* p = cpanels[static_cast<std::size_t>(i)];
    for (QWidget* w : {static_cast<QWidget*>(p->namelabel), static_cast<QWidget*>(p->plusbutton), static_cast<QWidget*>(p->minusbutton)}) {
      QFont f = w->font();
      f.setPointSize(14);
      w->setFont(f);
    }
  }
}

void TcounterForm::keyPressEvent(QKeyEvent* event)
{
  const QString t = event->text();
  int i = 0;
  // Keys without exactly one character of text, such as the arrows, leave i at 0 and go on to the
  // base class.
  if (t.size() == 1) {
    const QChar ch = t[0];
    if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')) i = ch.unicode() - '0';
    else if (ch == QLatin1Char('0')) i = 10;
    else if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) i = 11 + (ch.unicode() - 'a');
  }
  if (i >= 1 && i <= N) {
    plusbuttonclick(cpanels[static_cast<std::size_t>(i)]);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TcounterForm::closeButtonClick() { close(); }

void TcounterForm::closeEvent(QCloseEvent* event)
{
  FormClose();
  QWidget::closeEvent(event);
}

void TcounterForm::FormClose()
{
  Workbook* book = activeworkbook();
  if (!book) return;
  DataSheet& sheet = book->sheet;
  // Only the panels that were used write their count, so a cell holding 2.7 or a text keeps it
  // unless the user counted it; a cell the sheet no longer has is skipped.
  SheetGrid g = sheet.grid();
  bool wrote = false;
  for (int i = 1; i <= N; ++i) {
    const Tcpanel* p = cpanels[static_cast<std::size_t>(i)];
    const int c = colstart + i - 1;
    if (!p->used || row >= g.rowcount() || c >= g.colcount()) continue;
    g.setcell(row, c, std::to_string(p->count));
    wrote = true;
  }
  // One commit covers all the cells, and there is none when no cell was written, so closing an
  // untouched window adds nothing to the undo store.
  if (wrote) book->undostore.commit(std::move(g), true);
  // Written (or nothing to write): the counts are no longer news.
  for (Tcpanel* p : cpanels)
    if (p) p->used = false;
}
