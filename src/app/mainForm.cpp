/*
 * Runs the main window: a grid shows the workbook's sheet, and toolbar buttons and menu items turn
 * the user's selection into commands on that sheet. Commands read the selection in sheet
 * coordinates, where a column number is one more than in the view and data start at row 3, column
 * 4. Work on up to largesheetwork cells runs at once; larger work goes through startsheettask,
 * which computes on a copy and hands back a publisher that changes the sheet, the file state or
 * the clipboard. One such task runs at a time. The click mode in selmode is shared by mouse
 * handlers, selection() and the radio buttons.
 */
#include "app/mainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "analyses/stratigraphy/stratchartForm.h"
#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "fileformats/excelfile.h"
#include "fileformats/rascfile.h"
#include "fileformats/textexport.h"
#include "app/importfileForm.h"
#include "fileformats/nexusfile.h"
#include "fileformats/tpsfile.h"
#include "fileformats/ntsysfile.h"
#include "fileformats/fastafile.h"
#include "fileformats/savefile.h"
#include "workbench/heap.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetreset.h"
#include "workbench/taskrunner.h"
#include "widgets/formregistry.h"
#include "widgets/windowedge.h"
#include "widgets/AnalysisForm.h"
#include "app/menudispatch.h"
#include "workbench/dialogs.h"
#include "workbench/sheetattributes.h"
#include "app/SheetFindDialogs.h"
#include "workbench/rearrange.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheetedit.h"
#include "app/editicons.h"
#include "app/rowsymbols.h"
#include "app/sheetheaders.h"
#include "widgets/cellfit.h"
#include "app/sheetview.h"

// The reference members are bound to fields of the workbook, so this window and the free functions
// that take the workbook see one set of values: clearing dirtyflag here clears it in the sheet.
// The body goes in a fixed order: grid and panes first, since the connections loop over
// panes->views(), then the toolbar and menus, and FormCreate last because it reads the check
// boxes.
TmainForm::TmainForm(QWidget* parent)
    : QMainWindow(parent), sheet(workbook.sheet), dirtyflag(workbook.sheet.dirtyflag), PathName(workbook.PathName),
      opendir(workbook.opendir), savedir(workbook.savedir), dictionarynum(workbook.dictionarynum),
      dictionarycode(workbook.dictionarycode), dictionaryname(workbook.dictionaryname),
      symbitmaps(workbook.symbitmaps), symbitmapnames(workbook.symbitmapnames),
      landmarkpolygons(workbook.landmarkpolygons), doundo(workbook.undostore.doundo),
      pathisqarn(workbook.pathisqarn)
{
  setObjectName(QStringLiteral("mainForm"));
  mainForm = this;
  registerform(this);
  resize(768, 576);

  auto* grid = new SheetView(this);
  MainGrid = grid;
  MainGrid->setObjectName(QStringLiteral("MainGrid"));
  MainGrid->setModel(&sheet);
  panes = new SheetPanes(grid, sheet, workbook.symbitmaps);
  setCentralWidget(MainGrid);

  createtoolbar();
  createmenus();
  // At least as wide as the menu bar, so that no menu hides behind its overflow button.
  resize(std::max(width(), MainMenu->sizeHint().width()), height());

  // The grid keeps one rectangle in the cell-range mode: a block marked beside others (Ctrl+Space,
  // Shift after whole columns or rows, a header of the other kind) replaces them, so that what
  // shows selected is what the readers read.
  connect(MainGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TmainForm::keeponerectangle);
  for (QTableView* v : panes->views()) {
    // These three connections record what was pressed last, cells, a row header or a column
    // header. selection() reads that mode later to decide whether the marked ranges mean one
    // rectangle or a list of rows or columns.
    connect(v, &QAbstractItemView::pressed, this, [this] { selmode = SelectionMode::CellRange; });
    connect(v->verticalHeader(), &QHeaderView::sectionPressed, this, [this] { selmode = SelectionMode::DisjunctRows; });
    connect(v->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this] { selmode = SelectionMode::DisjunctColumns; });
    // Dragging moves the sheet's own rows and columns; the view's order stays the model's. A move
    // that fails is told here: the header, in the middle of its drag, must not see the exception.
    connect(v->horizontalHeader(), &QHeaderView::sectionMoved, this, [this, v](int, int from, int to) {
      {
        // By the time sectionMoved arrives the header has already moved the section, so it is put
        // back with the indexes swapped, and the data move instead. Without the blocker, moving it
        // back would emit sectionMoved and run this handler again. Dragging view column 5 to place
        // 2 calls moveSection(2, 5) and then moves sheet column 6 to column 3. As the order is
        // restored after a drag, visual and logical indexes stay equal.
        const QSignalBlocker block(v->horizontalHeader());
        v->horizontalHeader()->moveSection(to, from);
      }
      runcommand([&] { movesheetcolumn(workbook, DataSheet::gridcol(from), DataSheet::gridcol(to)); });
    });
    connect(v->verticalHeader(), &QHeaderView::sectionMoved, this, [this, v](int, int from, int to) {
      {
        const QSignalBlocker block(v->verticalHeader());
        v->verticalHeader()->moveSection(to, from);
      }
      runcommand([&] { movesheetrow(workbook, DataSheet::gridrow(from), DataSheet::gridrow(to)); });
    });
  }
  // rowAt(0) is the view row at the top edge, or -1 when there is none. Raising it to at least 2
  // keeps toprow at sheet row 3 or below it, the first data row; the horizontal twin uses 3 in the
  // same way for sheet column 4.
  connect(MainGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    sheet.toprow = DataSheet::gridrow(std::max(MainGrid->rowAt(0), 2));
  });
  connect(MainGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    sheet.leftcol = DataSheet::gridcol(std::max(MainGrid->columnAt(0), 3));
  });
  // Requests that point at attribute rows or columns are raised to the first data cell, so a
  // request for (1, 1) scrolls to (3, 4). The hint fixes the vertical place alone, which is why
  // showfound positions the horizontal bar itself.
  connect(&sheet, &DataSheet::scrollRequested, this, [this](int top, int left) {
    MainGrid->scrollTo(sheet.cellindex(std::max(top, 3), std::max(left, 4)), QAbstractItemView::PositionAtTop);
  });
  connect(&sheet, &DataSheet::captionChanged, this, &QWidget::setWindowTitle);
  connect(&sheet, &DataSheet::gridInitialized, this, &TmainForm::sheetreset);
  // Files dropped anywhere on the sheet open.
  for (QTableView* v : panes->views()) {
    v->viewport()->setAcceptDrops(true);
    v->viewport()->installEventFilter(this);
  }

  FormCreate();
}

// Child widgets left to Qt would be deleted by the base class destructor, after this class's own
// members are gone, so the grid is deleted by hand while they still exist. The global pointer is
// cleared just when it still names this window, as another one may have taken it over.
TmainForm::~TmainForm()
{
  // The views go before the sheet they show.
  delete MainGrid;
  if (mainForm == this) mainForm = nullptr;
}

void TmainForm::FormCreate()
{
  workbook.startup();
  setWindowTitle(sheet.caption());
  pasting = false;
  // The search starts at the first cell it may visit: column 1 when the row attributes are shown,
  // otherwise column 4, and row 1 or 3 likewise. The two check box handlers and findcell repeat
  // these numbers, so they have to change together.
  findstartcol = rowAttribCheck->isChecked() ? 1 : 4;
  findstartrow = colAttribCheck->isChecked() ? 1 : 3;
  findhistory = QStringList{QStringLiteral("empty")};
}

// Widgets are built and given their first state before the signals are connected at the end. The
// order matters: checking selectRadio or filling decimalCombo with the handlers already attached
// would run selectRadioChange and decimalComboChange during construction.
void TmainForm::createtoolbar()
{
  ToolBar1 = addToolBar(QStringLiteral("Toolbar"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFixedHeight(73);

  // The box is stored through the reference and also returned, so the caller can create the layout
  // on it in the same expression. Its object name is the member's name.
  auto group = [this](QGroupBox*& box, const char* name, const QString& title) {
    box = new QGroupBox(title, ToolBar1);
    box->setObjectName(QString::fromLatin1(name));
    ToolBar1->addWidget(box);
    return box;
  };
  auto named = [](auto* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };

  auto* show = new QVBoxLayout(group(gridGroupBox, "gridGroupBox", QStringLiteral("Show")));
  show->setContentsMargins(6, 2, 6, 2);
  rowAttribCheck = named(new QCheckBox(QStringLiteral("Row attributes")), "rowAttribCheck");
  colAttribCheck = named(new QCheckBox(QStringLiteral("Column attributes")), "colAttribCheck");
  show->addWidget(rowAttribCheck);
  show->addWidget(colAttribCheck);

  auto* click = new QVBoxLayout(group(selGroup, "selGroup", QStringLiteral("Click mode")));
  click->setContentsMargins(6, 2, 6, 2);
  selectRadio = named(new QRadioButton(QStringLiteral("Select")), "selectRadio");
  dragRadio = named(new QRadioButton(QStringLiteral("Drag rows/columns")), "dragRadio");
  selectRadio->setChecked(true);
  click->addWidget(selectRadio);
  click->addWidget(dragRadio);

  auto* edit = new QGridLayout(group(editGroupBox, "editGroupBox", QStringLiteral("Edit")));
  edit->setContentsMargins(6, 2, 6, 2);
  auto button = [](const char* name, const QString& caption, const char* icon) {
    auto* b = new QPushButton(editicon(QString::fromLatin1(icon)), caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    return b;
  };
  cutButton = button("cutButton", QStringLiteral(" Cut"), "edit-cut");
  copyButton = button("copyButton", QStringLiteral(" Copy"), "edit-copy");
  pasteButton = button("pasteButton", QStringLiteral(" Paste"), "edit-paste");
  selectallButton = button("selectallButton", QStringLiteral(" Select all"), "edit-select-all");
  edit->addWidget(cutButton, 0, 0);
  edit->addWidget(copyButton, 1, 0);
  edit->addWidget(pasteButton, 0, 1);
  edit->addWidget(selectallButton, 1, 1);

  auto* view = new QGridLayout(group(viewGroupBox, "viewGroupBox", QStringLiteral("View")));
  view->setContentsMargins(6, 2, 6, 2);
  bandCheck = named(new QCheckBox(QStringLiteral("Bands")), "bandCheck");
  squareCheck = named(new QCheckBox(QStringLiteral("Binary")), "squareCheck");
  recoverButton = named(new QPushButton(QStringLiteral("Recover windows")), "recoverButton");
  Label1 = named(new QLabel(QStringLiteral("Decimals:")), "Label1");
  decimalCombo = named(new QComboBox, "decimalCombo");
  // The list position is the number of decimals plus one: "-" at index 0 stands for -1, "0" at
  // index 1 for 0 and "4" at index 5 for 4. decimalComboChange subtracts the one and opened() adds
  // it, so inserting an entry in the middle would shift both.
  decimalCombo->addItems({QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("3"), QStringLiteral("4")});
  view->addWidget(bandCheck, 0, 0);
  view->addWidget(squareCheck, 1, 0);
  view->addWidget(recoverButton, 0, 1, 1, 2);
  view->addWidget(Label1, 1, 1);
  view->addWidget(decimalCombo, 1, 2);

  connect(rowAttribCheck, &QCheckBox::toggled, this, &TmainForm::rowAttribCheckChange);
  connect(colAttribCheck, &QCheckBox::toggled, this, &TmainForm::colAttribCheckChange);
  // toggled fires for the button that goes off as well as for the one that goes on. Acting on the
  // "on" signal alone means a switch from Select to Drag runs dragRadioChange and not both
  // handlers.
  connect(selectRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) selectRadioChange();
  });
  connect(dragRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) dragRadioChange();
  });
  connect(cutButton, &QPushButton::clicked, this, &TmainForm::cutButtonClick);
  connect(copyButton, &QPushButton::clicked, this, &TmainForm::copyButtonClick);
  connect(pasteButton, &QPushButton::clicked, this, &TmainForm::pasteButtonClick);
  connect(selectallButton, &QPushButton::clicked, this, &TmainForm::selectallButtonClick);
  connect(bandCheck, &QCheckBox::toggled, this, &TmainForm::bandCheckChange);
  connect(squareCheck, &QCheckBox::toggled, this, &TmainForm::squareCheckChange);
  connect(recoverButton, &QPushButton::clicked, this, &TmainForm::recoverButtonClick);
  connect(decimalCombo, &QComboBox::currentIndexChanged, this, &TmainForm::decimalComboChange);
}

// Each table path holds the captions from the menu bar down to the item, separated by '>'. A path
// "A>B>C" creates or finds the menus with the keys ">A" and ">A>B" and puts item C into the
// second. Items therefore appear in table order.
void TmainForm::createmenus()
{
  MainMenu = menuBar();
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  // The menu tree grows from the dispatch table: a sub-menu is made where its first item is.
  std::map<QString, QMenu*> menus;
  for (const MenuEntry& entry : menuentries()) {
    const QStringList captions = QString::fromUtf8(entry.path).split(QLatin1Char('>'));
    QMenu* menu = nullptr;
    QString key;
    for (qsizetype i = 0; i + 1 < captions.size(); ++i) {
      key += QLatin1Char('>') + captions[i];
      // The key is the path so far and not just the caption, so menus with the same caption under
      // different parents stay apart. The reference points into the map: a key seen for the first
      // time yields a null pointer, and the assignment below stores the new menu for later
      // entries.
      QMenu*& found = menus[key];
      if (!found) {
        found = menu ? menu->addMenu(captions[i]) : MainMenu->addMenu(captions[i]);
        found->setObjectName(QStringLiteral("menu") + key);
      }
      menu = found;
    }
    QAction* item = menu->addAction(captions.back());
    item->setObjectName(QString::fromUtf8(entry.field));
    if (entry.shortcut) item->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(entry.shortcut)));
    // The handler is captured by value, as the loop variable is gone when the item is clicked. It
    // runs inside runcommand, like the header drags do. An entry without a handler still gets its
    // place in the menu, but greyed out.
    if (MenuHandler handler = entry.handler)
      connect(item, &QAction::triggered, this, [this, handler] { runcommand([this, handler] { handler(*this); }); });
    else
      item->setEnabled(false);
  }
  // Indexing the map with a missing key gives null, so editMenu is null if no entry's path begins
  // with "Edit>". The leading '>' belongs to the key, as it is added before every caption.
  editMenu = menus[QStringLiteral(">Edit")];
}

// Finds an item by the object name that createmenus took from the table's field, searching through
// the sub-menus too. The result is null before the menus are built or when no item has that name.
QAction* TmainForm::menuitem(const QString& field) const
{
  return MainMenu ? MainMenu->findChild<QAction*>(field) : nullptr;
}

// Runs when the sheet announces a new grid. Unchecking a box that was checked fires its handler,
// which hides the attributes and moves the search start back to the data; a box that was already
// off fires nothing. The cursor then goes to the first data cell.
void TmainForm::sheetreset()
{
  rowAttribCheck->setChecked(false);
  colAttribCheck->setChecked(false);
  selmode = SelectionMode::CellRange;
  selectrange(3, 4, 3, 4);
}

// This and the similar forwarders below share their names with free functions and hand them the
// window's sheet or selection. The leading :: is needed: without it the name would resolve to the
// member itself.
bool TmainForm::getarray(TmyarrayP& arr, bool acceptempty) { return ::getarray(sheet, selection(), arr, acceptempty); }

// Gives a task a sheet of its own to read, so that the user's sheet need not be touched from the
// task. The shared pointer lets the task's closure be copied without copying the sheet again.
std::shared_ptr<const DataSheet> TmainForm::sheetcopy() const { return std::make_shared<const DataSheet>(sheet.grid()); }

bool TmainForm::getcolumns(TcolumnsP& columns) { return ::getcolumns(sheet, selection(), columns); }

int TmainForm::boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol)
{
  return ::boundselected(sheet, selection(), toprow, botrow, leftcol, rightcol);
}

QString TmainForm::validsymbol(const QString& s) { return ::validsymbol(s); }

void TmainForm::initializeGrid() { ::initializeGrid(sheet); }

void TmainForm::changecommas(QString& s) { ::changecommas(s); }

void TmainForm::fixgrid() { ::fixgrid(sheet); }

namespace {

// The file types "Save as ..." offers, in filter order: the writer behind each and the extension
// it appends (none where the writer adds its own). Add a writer here when it exists.
// A large sheet is written in a task: `intask`, on the UI thread, says what it must say first and
// returns what makes the bytes from a copy of the sheet. Null where the writer asks questions
// (RASC) or reads the selection (TPS, NTSYS), whose files are small.
struct SaveFormat {
  const char* filter;
  const char* extension;
  int (TmainForm::*writer)(const QString&);
  SheetBytes (*intask)(const DataSheet&);
};
// Adapts a writer that takes nothing but the sheet to the form a task expects. The progress
// function is dropped, so the bar does not move and a cancel is noticed after the bytes are made,
// in savebytes. The writer is a template argument, which leaves the lambda with nothing to
// capture.
template <FileBytes (*bytes)(const DataSheet&)>
SheetBytes quick(const DataSheet&)
{
  return [](const DataSheet& copy, const std::function<bool(double)>&) { return bytes(copy); };
}
// For writers that already take the progress function: the function itself is returned, so it can
// report how far it is and stop early. The sheet passed in goes unused, as these formats have
// nothing to ask beforehand.
template <FileBytes (*bytes)(const DataSheet&, const std::function<bool(double)>&)>
SheetBytes measured(const DataSheet&)
{
  return bytes;
}
// The first entry has to stay the own format: MenuSaveAsClick proposes its extension and falls
// back to it when the dialog returns a filter that matches none. The filter texts must differ from
// one another, since the chosen type is found by comparing them.
const SaveFormat saveformats[] = {
  {"QARN (*.dat)", ".dat", &TmainForm::writeQarn, nullptr},
  {"Text (*.txt)", ".txt", &TmainForm::writeText, &measured<textbytes>},
  {"Excel (*.xls)", ".xls", &TmainForm::writeExcel, &excelwriting},
  {"Nexus (*.nex)", ".nex", &TmainForm::writeNexus, &quick<nexusbytes>},
  {"TPS (*.tps)", ".tps", &TmainForm::writeTPS, nullptr},
  {"NTSYS (*.nts)", ".nts", &TmainForm::writeNTSYS, nullptr},
  {"FASTA (*.fas)", ".fas", &TmainForm::writeFASTA, &quick<fastabytes>},
  {"Rich text (*.rtf)", ".rtf", &TmainForm::writeRTF, &measured<rtfbytes>},
  {"RASC (*.dic)", "", &TmainForm::writeRASC, nullptr},
};

// The entries of the "Open ..." dialog; the first is preselected.
const char* const openfilters[] = {
  "All files (*.*)",
  "QARN files (*.dat)",
  "Text files (*.txt)",
  "Excel files (*.xls)",
};

} // namespace

// True means the caller may go on. A sheet without changes passes without a question, because the
// right-hand side is not evaluated then.
bool TmainForm::discardchanges()
{
  return !dirtyflag || dialogs().confirm(QStringLiteral("There are unsaved changes. Do you want to discard them?"));
}

void TmainForm::MenuNewClick()
{
  if (dirtyflag && !dialogs().confirm(QStringLiteral("There are unsaved changes. Do you really want to delete all?")))
    return;
  newsheet(workbook);
}

void TmainForm::MenuOpenClick()
{
  QStringList filters;
  for (const char* f : openfilters) filters << QString::fromLatin1(f);
  const QString fname = dialogs().openFileName(QStringLiteral("Open"), filters.join(QStringLiteral(";;")));
  // The file is chosen first and the question about unsaved changes comes after, so a user who
  // cancels the file dialog is not asked at all.
  if (fname.isEmpty() || !discardchanges()) return;
  openfile(fname);
}

void TmainForm::MenuSaveClick()
{
  // Only a file that holds the own format is written back under its name; a foreign file (or a
  // new sheet) gets a name and a type first.
  if (sheet.caption() == QLatin1String("Untitled") || !pathisqarn) {
    MenuSaveAsClick();
    return;
  }
  // The path and the format stay as they are here, so the one thing left to do after a successful
  // write is to clear the dirty flag.
  saveqarn(PathName, [this] { dirtyflag = false; });
}

// Writes the own format and calls saved after a successful write, never after a failed or
// cancelled one. A small sheet is written before the function returns; for a large one it returns
// while the task is still at work, so callers must put whatever depends on the file into saved.
void TmainForm::saveqarn(const QString& name, std::function<void()> saved)
{
  // One factor is widened before multiplying because the product of two ints can overflow: 100,000
  // rows by 30,000 columns is 3,000,000,000, above the 2,147,483,647 a 32-bit int holds. The same
  // cast appears in the other size tests.
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) {
    if (writeQarn(name) == 0) saved();
    return;
  }
  // What goes into the file is gathered before the task starts, since the column widths come from
  // the grid widget. The task then needs neither the widget nor the live sheet to make its text.
  auto content = std::make_shared<const QarnContent>(qarncontent(workbook, columnwidths()));
  startsheettask(QStringLiteral("Saving %1 ...").arg(QFileInfo(name).fileName()), true,
                 [this, content, name, saved = std::move(saved)](TaskContext& context) -> TaskRunner::Publisher {
                   const std::string text = qarntext(*content, context.keepgoing());
                   // A cancel may have stopped qarntext halfway, so the text is dropped here,
                   // before the file is touched.
                   if (context.cancelled()) return {};
                   // The old file is replaced only by a whole new one.
                   QString reason;
                   const bool written = writeqarnfile(text, name, reason);
                   // The outcome is carried in the publisher, by value, and is told or applied
                   // there: an error message if the write failed, otherwise the cleared dirty flag
                   // followed by the caller's own steps.
                   return [this, written, reason, name, saved] {
                     if (!written) {
                       dialogs().error(qarnwritefailure(name, reason));
                       return;
                     }
                     sheet.dirtyflag = false;
                     saved();
                   };
                 });
}

void TmainForm::MenuSaveAsClick()
{
  QStringList filters;
  for (const SaveFormat& f : saveformats) filters << QString::fromLatin1(f.filter);
  QString selected;
  // The dialog opens on the first type, the own format: the name proposed carries its extension.
  QString suggested = PathName;
  const QString suffix = QFileInfo(PathName).suffix();
  // Swaps the old extension for the own one: for "data.xls" the suffix "xls" has 3 characters, 4
  // with its dot are cut, and "data" becomes "data.dat". An empty path gets no extension; like any
  // relative one it is put under savedir, if that is known, so the dialog opens in that folder.
  if (!suffix.isEmpty()) suggested.chop(suffix.size() + 1);
  if (!suggested.isEmpty()) suggested += QLatin1String(saveformats[0].extension);
  if (QFileInfo(suggested).isRelative() && !savedir.isEmpty()) suggested = savedir + QLatin1Char('/') + suggested;
  const QString chosen =
      dialogs().saveFileName(QStringLiteral("Save as"), filters.join(QStringLiteral(";;")), suggested, &selected);
  if (chosen.isEmpty()) return;
  const SaveFormat* format = &saveformats[0];
  for (const SaveFormat& f : saveformats)
    if (selected == QLatin1String(f.filter)) format = &f;
  // The type decides the extension; the name the user typed keeps only its stem.
  const QFileInfo info(chosen);
  // completeBaseName drops what follows the last dot: "run.1.txt" saved as Nexus becomes
  // "run.1.nex", and "run.txt" saved as RASC becomes plain "run", because that entry has an empty
  // extension.
  const QString name = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(format->extension);
  // The dialog asked about the name it was given; a different final name is asked about here.
  if (name != chosen && QFileInfo::exists(name) &&
      !dialogs().confirm(QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(name).fileName())))
    return;
  const bool qarn = format->writer == &TmainForm::writeQarn;
  // Everything that ties the window to the new file changes here together, and after the write has
  // succeeded, so a failed or cancelled save leaves Save pointing at the old file. The name is
  // captured by value because a task may call this after the function has returned. pathisqarn
  // decides whether the next Save writes directly or asks for a name again.
  const auto saved = [this, name, qarn] {
    const QFileInfo written(name);
    PathName = name;
    sheet.setcaption(written.fileName());
    dirtyflag = false;
    savedir = written.absolutePath();
    pathisqarn = qarn;
    workbook.undostore.renamecurrent();
  };
  if (qarn) {
    saveqarn(name, saved);
    return;
  }
  // A large sheet goes to a task if its format has an intask function. The formats without one,
  // and small sheets, fall through to the writer below, which runs at once.
  if (format->intask && static_cast<long long>(sheet.rowcount()) * sheet.colcount() > largesheetwork) {
    savebytes(name, format->intask(sheet), saved);
    return;
  }
  if ((this->*format->writer)(name) != 0) return;   // the writer said why; nothing else changes
  saved();
}

void TmainForm::savebytes(const QString& name, SheetBytes bytes, std::function<void()> saved)
{
  // Cancel before the new file is put in place leaves the old one; the sheet is only read.
  startsheettask(QStringLiteral("Saving %1 ...").arg(QFileInfo(name).fileName()), true,
                 [copy = sheetcopy(), bytes = std::move(bytes), name, saved = std::move(saved)](TaskContext& context) -> TaskRunner::Publisher {
                   // The cancel test comes before the error test and the write, because bytes from
                   // a cancelled run may be incomplete. An error text from the writer ends the
                   // task with that message and leaves the file alone.
                   const FileBytes made = bytes(*copy, context.keepgoing());
                   if (context.cancelled()) return {};
                   if (!made.error.isEmpty()) return context.refuse(made.error);
                   // The view owns nothing, so made has to outlive the savefile call, which it
                   // does as a local of this closure. The length is passed explicitly because a
                   // binary format such as Excel can contain zero bytes.
                   const std::string_view text(made.bytes.constData(), static_cast<std::size_t>(made.bytes.size()));
                   // A failed write has said why (the task's message).
                   if (savefile(name, text, [&context](double) { return !context.cancelled(); }) != 0) return {};
                   // The caller's function serves as the publisher itself: caption, path and flags
                   // change once the file is in place.
                   return saved;
                 });
}

void TmainForm::MenuExitClick() { close(); }

// Opens a file along one of two paths, chosen by its size; both end in opened() on success or in
// readtextfile for a text to import. A file that does not exist has size 0 and takes the direct
// path. While a task is running the request is dropped.
void TmainForm::openfile(const QString& fname)
{
  MainGrid->setFocus();   // ends an edit in progress before the sheet is replaced
  if (opening()) return;
  if (QFileInfo(fname).size() > largefilebytes) {
    openinbackground(fname);
    return;
  }
  OpenedFile file;
  // A false result has two meanings, told apart by textimport: set, the file goes to the import
  // window together with whatever content was already read; not set, there is nothing more to do
  // and the window's own state stays as it was.
  if (!opendatafile(workbook, fname, file)) {
    if (file.textimport) readtextfile(fname, file.content);
    return;
  }
  opened(file);
}

// Despite its name this is true during any sheet task, whether it saves, sorts, finds or opens,
// since they share one runner. The runner does not exist until the first task.
bool TmainForm::opening() const { return openrunner && openrunner->busy(); }

// Shared entry for long work: it shows the progress window and starts the task, whose function
// returns a publisher to apply the result or an empty one to change nothing. It returns false,
// without starting, when another task is running or the runner declines. measured says whether the
// work reports its progress. Runner and window are made once and reused, so their signals are
// connected once.
bool TmainForm::startsheettask(const QString& label, bool measured, TaskRunner::Work work)
{
  if (opening()) return false;
  if (!openrunner) {
    openrunner = new TaskRunner(this);
    openprogress = new QProgressDialog(this);
    openprogress->setObjectName(QStringLiteral("openprogress"));
    // The window blocks input to the main window while the task runs, which keeps the user from
    // editing a sheet that is about to be replaced.
    openprogress->setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the window without Qt's usual delay. With automatic reset and
    // close off, a value of 100 does not hide it; the runner's finished signal does.
    openprogress->setMinimumDuration(0);
    openprogress->setAutoReset(false);
    openprogress->setAutoClose(false);
    connect(openprogress, &QProgressDialog::canceled, openrunner, &TaskRunner::cancel);
    connect(openprogress, &QDialog::rejected, openrunner, &TaskRunner::cancel);   // Escape
    connect(openrunner, &TaskRunner::finished, openprogress, &QProgressDialog::hide);
    connect(openrunner, &TaskRunner::progressChanged, openprogress, &QProgressDialog::setValue);
  }
  // A reader tells no progress: the bar then only shows that it works. Reset first: a dialog
  // shown before would handle every pending event inside setValue.
  openprogress->reset();
  // A range from 0 to 0 makes Qt draw a busy bar without a percentage, used for reading files.
  // Measured work gets 0 to 100.
  openprogress->setRange(0, measured ? 100 : 0);
  openprogress->setValue(0);
  openprogress->setLabelText(label);
  openprogress->show();
  if (openrunner->start(std::move(work))) return true;
  openprogress->hide();
  return false;
}

// Background counterpart of openfile's direct path. startload(workbook) is evaluated in the
// capture list, before the task starts, so the reader gets what it needs from the workbook without
// going back to it.
void TmainForm::openinbackground(const QString& fname)
{
  // The reading changes nothing: the sheet is replaced by the publisher, all at once.
  startsheettask(QStringLiteral("Opening %1 ...").arg(QFileInfo(fname).fileName()), false,
                 [fname, start = startload(workbook), this](TaskContext& context) -> TaskRunner::Publisher {
                   auto read = std::make_shared<FileRead>(readdatafile(fname, start, true));
                   if (context.cancelled()) return {};
                   return [this, fname, read] {
                     OpenedFile file;
                     // The same two meanings of false as in openfile: a text goes on to the import
                     // window, anything else ends here.
                     if (!commitdatafile(workbook, fname, *read, file)) {
                       if (file.textimport) readtextfile(fname, file.content);
                       return;
                     }
                     opened(file);
                   };
                 });
}

// Runs a change to a large sheet: work gets a copy of the cells and returns a new grid, a refusal
// or a warning; the publisher compares the live sheet with the copy, commits the result and calls
// then. Since the sheet is untouched until the commit, a cancel needs no undoing.
void TmainForm::sheetworkintask(const QString& label, std::function<SheetWork(SheetGrid, const SheetKeepgoing&)> work,
                                std::function<void()> then)
{
  // The task's copy shares the sheet's list of blocks; once the sheet and its history have moved
  // on it is the last to hold it, and freeing some 100,000 blocks is milliseconds: another thread
  // lets go of it.
  auto before = std::make_shared<const SheetGrid>(sheet.grid());
  // A figure for freeinbackground, taken as whole blocks per column plus one for a partly filled
  // last block. If a block held 100 rows, 1,050 rows would give 10 + 1 = 11 blocks per column,
  // multiplied by the number of columns; 1,000 rows give 11 as well, one more than needed.
  const long long blocks = static_cast<long long>(sheet.rowcount() / SheetGrid::blockrows + 1) * sheet.colcount();
  startsheettask(label, true, [this, before, blocks, work = std::move(work), then = std::move(then)](TaskContext& context) -> TaskRunner::Publisher {
    auto done = std::make_shared<SheetWork>(work(*before, context.keepgoing()));
    // Nothing is published after a cancel or when the work brought neither a grid nor a message. A
    // refusal or warning without a grid still goes on to commitwork.
    if (context.cancelled() || (!done->grid && done->refusal.isEmpty() && done->warning.isEmpty())) return {};
    return [this, before, blocks, done, then]() mutable {
      // The progress window keeps the user from the sheet; a window writing into it meanwhile
      // (Procrustes) would be overwritten.
      const bool same = sheet.grid().samecells(*before);
      // The comparison above has to come first, as the exchange leaves before empty. The closure
      // is mutable for this line, since it changes a captured pointer.
      freeinbackground(std::exchange(before, nullptr), blocks);
      if (!same) {
        dialogs().error(QStringLiteral("The sheet changed while the command ran: it is left as it was"));
        return;
      }
      // Noted before commitwork, because *done is moved from there and can't be asked afterwards.
      // then runs for a new grid without a refusal; a warning beside the grid does not hold it
      // back.
      const bool changes = done->grid && done->refusal.isEmpty();
      commitwork(workbook, std::move(*done));
      if (changes && then) then();
    };
  });
}

void TmainForm::opened(const OpenedFile& opened)
{
  pathisqarn = opened.ownformat;
  {
    // Without the blocker, setting the box would call decimalComboChange and write the value back
    // into the sheet it was just read from.
    const QSignalBlocker block(decimalCombo);
    decimalCombo->setCurrentIndex(sheet.decimals() + 1);
  }
  // The widths are indexed by sheet column and the view counts one less, so the width at index 7
  // goes to view column 6. A width of 0 leaves the column as it is, and entries beyond the sheet's
  // last column are passed over.
  for (std::size_t c = 4; c < opened.colwidths.size(); ++c)
    if (opened.colwidths[c] > 0 && static_cast<int>(c) < sheet.colcount())
      MainGrid->setColumnWidth(static_cast<int>(c) - 1, opened.colwidths[c]);
  // A file that set up the stratigraphic chart redraws it from the whole sheet.
  if (opened.chartread && stratchartForm) {
    selectallButtonClick();
    stratchartForm->restore(workbook.stratchart);
  }
}

// Counterpart of the loop in opened(): the list has one entry per sheet column, and entries 0 to 3
// stay 0 because reading starts at the first data column.
std::vector<int> TmainForm::columnwidths() const
{
  std::vector<int> widths(static_cast<std::size_t>(sheet.colcount()), 0);
  for (int c = 4; c < sheet.colcount(); ++c) widths[static_cast<std::size_t>(c)] = MainGrid->columnWidth(c - 1);
  return widths;
}

// These members give the writers one signature, so that the SaveFormat table can point at them.
// Zero means written; on any other result MenuSaveAsClick and saveqarn leave the file state
// unchanged. TPS and NTSYS also take the selection as it is at the moment of the call.
int TmainForm::writeQarn(const QString& filename) { return ::writeQarn(workbook, filename, columnwidths()); }
int TmainForm::writeNexus(const QString& filename) { return ::writeNexus(workbook, filename); }
int TmainForm::writeTPS(const QString& filename) { return ::writeTPS(workbook, selection(), filename); }
int TmainForm::writeNTSYS(const QString& filename) { return ::writeNTSYS(workbook, selection(), filename); }
int TmainForm::writeFASTA(const QString& filename) { return ::writeFASTA(workbook, filename); }

int TmainForm::writeText(const QString& filename) { return ::writeText(workbook, filename); }

int TmainForm::writeExcel(const QString& filename) { return ::writeExcel(workbook, filename); }

int TmainForm::writeRTF(const QString& filename) { return ::writeRTF(workbook, filename); }

int TmainForm::writeRASC(const QString& filename) { return ::writeRASC(workbook, filename); }

void TmainForm::readtextfile(const QString& fname, const QByteArray& content)
{
  TimportfileForm* form = findorcreateform<TimportfileForm>(this);
  // The test is for null and not for empty: empty content that is not null counts as already read
  // and is passed on, while null makes the form work from the file name.
  if (content.isNull()) form->execute(fname);
  else form->execute(fname, content);
}

// Accepts a drag as soon as one of its URLs is a local file, and sets the operation in that case
// alone; the caller starts it at IgnoreAction.
bool TmainForm::MainGridDragOver(const QMimeData* data, Qt::DropAction& operation)
{
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) {
      operation = Qt::MoveAction;
      return true;
    }
  return false;
}

// Skips URLs that are not local and takes the first that is: a web address followed by a.dat and
// b.dat opens a.dat. Keeping the unsaved changes ends the drop too, without trying the next file.
void TmainForm::MainGridDragDrop(const QMimeData* data)
{
  if (!data || !data->hasUrls()) return;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    if (discardchanges()) openfile(url.toLocalFile());
    return;   // the first file only
  }
}

// Installed on the viewports of the panes. Returning true for drag and drop events keeps the views
// from handling them as item drags; other events go on to the base class. One cast serves
// DragEnter and DragMove because Qt derives the enter event from the move event.
bool TmainForm::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* e = static_cast<QDragMoveEvent*>(event);
    Qt::DropAction operation = Qt::IgnoreAction;
    if (MainGridDragOver(e->mimeData(), operation)) {
      e->setDropAction(operation);
      e->accept();
    } else {
      e->ignore();
    }
    return true;
  }
  case QEvent::Drop: {
    auto* e = static_cast<QDropEvent*>(event);
    e->setDropAction(Qt::MoveAction);
    e->accept();
    MainGridDragDrop(e->mimeData());
    return true;
  }
  default: return QMainWindow::eventFilter(watched, event);
  }
}

// Coordinates outside the sheet, negative ones included, give an empty text, so callers can ask
// without checking the size first.
QString TmainForm::celltext(int r, int c) const
{
  if (r < 0 || c < 0 || r >= sheet.rowcount() || c >= sheet.colcount()) return QString();
  return sheet.cell(r, c);
}

// Decides how the marked ranges are to be read. If a column header was clicked and the arrow keys
// then moved to a single cell, that range no longer starts at view row 0 and ends at the last row,
// so the result is CellRange even though selmode still says columns. With no ranges the clicked
// mode stands, as there is nothing to contradict it.
SelectionMode TmainForm::selectionshape(const QItemSelection& ranges) const
{
  // The mode the clicks set holds while the selection still has its shape (whole columns, whole
  // rows); a selection moved with the keyboard reads as the cells it shows.
  const auto keeps = [&](SelectionMode mode) {
    for (const QItemSelectionRange& range : ranges) {
      if (mode == SelectionMode::DisjunctColumns && (range.top() > 0 || range.bottom() < sheet.rowCount() - 1))
        return false;
      if (mode == SelectionMode::DisjunctRows && (range.left() > 0 || range.right() < sheet.columnCount() - 1))
        return false;
    }
    return true;
  };
  if (selmode == SelectionMode::DisjunctColumns || selmode == SelectionMode::DisjunctRows)
    return keeps(selmode) ? selmode : SelectionMode::CellRange;
  // The drag mode keeps the selection made before it, in the shape it was made.
  if (selmode == SelectionMode::None && !ranges.isEmpty()) {
    // Columns are tested before rows, so a selection covering the whole sheet, which has both
    // shapes, reads as columns. The test for an empty selection above is needed because keeps() is
    // true when there are no ranges.
    if (keeps(SelectionMode::DisjunctColumns)) return SelectionMode::DisjunctColumns;
    if (keeps(SelectionMode::DisjunctRows)) return SelectionMode::DisjunctRows;
  }
  return SelectionMode::CellRange;
}

// Picks the one block that counts when several are marked: the latest that contains the current
// cell, else the current cell alone, else the last block when there is no current cell. With
// neither ranges nor a current cell the result is an empty range. keeponerectangle and selection()
// both use it, so what is shown and what is read agree.
QItemSelectionRange TmainForm::rangeblock(const QItemSelection& ranges) const
{
  const QModelIndex cur = MainGrid->currentIndex();
  for (auto it = ranges.crbegin(); it != ranges.crend(); ++it)
    if (it->contains(cur)) return *it;
  if (cur.isValid()) return QItemSelectionRange(cur);
  return ranges.isEmpty() ? QItemSelectionRange() : ranges.last();
}

// The select call at the end emits selectionChanged and so enters this function again; that second
// call sees a single range and stops at the size test. Whole rows or columns marked apart are left
// alone.
void TmainForm::keeponerectangle()
{
  QItemSelectionModel* model = MainGrid->selectionModel();
  const QItemSelection ranges = model->selection();
  if (ranges.size() < 2 || selectionshape(ranges) != SelectionMode::CellRange) return;
  const QItemSelectionRange block = rangeblock(ranges);
  model->select(QItemSelection(block.topLeft(), block.bottomRight()), QItemSelectionModel::ClearAndSelect);
}

// Takes a snapshot of the selection in sheet coordinates, with the state of the attribute boxes,
// for the commands to work from. The mode is settled first, since it decides whether several
// ranges are reduced to one block or kept as a list.
SheetSelection TmainForm::selection() const
{
  SheetSelection sel;
  QItemSelection ranges = MainGrid->selectionModel()->selection();
  sel.mode = selectionshape(ranges);
  sel.rowattributes = rowAttribCheck->isChecked();
  sel.colattributes = colAttribCheck->isChecked();
  // The cell range is one rectangle, never the box around blocks marked apart.
  if (sel.mode == SelectionMode::CellRange && ranges.size() > 1) {
    const QItemSelectionRange block = rangeblock(ranges);
    ranges.clear();
    ranges.append(block);
  }
  // The start values are chosen so that the first range replaces them, and bottom staying at -1
  // shows that there was none. In that case the current cell is used, or the first data cell (3,
  // 4) if there is no current one.
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QItemSelectionRange& range : ranges) {
    top = std::min(top, DataSheet::gridrow(range.top()));
    bottom = std::max(bottom, DataSheet::gridrow(range.bottom()));
    left = std::min(left, DataSheet::gridcol(range.left()));
    right = std::max(right, DataSheet::gridcol(range.right()));
  }
  if (bottom < 0) {
    // Nothing selected: the focused cell.
    const QModelIndex cur = MainGrid->currentIndex();
    top = bottom = cur.isValid() ? DataSheet::gridrow(cur.row()) : 3;
    left = right = cur.isValid() ? DataSheet::gridcol(cur.column()) : 4;
  }
  switch (sel.mode) {
  case SelectionMode::DisjunctColumns: {
    // One flag per sheet column. With view columns 3, 4 and 7 marked, flags 4, 5 and 8 are set,
    // left is 4 and right is 8. Columns 6 and 7 lie within the bounds but are not selected, so a
    // reader has to check the flags as well. Rows work the same way below.
    sel.columns.assign(static_cast<std::size_t>(sheet.colcount()), false);
    for (const QItemSelectionRange& range : ranges)
      for (int c = range.left(); c <= range.right(); ++c)
        sel.columns[static_cast<std::size_t>(DataSheet::gridcol(c))] = true;
    sel.top = 0;
    sel.bottom = sheet.rowcount() - 1;
    sel.left = left;
    sel.right = right;
    break;
  }
  case SelectionMode::DisjunctRows:
    sel.rows.assign(static_cast<std::size_t>(sheet.rowcount()), false);
    for (const QItemSelectionRange& range : ranges)
      for (int r = range.top(); r <= range.bottom(); ++r) sel.rows[static_cast<std::size_t>(DataSheet::gridrow(r))] = true;
    sel.top = top;
    sel.bottom = bottom;
    sel.left = 0;
    sel.right = sheet.colcount() - 1;
    break;
  default:
    sel.top = top;
    sel.bottom = bottom;
    sel.left = left;
    sel.right = right;
    break;
  }
  return sel;
}

// Takes sheet coordinates, both ends included, and trims them to the sheet, leaving out row and
// column 0. The current cell is moved first, without touching the selection, so that it lies
// inside the block when selectionChanged fires.
void TmainForm::selectrange(int top, int left, int bottom, int right)
{
  selmode = SelectionMode::CellRange;
  const QModelIndex from = sheet.cellindex(std::max(top, 1), std::max(left, 1));
  const QModelIndex to = sheet.cellindex(std::min(bottom, sheet.rowcount() - 1), std::min(right, sheet.colcount() - 1));
  MainGrid->selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
  MainGrid->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
}

void TmainForm::selectcolumns(const std::vector<int>& gridcolumns)
{
  selmode = SelectionMode::DisjunctColumns;
  QItemSelection picked;
  // Numbers outside the sheet are skipped. Each column is marked from row 1 to the last row, since
  // selectionshape would otherwise read it as a cell range.
  for (int c : gridcolumns)
    if (c >= 1 && c < sheet.colcount()) picked.select(sheet.cellindex(1, c), sheet.cellindex(sheet.rowcount() - 1, c));
  MainGrid->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
}

void TmainForm::selectrows(const std::vector<int>& gridrows)
{
  selmode = SelectionMode::DisjunctRows;
  QItemSelection picked;
  for (int r : gridrows)
    if (r >= 1 && r < sheet.rowcount()) picked.select(sheet.cellindex(r, 1), sheet.cellindex(r, sheet.colcount() - 1));
  MainGrid->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
}

// Prints the widget as a picture of its present look, at its size on screen. A failure is
// reported; other outcomes, such as a cancelled dialog, pass without a message.
void TmainForm::printform(QWidget* layout)
{
  if (!layout) return;
  const QImage picture = layout->grab().toImage();
  if (dialogs().printImage(picture, layout->window()->windowTitle()) == Dialogs::PrintResult::Failed)
    dialogs().error(QStringLiteral("Printing failed"));
}

void TmainForm::FormCloseQuery(bool& CanClose)
{
  CanClose = true;
  // Only an explicit Yes quits: No, Escape or closing the question keep the program and its data.
  if (dirtyflag && !dialogs().confirm(QStringLiteral("There are unsaved changes. Do you really want to quit?")))
    CanClose = false;
}

// The question comes before anything is closed, so a user who decides to stay still has the other
// windows. The program quits just when this window is the registered main form.
void TmainForm::closeEvent(QCloseEvent* event)
{
  bool canclose = true;
  FormCloseQuery(canclose);
  if (!canclose) {
    event->ignore();
    return;
  }
  event->accept();
  // Closing the main window ends the program, whatever other windows are open: they close with it,
  // their computations stopped first.
  AnalysisForm::closeallforms(this);
  if (mainForm == this) QCoreApplication::quit();
}

void TmainForm::rowAttribCheckChange()
{
  panes->setattributes(rowAttribCheck->isChecked(), colAttribCheck->isChecked());
  findstartcol = rowAttribCheck->isChecked() ? 1 : 4;
}

void TmainForm::colAttribCheckChange()
{
  panes->setattributes(rowAttribCheck->isChecked(), colAttribCheck->isChecked());
  findstartrow = colAttribCheck->isChecked() ? 1 : 3;
}

// The mode is set to columns whatever is marked at the moment. That does no harm to a marked block
// of cells, because selectionshape checks the shape and reads it as a cell range.
void TmainForm::selectRadioChange()
{
  selmode = SelectionMode::DisjunctColumns;
  for (QTableView* v : panes->views()) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->horizontalHeader()->setSectionsMovable(false);
    v->verticalHeader()->setSectionsMovable(false);
  }
}

// Dragging needs movable headers, whose sectionMoved signal moves the data, and no selecting while
// the mouse moves. Mode None tells selectionshape to work out the kind of the earlier selection
// from its shape.
void TmainForm::dragRadioChange()
{
  selmode = SelectionMode::None;
  for (QTableView* v : panes->views()) {
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->horizontalHeader()->setSectionsMovable(true);
    v->verticalHeader()->setSectionsMovable(true);
  }
}

void TmainForm::copyButtonClick() { MenuItemCopyClick(); }

void TmainForm::cutButtonClick() { MenuItemCutClick(); }

void TmainForm::pasteButtonClick() { MenuItemPasteClick(); }

void TmainForm::selectallButtonClick()
{
  // The data in use with their names and attributes, not the empty rows and columns kept beyond
  // them for typing; an empty sheet is selected whole.
  int bottom = 0, right = 0;
  ::boundgrid(sheet, bottom, right);
  // Bounds below row 3 or column 4 mean that no data cell is in use. Otherwise the selection runs
  // from (1, 1), which takes in the names and attributes even when they are hidden.
  if (bottom < 3 || right < 4) {
    bottom = sheet.rowcount() - 1;
    right = sheet.colcount() - 1;
  }
  selectrange(1, 1, bottom, right);
  MainGrid->scrollToTop();
  MainGrid->horizontalScrollBar()->setValue(0);
}

void TmainForm::bandCheckChange()
{
  for (QTableView* v : panes->views()) v->setAlternatingRowColors(bandCheck->isChecked());
}

void TmainForm::squareCheckChange() { sheet.setbinaryview(squareCheck->isChecked()); }

// Brings the program's visible windows to the front one after another, so the last in the list
// ends up active. Hidden ones stay hidden.
void TmainForm::recoverButtonClick()
{
  for (QWidget* w : openforms()) {
    if (w == this || !w->isVisible()) continue;
    w->raise();
    w->activateWindow();
  }
}

void TmainForm::decimalComboChange() { sheet.setdecimals(decimalCombo->currentIndex() - 1); }

// Editing commands ------------------------------------------------------------------------------

void TmainForm::MenuItemCopyClick()
{
  const SheetSelection sel = selection();
  std::vector<int> rows, cols;
  clipboardarea(sheet, sel, rows, cols);
  // The size that counts here is that of the copied area and not of the sheet, so a few cells from
  // a huge sheet are copied at once.
  if (static_cast<long long>(rows.size()) * static_cast<long long>(cols.size()) <= largesheetwork) {
    const QString text = sheettext(sheet, rows, cols);
    // An empty text leaves the clipboard's present content in place.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    return;
  }
  // The text is made from a copy of the cells, in UTF-8 once: every paste request is answered
  // from those bytes.
  startsheettask(QStringLiteral("Copying ..."), true,
                 [grid = sheet.grid(), rows = std::move(rows), cols = std::move(cols)](TaskContext& context) -> TaskRunner::Publisher {
                   auto bytes = std::make_shared<QByteArray>(copiedbytes(grid, rows, cols, context.keepgoing()));
                   if (context.cancelled() || bytes->isEmpty()) return {};
                   return [bytes] {
                     auto* mime = new QMimeData;
                     mime->setData(QStringLiteral("text/plain"), *bytes);
                     // The clipboard takes ownership of the mime object, which is why nothing
                     // deletes it here.
                     QGuiApplication::clipboard()->setMimeData(mime);
                   };
                 });
}

void TmainForm::MenuItemCutClick()
{
  const SheetSelection sel = selection();
  std::vector<int> rows, cols;
  clipboardarea(sheet, sel, rows, cols);
  if (static_cast<long long>(rows.size()) * static_cast<long long>(cols.size()) <= largesheetwork) {
    const QString text = cutcells(workbook, sel);
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    return;
  }
  // As Copy: the clipboard answers from the UTF-8 bytes, given to it once the cells are emptied.
  auto bytes = std::make_shared<QByteArray>();
  // The work fills the shared bytes and the closing function hands them to the clipboard. As that
  // function runs after a committed change alone, a cancelled or refused cut leaves both the cells
  // and the clipboard as they were.
  sheetworkintask(
      QStringLiteral("Cutting ..."),
      [rows = std::move(rows), cols = std::move(cols), bytes](SheetGrid grid, const SheetKeepgoing& keepgoing) {
        return cutwork(std::move(grid), rows, cols, *bytes, keepgoing);
      },
      [bytes] {
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"), *bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
      });
}

void TmainForm::MenuItemPasteClick()
{
  // The clipboard's plain text is UTF-8 bytes (a large Copy's are shared, not copied): they are
  // decoded in the task where they are many. Other clipboards' text is taken as the system gives it.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  const QByteArray bytes = mime && mime->hasFormat(QStringLiteral("text/plain")) ? mime->data(QStringLiteral("text/plain")) : QByteArray();
  QString text;
  // The text is fetched here if it is short or if there are no plain bytes. With more bytes than
  // the limit, text stays empty and the task decodes them. A long text from a clipboard without
  // such bytes also goes to the task, as the text itself.
  if (bytes.isEmpty() || bytes.size() <= largesheetwork) text = QGuiApplication::clipboard()->text();
  if (text.isEmpty() && bytes.isEmpty()) return;
  MainGrid->setFocus();   // ends any cell edit first
  int r, c;
  pasteorigin(selection(), r, c);
  if (!text.isEmpty() && text.size() <= largesheetwork) {
    // The flag is set for the length of the paste and goes back to its former value however the
    // block is left, an exception included.
    const QScopedValueRollback inpaste(pasting, true);
    pastecells(workbook, r, c, text);
    return;
  }
  sheetworkintask(QStringLiteral("Pasting ..."), [r, c, text, bytes](SheetGrid grid, const SheetKeepgoing& keepgoing) {
    return pastework(std::move(grid), r, c, text.isEmpty() ? QString::fromUtf8(bytes) : text, keepgoing);
  });
}

void TmainForm::MenuItemSelallClick() { selectallButtonClick(); }

void TmainForm::MenuItemInsertrowsClick() { insertrowscommand(workbook, selection(), sheetrunner()); }

void TmainForm::MenuItemInsertcolsClick() { insertcolumnscommand(workbook, selection(), sheetrunner()); }

void TmainForm::MenuItemRemoveClick() { removecommand(workbook, selection(), sheetrunner()); }

void TmainForm::MenuItemFillClick() { fillcommand(workbook, selection(), sheetrunner()); }

void TmainForm::sortascMenuItemClick() { sortrows(false); }

void TmainForm::MenuItemSortdescClick() { sortrows(true); }

void TmainForm::sortrows(bool descending)
{
  const SheetSelection sel = selection();
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) {
    sortcommand(workbook, sel, descending);
    return;
  }
  // The key column is worked out from the selection before the task starts. A result of 0 means
  // there is no column to sort by, and the command ends.
  const int key = sortkeycolumn(sheet, sel);
  if (key == 0) return;
  sheetworkintask(QStringLiteral("Sorting ..."), [key, descending](SheetGrid grid, const SheetKeepgoing& keepgoing) {
    return sortwork(std::move(grid), key, descending, keepgoing);
  });
}

void TmainForm::MenuItemTransposeClick()
{
  // The old selection would outline a shape the data no longer have: the data are selected
  // instead.
  const auto selectdata = [this] { selectrange(3, 4, sheet.rowcount() - 2, sheet.colcount() - 2); };
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) {
    // The sizes in selectdata are read when it is called, so calling it after the transposition
    // selects by the new numbers of rows and columns. If the sheet was not transposed, the old
    // selection stays.
    if (transposesheet(workbook)) selectdata();
    return;
  }
  sheetworkintask(QStringLiteral("Transposing ..."), [](SheetGrid grid, const SheetKeepgoing& keepgoing) {
    return transposework(grid, keepgoing);
  }, [this, selectdata] {
    sheet.requestscroll(1, 1);
    selectdata();
  });
}

// An empty runner tells the caller that the sheet is small enough to work on directly; otherwise
// the runner sends the work to a sheet task. findcell and ReplaceDialog1Replace use it purely as a
// size test.
SheetRunner TmainForm::sheetrunner()
{
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) return {};
  return [this](const QString& label, SheetWorkFunction work) { sheetworkintask(label, std::move(work)); };
}

// Both ways call the same work function and end in commitwork, so a command behaves alike on small
// and large sheets. The direct call passes an empty progress function, so work must accept one.
// The selection is taken before the task starts and copied into it.
void TmainForm::transformcommand(const QString& label, SheetTransformWork work)
{
  const SheetSelection sel = selection();
  const SheetRunner run = sheetrunner();
  if (!run) {
    commitwork(workbook, work(sheet.grid(), sel, {}));
    return;
  }
  run(label, [work, sel](SheetGrid grid, const SheetKeepgoing& keepgoing) { return work(std::move(grid), sel, keepgoing); });
}

void TmainForm::MenuItemGroupcolMultiClick() { groupedcolumnstomultivar(workbook); }

void TmainForm::MenuItemGrouprowMultivarClick() { groupedrowstomultivar(workbook); }

void TmainForm::MenuItemNomtoContingClick() { observationstocontingency(workbook, selection()); }

void TmainForm::MenuItemStackGroupsClick() { stackgroupedrows(workbook, selection()); }

void TmainForm::MenuItemValuePairsClick() { valuepairstomatrix(workbook); }

void TmainForm::MenuItemFindClick()
{
  // The dialog is made at the first use and kept, and its signals are connected then; connecting
  // at each opening would make one press search several times. The history is handed over at every
  // opening because both dialogs add to it.
  if (!FindDialog1) {
    FindDialog1 = new SheetFindDialog(this);
    connect(FindDialog1, &SheetFindDialog::find, this, &TmainForm::FindDialog1Find);
    connect(FindDialog1, &SheetFindDialog::findPrevious, this, &TmainForm::FindDialog1FindPrevious);
  }
  FindDialog1->sethistory(findhistory);
  FindDialog1->show();
  FindDialog1->raise();
}

void TmainForm::MenuItemReplaceClick()
{
  if (!ReplaceDialog1) {
    ReplaceDialog1 = new SheetReplaceDialog(this);
    connect(ReplaceDialog1, &SheetReplaceDialog::replace, this, &TmainForm::ReplaceDialog1Replace);
  }
  ReplaceDialog1->sethistory(findhistory);
  ReplaceDialog1->show();
  ReplaceDialog1->raise();
}

void TmainForm::FindDialog1Find() { findcell(true); }

void TmainForm::FindDialog1FindPrevious() { findcell(false); }

void TmainForm::findcell(bool forward)
{
  const QString text = FindDialog1->findtext();
  // A new text goes to the front of the history; one already in it keeps its place.
  if (!text.isEmpty() && !findhistory.contains(text)) findhistory.prepend(text);
  // firstcol and firstrow bound the area that is searched, while findstartcol and findstartrow
  // hold where the next search begins.
  const int firstcol = rowAttribCheck->isChecked() ? 1 : 4;
  const int firstrow = colAttribCheck->isChecked() ? 1 : 3;
  int col, row;
  if (!sheetrunner()) {
    if (!findnext(sheet, text, FindDialog1->options(), forward, firstcol, firstrow, findstartcol, findstartrow, col, row))
      return;
    if (FindDialog1->closeiffound()) FindDialog1->close();
    showfound(col, row);
    return;
  }
  // On a large sheet the scan runs in a sheet task on a copy of the cells; the start moves on
  // when it has found a cell.
  startsheettask(QStringLiteral("Finding ..."), true,
                 [this, grid = sheet.grid(), text, options = FindDialog1->options(), forward, firstcol, firstrow,
                  startcol = findstartcol, startrow = findstartrow](TaskContext& context) mutable -> TaskRunner::Publisher {
                   // The task works on its own copies of the start position, and the members take
                   // them over in the publisher, so a search that finds nothing or is cancelled
                   // leaves the next start where it was.
                   int col = 0, row = 0;
                   // findnext reads a DataSheet, so the copied cells are wrapped in one. The grid
                   // is moved out of the closure, which is why the closure is mutable.
                   const DataSheet cells(std::move(grid));
                   if (!findnext(cells, text, options, forward, firstcol, firstrow, startcol, startrow, col, row, context.keepgoing()) ||
                       context.cancelled())
                     return {};
                   return [this, startcol, startrow, col, row] {
                     findstartcol = startcol;
                     findstartrow = startrow;
                     if (FindDialog1 && FindDialog1->closeiffound()) FindDialog1->close();
                     showfound(col, row);
                   };
                 });
}

void TmainForm::showfound(int col, int row)
{
  selectrange(row, col, row, col);
  const QModelIndex index = sheet.cellindex(row, col);
  MainGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  // The found cell becomes the top-left data cell in view (attribute cells stay in their panes).
  sheet.requestscroll(row, col);
  // The leftmost scroll position that shows the column first, or as near as the sheet allows.
  QScrollBar* bar = MainGrid->horizontalScrollBar();
  // The view column that should come first: sheet column 10 gives 9, and attribute columns 1 to 3
  // give 3, the first data column.
  const int target = std::max(col, 4) - 1;
  int lo = bar->minimum(), hi = bar->maximum();
  // A binary search over the bar's positions, which works whether the bar counts columns or
  // pixels. With positions 0 to 7 and the column first in view from 5 on, it tries 3 (too far
  // left), 5 (far enough) and 4 (too far left) and ends with lo at 5. If no position reaches the
  // column, lo ends at the maximum.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    bar->setValue(mid);
    if (MainGrid->columnAt(0) >= target) hi = mid;
    else lo = mid + 1;
  }
  // The last position tried need not be the one found; in the example above it was 4, so the
  // result is set once more.
  bar->setValue(lo);
}

void TmainForm::ReplaceDialog1Replace()
{
  const QString text = ReplaceDialog1->findtext();
  if (!text.isEmpty() && !findhistory.contains(text)) findhistory.prepend(text);
  const int firstcol = rowAttribCheck->isChecked() ? 1 : 4;
  const int firstrow = colAttribCheck->isChecked() ? 1 : 3;
  // On a small sheet the replacement happens at once, and the dialog closes if at least one cell
  // changed; otherwise it stays open for another try.
  if (!sheetrunner()) {
    if (replacecells(workbook, selection(), text, ReplaceDialog1->replacetext(), ReplaceDialog1->options(), firstcol,
                     firstrow) > 0)
      ReplaceDialog1->close();
    return;
  }
  // The count is shared because the work writes it in the task and the closing function reads it
  // later. Texts and options are copied from the dialog before the task starts, so the work does
  // not depend on the dialog while it runs.
  auto count = std::make_shared<int>(0);
  sheetworkintask(
      QStringLiteral("Replacing ..."),
      [sel = selection(), text, replacement = ReplaceDialog1->replacetext(), options = ReplaceDialog1->options(), firstcol,
       firstrow, count](SheetGrid grid, const SheetKeepgoing& keepgoing) {
        return replacework(std::move(grid), sel, text, replacement, options, firstcol, firstrow, *count, keepgoing);
      },
      [this, count] {
        // The dialog closes after the change is committed, and stays open if nothing was replaced.
        if (*count > 0 && ReplaceDialog1) ReplaceDialog1->close();
      });
}
