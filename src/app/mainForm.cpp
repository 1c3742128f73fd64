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
#include "workbench/readers.h"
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

namespace {

const int rowheaderwidth = 72;   // the row headers (names and symbols)
const int attributewidth = 100;  // each shown attribute column
const int datacolumnwidth = 80;

// The arrow key that Return, Enter, Tab and their Shift forms stand for on the sheet, as in every
// spreadsheet: down, up, right and left; 0 for any other key.
int sheetmovekey(const QKeyEvent* e)
{
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return e->modifiers() & Qt::ShiftModifier ? Qt::Key_Up : Qt::Key_Down;
  case Qt::Key_Tab: return Qt::Key_Right;
  case Qt::Key_Backtab: return Qt::Key_Left;
  default: return 0;
  }
}

// Moves the current cell of `view` as the arrow key `key` does.
void movecurrent(QAbstractItemView* view, int key)
{
  QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &arrow);
}

// Editors of the attribute cells and the binary view of data cells; numbers too wide for their
// column shown without losing their exponent (cellfit.h).
class SheetDelegate : public FittingDelegate {
public:
  SheetDelegate(DataSheet& s, QObject* parent) : FittingDelegate(parent), sheet(s) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const int r = DataSheet::gridrow(index.row());
    const int c = DataSheet::gridcol(index.column());
    QStringList items;
    bool colors = false;
    if (c == 1 && r > 2) {
      items = colornames();
      colors = true;
    } else if (c == 2 && r > 2) {
      items = symbolnames();
    } else if (r == 1 && c > 3) {
      items = columntypes();
    } else {
      return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cellCombo"));
    for (const QString& item : items) {
      if (colors) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgba(rowcolor(item)));
        combo->addItem(QIcon(swatch), item);
      } else {
        combo->addItem(item);
      }
    }
    auto* self = const_cast<SheetDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    return combo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      const QString text = index.data(Qt::EditRole).toString();
      int i = combo->findText(text);
      if (i < 0 && !text.isEmpty() && DataSheet::gridcol(index.column()) == 1) {
        // A colour without a name stays selectable as it is.
        combo->addItem(text);
        i = combo->count() - 1;
      }
      combo->setCurrentIndex(std::max(i, 0));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      QString text = combo->currentText();
      // The colour cell stores the colour's own name or its #AARRGGBB form.
      if (DataSheet::gridcol(index.column()) == 1) text = colortotext(rowcolor(text));
      model->setData(index, text, Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    FittingDelegate::paint(painter, option, index);
    if (!sheet.binaryview()) return;
    const int v = sheet.binaryvalue(DataSheet::gridrow(index.row()), DataSheet::gridcol(index.column()));
    if (v < 0) return;
    const QRect rc = option.rect;
    painter->fillRect(QRect(rc.left() + 2, rc.top() + 2, rc.width() - 4, rc.height() - 4), v ? Qt::black : Qt::white);
  }

protected:
  // Data cells, except in the columns whose cells are names (groups, strings).
  bool numeric(const QModelIndex& index) const override
  {
    const int c = DataSheet::gridcol(index.column());
    if (DataSheet::gridrow(index.row()) < 3 || c < 4) return false;
    const QString type = sheet.cell(1, c);
    return type != QLatin1String("Group") && type != QLatin1String("String");
  }

  // Return ends the edit and goes to the cell below, so that a column of values is typed one
  // after the other; the other keys of sheetmovekey likewise.
  bool eventFilter(QObject* object, QEvent* event) override
  {
    auto* editor = qobject_cast<QWidget*>(object);
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (editor && view && event->type() == QEvent::KeyPress) {
      if (const int key = sheetmovekey(static_cast<QKeyEvent*>(event))) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        movecurrent(view, key);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

private:
  DataSheet& sheet;
};

} // namespace

// The views of the sheet: Return, Enter, Tab and their Shift forms move the current cell as the
// arrow keys do (sheetmovekey); a move with Ctrl takes the selection along.
class SheetTable : public QTableView {
public:
  using QTableView::QTableView;

protected:
  void keyPressEvent(QKeyEvent* e) override
  {
    if (const int key = sheetmovekey(e)) {
      QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
      QTableView::keyPressEvent(&arrow);
      e->setAccepted(arrow.isAccepted());
      return;
    }
    QTableView::keyPressEvent(e);
  }

  // Qt moves only the current cell on Ctrl+Home, Ctrl+End and Ctrl with an arrow, and leaves the
  // old selection highlighted, so that typing went to a cell outside it. In a spreadsheet the
  // selection goes with the cell (and Shift stretches it from its anchor).
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
  {
    // Cells clicked or dragged over make one rectangle, with Ctrl too: only whole rows and
    // columns, by their headers, are picked one by one.
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                  event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
      const auto* e = static_cast<const QMouseEvent*>(event);
      if (e->modifiers() & Qt::ControlModifier) {
        const std::unique_ptr<QMouseEvent> plain(e->clone());
        plain->setModifiers(e->modifiers() & ~Qt::ControlModifier);
        return QTableView::selectionCommand(index, plain.get());
      }
    }
    if (event && event->type() == QEvent::KeyPress) {
      const auto* e = static_cast<const QKeyEvent*>(event);
      switch (e->key()) {
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        if (e->modifiers() & Qt::ControlModifier) {
          const QKeyEvent plain(QEvent::KeyPress, e->key(), e->modifiers() & ~Qt::ControlModifier, e->text());
          return QTableView::selectionCommand(index, &plain);
        }
        break;
      default: break;
      }
    }
    return QTableView::selectionCommand(index, event);
  }
};

// The data view, the one view of the sheet that scrolls. Its headers' offsets say where the
// frozen panes stand; it tells them whenever the offsets may have moved: on a scroll and on every
// new layout (a resize, rows or columns added or taken away).
class SheetView : public SheetTable {
public:
  using SheetTable::SheetTable;
  std::function<void()> moved;

  void doItemsLayout() override
  {
    SheetTable::doItemsLayout();
    wholesections();
    if (moved) moved();
  }

protected:
  void scrollContentsBy(int dx, int dy) override
  {
    // A scroll has just placed the offsets at the scroll bars' rows and columns but at the far end.
    SheetTable::scrollContentsBy(dx, dy);
    wholesections(true);
    if (moved) moved();
  }
  void updateGeometries() override
  {
    SheetTable::updateGeometries();
    wholesections();
    if (moved) moved();
  }

private:
  // At its far end a table view lines its last row and column up with the far edge and so cuts
  // the first ones it shows: a cut column shows its name but its values lie in the part cut off.
  // The sheet starts at a whole row and column there too, with room left after the last. Rows or
  // columns inserted before the first one shown leave the scroll bar where it was and the offset
  // in pixels too, which then falls inside a row or column of another size: it is placed anew.
  // Placing one takes a walk over the rows before it (the hidden attribute rows count), so after
  // a scroll only the far end is placed.
  void wholesections(bool farend = false)
  {
    if (horizontalScrollMode() == ScrollPerItem) wholesection(horizontalHeader(), horizontalScrollBar(), farend);
    if (verticalScrollMode() == ScrollPerItem) wholesection(verticalHeader(), verticalScrollBar(), farend);
  }
  void wholesection(QHeaderView* header, const QScrollBar* bar, bool farend)
  {
    if (farend && (bar->maximum() <= 0 || bar->value() != bar->maximum())) return;
    if (bar->value() <= 0 && header->offset() == 0) return;
    const int before = header->offset();
    header->setOffsetToSectionPosition(bar->value());
    if (header->offset() != before) viewport()->update();
  }
};

// A frozen pane: the attribute rows, the attribute columns or the corner where both meet, kept in
// view beside the data. It draws the data view's rows (or columns) at the data view's own offsets
// in pixels and stays at the start across; it never scrolls by itself: the wheel over it, a cell
// brought into view in it and a drag past its edge scroll the data view, and the pane follows.
class FrozenPane : public SheetTable {
public:
  FrozenPane(QTableView* data, Qt::Orientations follows) : SheetTable(data), data(data), follows(follows)
  {
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
  }

  // Lays the pane out anew: its headers took new sizes while its own size may have stayed (the
  // attribute rows shown take from the viewport what they add to the header).
  void relayout() { updateGeometries(); }

  void follow()
  {
    const QScopedValueRollback guard(following, true);
    place(horizontalScrollBar(), horizontalHeader(), follows & Qt::Horizontal ? data->horizontalHeader()->offset() : 0);
    place(verticalScrollBar(), verticalHeader(), follows & Qt::Vertical ? data->verticalHeader()->offset() : 0);
  }

  void scrollTo(const QModelIndex& index, ScrollHint hint) override
  {
    if (!index.isValid() || following || !follows) return;
    // The data view shows the row (or column) in one of its own cells and keeps its place across.
    const bool rows = follows & Qt::Vertical;
    const int across = rows ? data->columnAt(0) : data->rowAt(0);
    if (across < 0) return;
    QScrollBar* keep = rows ? data->horizontalScrollBar() : data->verticalScrollBar();
    const int at = keep->value();
    data->scrollTo(rows ? model()->index(index.row(), across) : model()->index(across, index.column()), hint);
    keep->setValue(at);
    follow();
  }

protected:
  void updateGeometries() override
  {
    {
      const QScopedValueRollback guard(following, true);
      SheetTable::updateGeometries();
    }
    follow();
  }

  void scrollContentsBy(int dx, int dy) override
  {
    SheetTable::scrollContentsBy(dx, dy);
    if (following) return;
    // The pane scrolled itself (a drag past its edge): the data view goes there instead.
    if (dy && (follows & Qt::Vertical))
      scrolldata(data->verticalHeader(), data->verticalScrollBar(), verticalScrollBar()->value());
    if (dx && (follows & Qt::Horizontal))
      scrolldata(data->horizontalHeader(), data->horizontalScrollBar(), horizontalScrollBar()->value());
    follow();
  }

  void wheelEvent(QWheelEvent* e) override { QCoreApplication::sendEvent(data->viewport(), e); }

  // A key the pane leaves unaccepted goes on to its parent, the data view, which shares the
  // current cell: a letter that opened the pane's editor (Qt leaves that key unaccepted) opened a
  // second, hidden editor there on the same cell. The keys of the pane end here.
  void keyPressEvent(QKeyEvent* e) override
  {
    SheetTable::keyPressEvent(e);
    e->accept();
  }

private:
  // The pane's scroll bar stands at `offset` and its header with it, whatever range the pane's
  // own layout gave the bar.
  void place(QScrollBar* bar, QHeaderView* header, int offset)
  {
    if (bar->maximum() < offset) bar->setMaximum(offset);
    bar->setValue(offset);
    if (header->offset() != offset) {
      header->setOffset(offset);
      viewport()->update();
    }
  }

  // Scrolls the data view (by whole rows or columns) to the one at `offset` pixels.
  static void scrolldata(QHeaderView* header, QScrollBar* bar, int offset)
  {
    const int visual = header->visualIndexAt(offset - header->offset());
    if (visual < 0) {
      bar->setValue(bar->maximum());
      return;
    }
    int shown = 0;
    for (int v = 0; v < visual; ++v) shown += header->isSectionHidden(header->logicalIndex(v)) ? 0 : 1;
    bar->setValue(shown);
  }

  QTableView* data;
  Qt::Orientations follows;
  bool following = false;
};

// The sheet is one data view with three frozen panes over it that keep the attribute rows (type,
// name) and columns (colour, symbol, name) in view while the data scroll: `top` over the column
// headers, `left` over the row headers, `corner` where both meet. The data view never shows the
// attribute cells itself; its headers are widened by the attribute areas and the panes cover them.
// The panes take their place from the data view's headers (FrozenPane), so that each attribute
// and header stands beside its own data whatever scrolled or reshaped the sheet.
class SheetPanes : public QObject {
public:
  SheetPanes(SheetView* view, DataSheet& s, const SymbolPicturesP& pictures)
      : QObject(view), main(view), sheet(s), images(pictures)
  {
    setup(main);
    top = overlay(QStringLiteral("attributeRows"), Qt::Horizontal);
    left = overlay(QStringLiteral("attributeColumns"), Qt::Vertical);
    corner = overlay(QStringLiteral("attributeCorner"), {});
    headerheight = std::max(main->horizontalHeader()->sizeHint().height(), 22);
    hideattributes();
    // The attribute rows and columns keep their places when the sheet is rebuilt.
    connect(&sheet, &QAbstractItemModel::modelReset, this, &SheetPanes::hideattributes);
    connect(&sheet, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
      letgo(Qt::Vertical, last - first + 1);
    });
    connect(&sheet, &QAbstractItemModel::columnsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
      letgo(Qt::Horizontal, last - first + 1);
    });
    connect(&sheet, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
      if (first < 2) hideattributes();
      catchuplater();
    });
    connect(&sheet, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex&, int first, int) {
      if (first < 3) hideattributes();
      catchuplater();
    });

    // Sizes follow each other; the panes follow the data view's offsets.
    syncsizes(main->horizontalHeader(), top->horizontalHeader());
    syncsizes(main->verticalHeader(), left->verticalHeader());
    connect(main->verticalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
      if (logical >= 2) datarowsresized = true;
    });
    connect(main->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
      if (logical >= 3) datacolsresized = true;
    });
    syncsizes(left->horizontalHeader(), corner->horizontalHeader());
    syncsizes(top->verticalHeader(), corner->verticalHeader());
    main->moved = [this] { follow(); };
    // A change in the number of columns moves the header after the new layout.
    for (QHeaderView* h : {main->horizontalHeader(), main->verticalHeader()})
      connect(h, &QHeaderView::sectionCountChanged, this, &SheetPanes::follow);
    for (QHeaderView* h : {left->horizontalHeader(), corner->horizontalHeader(), top->verticalHeader(),
                           corner->verticalHeader()})
      connect(h, &QHeaderView::sectionResized, this, &SheetPanes::relayout);
    // The keys go to the view that shows the current cell: a cell that a key moved into another
    // pane (Return below a column's name) is typed into where it shows, not in a hidden editor.
    connect(main->selectionModel(), &QItemSelectionModel::currentChanged, this, &SheetPanes::focuscurrent);
    main->installEventFilter(this);
    mainviewport = main->viewport();
    mainviewport->installEventFilter(this);
    relayout();
  }

  std::vector<QTableView*> views() const { return {main, top, left, corner}; }

  void setattributes(bool rows, bool cols)
  {
    rowattr = rows;
    colattr = cols;
    relayout();
  }

  void follow()
  {
    for (FrozenPane* pane : {top, left, corner}) pane->follow();
  }

  void relayout()
  {
    for (FrozenPane* pane : {top, corner, left})
      if (shown(pane))
        for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) track(pane, o, true);
    const int attrw = rowattr ? left->columnWidth(0) + left->columnWidth(1) + left->columnWidth(2) : 0;
    const int attrh = colattr ? top->rowHeight(0) + top->rowHeight(1) : 0;
    const int vw = rowheaderwidth + attrw;
    const int hh = headerheight + attrh;
    main->verticalHeader()->setFixedWidth(vw);
    main->horizontalHeader()->setFixedHeight(hh);
    // The data view lays itself out at once, so that its viewport has its new size below.
    emit main->verticalHeader()->geometriesChanged();
    const int f = main->frameWidth();
    const int vpw = main->viewport()->width();
    const int vph = main->viewport()->height();
    top->verticalHeader()->setFixedWidth(vw);
    top->horizontalHeader()->setFixedHeight(headerheight);
    top->setGeometry(f, f, vw + vpw, hh);
    left->verticalHeader()->setFixedWidth(rowheaderwidth);
    left->horizontalHeader()->setFixedHeight(hh);
    left->setGeometry(f, f, vw, hh + vph);
    corner->verticalHeader()->setFixedWidth(rowheaderwidth);
    corner->horizontalHeader()->setFixedHeight(headerheight);
    corner->setGeometry(f, f, vw, hh);
    for (FrozenPane* pane : {top, left, corner}) pane->relayout();
    top->setVisible(colattr);
    left->setVisible(rowattr);
    corner->setVisible(rowattr && colattr);
    top->raise();
    left->raise();
    corner->raise();
  }

  void focuscurrent(const QModelIndex& current)
  {
    const std::vector<QTableView*> all = views();
    QWidget* focus = QApplication::focusWidget();
    if (!current.isValid() || std::find(all.begin(), all.end(), focus) == all.end()) return;
    const bool attributerow = DataSheet::gridrow(current.row()) < 3;
    const bool attributecol = DataSheet::gridcol(current.column()) < 4;
    FrozenPane* pane = attributerow ? (attributecol ? corner : top) : (attributecol ? left : nullptr);
    QTableView* shows = pane ? static_cast<QTableView*>(pane) : main;
    if (shows != focus && shows->isVisible()) shows->setFocus(Qt::OtherFocusReason);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // The stored viewport: while the view is being destroyed it is no longer a scroll area.
    if ((watched == main || watched == mainviewport) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
      QMetaObject::invokeMethod(this, &SheetPanes::relayout, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }

private:
  void setup(QTableView* v)
  {
    v->setVerticalHeader(new SheetRowHeader(sheet, images, v));
    v->setHorizontalHeader(new SheetColumnHeader(v));
    v->setItemDelegate(new SheetDelegate(sheet, v));
    v->horizontalHeader()->setDefaultSectionSize(datacolumnwidth);
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->setWordWrap(false);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectItems);
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
  }

  FrozenPane* overlay(const QString& name, Qt::Orientations follows)
  {
    auto* v = new FrozenPane(main, follows);
    v->setObjectName(name);
    v->setModel(&sheet);
    QItemSelectionModel* own = v->selectionModel();
    v->setSelectionModel(main->selectionModel());
    delete own;
    setup(v);
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->hide();
    return v;
  }

  void hideattributes()
  {
    for (int r = 0; r < 2; ++r) {
      main->setRowHidden(r, true);
      left->setRowHidden(r, true);
    }
    for (int c = 0; c < 3; ++c) {
      main->setColumnHidden(c, true);
      top->setColumnHidden(c, true);
      left->setColumnWidth(c, attributewidth);
      corner->setColumnWidth(c, attributewidth);
      attributecolsize[c] = attributewidth;
    }
  }

  bool shown(const FrozenPane* pane) const { return pane == top ? colattr : pane == left ? rowattr : rowattr && colattr; }

  // A header keeps a record for each row or column, and the first million of a session cost each
  // header some 30 ms on the UI thread (fresh memory). The panes out of view (the attribute areas
  // start hidden) let go of the rows or columns before so many come, and take them back one
  // header an event later, or at once when shown: with the sizes the data have meanwhile, the
  // attribute sections hidden again.
  static constexpr int many = 100000;

  static QHeaderView* header(const QTableView* pane, Qt::Orientation o)
  {
    return o == Qt::Vertical ? pane->verticalHeader() : pane->horizontalHeader();
  }
  bool tracks(const FrozenPane* pane, Qt::Orientation o) const { return header(pane, o)->model() == &sheet; }

  void letgo(Qt::Orientation o, int count)
  {
    if (count < many) return;
    for (FrozenPane* pane : {top, left, corner})
      if (!shown(pane)) track(pane, o, false);
  }

  void catchuplater()
  {
    if (catchingup) return;
    for (FrozenPane* pane : {left, top, corner})
      for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal})
        if (!tracks(pane, o)) {
          catchingup = true;
          QTimer::singleShot(0, this, &SheetPanes::catchup);
          return;
        }
  }

  void catchup()
  {
    catchingup = false;
    for (FrozenPane* pane : {left, top, corner})
      for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal})
        if (!tracks(pane, o)) {
          track(pane, o, true);
          catchuplater();
          return;
        }
  }

  void track(FrozenPane* pane, Qt::Orientation o, bool on)
  {
    QHeaderView* h = header(pane, o);
    if (tracks(pane, o) == on) return;
    const bool rows = o == Qt::Vertical;
    // The attribute rows show in the top pane and the corner, the attribute columns in the left
    // pane and the corner; the other pane hides them.
    const bool attributes = rows ? pane != left : pane != top;
    const int count = rows ? 2 : 3;
    int* saved = rows ? attributerowsize : attributecolsize;
    if (!on) {
      if (attributes)
        for (int i = 0; i < count && i < h->count(); ++i) saved[i] = h->sectionSize(i);
      h->setModel(nullptr);
      return;
    }
    QItemSelectionModel* stale = h->selectionModel();
    h->setModel(&sheet);
    QItemSelectionModel* made = h->selectionModel();
    h->setSelectionModel(main->selectionModel());
    for (QItemSelectionModel* own : {stale, made})
      if (own && own != main->selectionModel() && own->parent() == h) delete own;
    if (!attributes) {
      QHeaderView* data = header(main, o);
      const int standard = h->defaultSectionSize();
      for (int i = count; (rows ? datarowsresized : datacolsresized) && i < h->count() && i < data->count(); ++i)
        if (const int size = data->sectionSize(i); size != standard && size > 0) h->resizeSection(i, size);
      for (int i = 0; i < count; ++i) h->setSectionHidden(i, true);
      return;
    }
    // The attribute sections keep the sizes they had in the other pane that shows them, or had last.
    FrozenPane* other = rows ? (pane == top ? corner : top) : (pane == left ? corner : left);
    const bool othershows = tracks(other, o);
    for (int i = 0; i < count && i < h->count(); ++i) {
      const int size = othershows ? header(other, o)->sectionSize(i) : saved[i];
      if (size > 0 && size != h->sectionSize(i)) h->resizeSection(i, size);
    }
  }

  void syncsizes(QHeaderView* a, QHeaderView* b)
  {
    auto follow = [](QHeaderView* to) {
      return [to](int logical, int, int size) {
        if (logical < to->count() && to->sectionSize(logical) != size && !to->isSectionHidden(logical))
          to->resizeSection(logical, size);
      };
    };
    connect(a, &QHeaderView::sectionResized, this, follow(b));
    connect(b, &QHeaderView::sectionResized, this, follow(a));
  }

  SheetView* main;
  QWidget* mainviewport = nullptr;
  FrozenPane* top = nullptr;
  FrozenPane* left = nullptr;
  FrozenPane* corner = nullptr;
  DataSheet& sheet;
  const SymbolPicturesP& images;
  int headerheight = 22;
  bool rowattr = false;
  bool colattr = false;
  int attributerowsize[2] = {0, 0};     // as last shown, while no pane shows them
  int attributecolsize[3] = {0, 0, 0};
  bool datarowsresized = false;          // a data row has had a size of its own (a search of them all)
  bool datacolsresized = false;
  bool catchingup = false;               // a pane takes back its rows or columns at the next event
};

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
    connect(v, &QAbstractItemView::pressed, this, [this] { selmode = SelectionMode::CellRange; });
    connect(v->verticalHeader(), &QHeaderView::sectionPressed, this, [this] { selmode = SelectionMode::DisjunctRows; });
    connect(v->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this] { selmode = SelectionMode::DisjunctColumns; });
    // Dragging moves the sheet's own rows and columns; the view's order stays the model's. A move
    // that fails is told here: the header, in the middle of its drag, must not see the exception.
    connect(v->horizontalHeader(), &QHeaderView::sectionMoved, this, [this, v](int, int from, int to) {
      {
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
  connect(MainGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    sheet.toprow = DataSheet::gridrow(std::max(MainGrid->rowAt(0), 2));
  });
  connect(MainGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    sheet.leftcol = DataSheet::gridcol(std::max(MainGrid->columnAt(0), 3));
  });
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
  findstartcol = rowAttribCheck->isChecked() ? 1 : 4;
  findstartrow = colAttribCheck->isChecked() ? 1 : 3;
  findhistory = QStringList{QStringLiteral("empty")};
}

void TmainForm::createtoolbar()
{
  ToolBar1 = addToolBar(QStringLiteral("Toolbar"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFixedHeight(73);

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
  decimalCombo->addItems({QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("3"), QStringLiteral("4")});
  view->addWidget(bandCheck, 0, 0);
  view->addWidget(squareCheck, 1, 0);
  view->addWidget(recoverButton, 0, 1, 1, 2);
  view->addWidget(Label1, 1, 1);
  view->addWidget(decimalCombo, 1, 2);

  connect(rowAttribCheck, &QCheckBox::toggled, this, &TmainForm::rowAttribCheckChange);
  connect(colAttribCheck, &QCheckBox::toggled, this, &TmainForm::colAttribCheckChange);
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
    if (MenuHandler handler = entry.handler)
      connect(item, &QAction::triggered, this, [this, handler] { runcommand([this, handler] { handler(*this); }); });
    else
      item->setEnabled(false);
  }
  editMenu = menus[QStringLiteral(">Edit")];
}

QAction* TmainForm::menuitem(const QString& field) const
{
  return MainMenu ? MainMenu->findChild<QAction*>(field) : nullptr;
}

void TmainForm::sheetreset()
{
  rowAttribCheck->setChecked(false);
  colAttribCheck->setChecked(false);
  selmode = SelectionMode::CellRange;
  selectrange(3, 4, 3, 4);
}

bool TmainForm::getarray(TmyarrayP& arr, bool acceptempty) { return ::getarray(sheet, selection(), arr, acceptempty); }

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
template <FileBytes (*bytes)(const DataSheet&)>
SheetBytes quick(const DataSheet&)
{
  return [](const DataSheet& copy, const std::function<bool(double)>&) { return bytes(copy); };
}
template <FileBytes (*bytes)(const DataSheet&, const std::function<bool(double)>&)>
SheetBytes measured(const DataSheet&)
{
  return bytes;
}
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
  saveqarn(PathName, [this] { dirtyflag = false; });
}

void TmainForm::saveqarn(const QString& name, std::function<void()> saved)
{
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) {
    if (writeQarn(name) == 0) saved();
    return;
  }
  auto content = std::make_shared<const QarnContent>(qarncontent(workbook, columnwidths()));
  startsheettask(QStringLiteral("Saving %1 ...").arg(QFileInfo(name).fileName()), true,
                 [this, content, name, saved = std::move(saved)](TaskContext& context) -> TaskRunner::Publisher {
                   const std::string text = qarntext(*content, context.keepgoing());
                   if (context.cancelled()) return {};
                   // The old file is replaced only by a whole new one.
                   QString reason;
                   const bool written = writeqarnfile(text, name, reason);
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
  const QString name = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(format->extension);
  // The dialog asked about the name it was given; a different final name is asked about here.
  if (name != chosen && QFileInfo::exists(name) &&
      !dialogs().confirm(QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(name).fileName())))
    return;
  const bool qarn = format->writer == &TmainForm::writeQarn;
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
                   const FileBytes made = bytes(*copy, context.keepgoing());
                   if (context.cancelled()) return {};
                   if (!made.error.isEmpty()) return context.refuse(made.error);
                   const std::string_view text(made.bytes.constData(), static_cast<std::size_t>(made.bytes.size()));
                   // A failed write has said why (the task's message).
                   if (savefile(name, text, [&context](double) { return !context.cancelled(); }) != 0) return {};
                   return saved;
                 });
}

void TmainForm::MenuExitClick() { close(); }

void TmainForm::openfile(const QString& fname)
{
  MainGrid->setFocus();   // ends an edit in progress before the sheet is replaced
  if (opening()) return;
  if (QFileInfo(fname).size() > largefilebytes) {
    openinbackground(fname);
    return;
  }
  OpenedFile file;
  if (!opendatafile(workbook, fname, file)) {
    if (file.textimport) readtextfile(fname, file.content);
    return;
  }
  opened(file);
}

bool TmainForm::opening() const { return openrunner && openrunner->busy(); }

bool TmainForm::startsheettask(const QString& label, bool measured, TaskRunner::Work work)
{
  if (opening()) return false;
  if (!openrunner) {
    openrunner = new TaskRunner(this);
    openprogress = new QProgressDialog(this);
    openprogress->setObjectName(QStringLiteral("openprogress"));
    openprogress->setWindowModality(Qt::WindowModal);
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
  openprogress->setRange(0, measured ? 100 : 0);
  openprogress->setValue(0);
  openprogress->setLabelText(label);
  openprogress->show();
  if (openrunner->start(std::move(work))) return true;
  openprogress->hide();
  return false;
}

void TmainForm::openinbackground(const QString& fname)
{
  // The reading changes nothing: the sheet is replaced by the publisher, all at once.
  startsheettask(QStringLiteral("Opening %1 ...").arg(QFileInfo(fname).fileName()), false,
                 [fname, start = startload(workbook), this](TaskContext& context) -> TaskRunner::Publisher {
                   auto read = std::make_shared<FileRead>(readdatafile(fname, start, true));
                   if (context.cancelled()) return {};
                   return [this, fname, read] {
                     OpenedFile file;
                     if (!commitdatafile(workbook, fname, *read, file)) {
                       if (file.textimport) readtextfile(fname, file.content);
                       return;
                     }
                     opened(file);
                   };
                 });
}

void TmainForm::sheetworkintask(const QString& label, std::function<SheetWork(SheetGrid, const SheetKeepgoing&)> work,
                                std::function<void()> then)
{
  // The task's copy shares the sheet's list of blocks; once the sheet and its history have moved
  // on it is the last to hold it, and freeing some 100,000 blocks is milliseconds: another thread
  // lets go of it.
  auto before = std::make_shared<const SheetGrid>(sheet.grid());
  const long long blocks = static_cast<long long>(sheet.rowcount() / SheetGrid::blockrows + 1) * sheet.colcount();
  startsheettask(label, true, [this, before, blocks, work = std::move(work), then = std::move(then)](TaskContext& context) -> TaskRunner::Publisher {
    auto done = std::make_shared<SheetWork>(work(*before, context.keepgoing()));
    if (context.cancelled() || (!done->grid && done->refusal.isEmpty() && done->warning.isEmpty())) return {};
    return [this, before, blocks, done, then]() mutable {
      // The progress window keeps the user from the sheet; a window writing into it meanwhile
      // (Procrustes) would be overwritten.
      const bool same = sheet.grid().samecells(*before);
      freeinbackground(std::exchange(before, nullptr), blocks);
      if (!same) {
        dialogs().error(QStringLiteral("The sheet changed while the command ran: it is left as it was"));
        return;
      }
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
    const QSignalBlocker block(decimalCombo);
    decimalCombo->setCurrentIndex(sheet.decimals() + 1);
  }
  for (std::size_t c = 4; c < opened.colwidths.size(); ++c)
    if (opened.colwidths[c] > 0 && static_cast<int>(c) < sheet.colcount())
      MainGrid->setColumnWidth(static_cast<int>(c) - 1, opened.colwidths[c]);
  // A file that set up the stratigraphic chart redraws it from the whole sheet.
  if (opened.chartread && stratchartForm) {
    selectallButtonClick();
    stratchartForm->restore(workbook.stratchart);
  }
}

std::vector<int> TmainForm::columnwidths() const
{
  std::vector<int> widths(static_cast<std::size_t>(sheet.colcount()), 0);
  for (int c = 4; c < sheet.colcount(); ++c) widths[static_cast<std::size_t>(c)] = MainGrid->columnWidth(c - 1);
  return widths;
}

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
  if (content.isNull()) form->execute(fname);
  else form->execute(fname, content);
}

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

void TmainForm::MainGridDragDrop(const QMimeData* data)
{
  if (!data || !data->hasUrls()) return;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    if (discardchanges()) openfile(url.toLocalFile());
    return;   // the first file only
  }
}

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

QString TmainForm::celltext(int r, int c) const
{
  if (r < 0 || c < 0 || r >= sheet.rowcount() || c >= sheet.colcount()) return QString();
  return sheet.cell(r, c);
}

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
    if (keeps(SelectionMode::DisjunctColumns)) return SelectionMode::DisjunctColumns;
    if (keeps(SelectionMode::DisjunctRows)) return SelectionMode::DisjunctRows;
  }
  return SelectionMode::CellRange;
}

QItemSelectionRange TmainForm::rangeblock(const QItemSelection& ranges) const
{
  const QModelIndex cur = MainGrid->currentIndex();
  for (auto it = ranges.crbegin(); it != ranges.crend(); ++it)
    if (it->contains(cur)) return *it;
  if (cur.isValid()) return QItemSelectionRange(cur);
  return ranges.isEmpty() ? QItemSelectionRange() : ranges.last();
}

void TmainForm::keeponerectangle()
{
  QItemSelectionModel* model = MainGrid->selectionModel();
  const QItemSelection ranges = model->selection();
  if (ranges.size() < 2 || selectionshape(ranges) != SelectionMode::CellRange) return;
  const QItemSelectionRange block = rangeblock(ranges);
  model->select(QItemSelection(block.topLeft(), block.bottomRight()), QItemSelectionModel::ClearAndSelect);
}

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

void TmainForm::selectRadioChange()
{
  selmode = SelectionMode::DisjunctColumns;
  for (QTableView* v : panes->views()) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->horizontalHeader()->setSectionsMovable(false);
    v->verticalHeader()->setSectionsMovable(false);
  }
}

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
  if (static_cast<long long>(rows.size()) * static_cast<long long>(cols.size()) <= largesheetwork) {
    const QString text = sheettext(sheet, rows, cols);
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
  if (bytes.isEmpty() || bytes.size() <= largesheetwork) text = QGuiApplication::clipboard()->text();
  if (text.isEmpty() && bytes.isEmpty()) return;
  MainGrid->setFocus();   // ends any cell edit first
  int r, c;
  pasteorigin(selection(), r, c);
  if (!text.isEmpty() && text.size() <= largesheetwork) {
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

SheetRunner TmainForm::sheetrunner()
{
  if (static_cast<long long>(sheet.rowcount()) * sheet.colcount() <= largesheetwork) return {};
  return [this](const QString& label, SheetWorkFunction work) { sheetworkintask(label, std::move(work)); };
}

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
  if (!text.isEmpty() && !findhistory.contains(text)) findhistory.prepend(text);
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
                   int col = 0, row = 0;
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
  const int target = std::max(col, 4) - 1;
  int lo = bar->minimum(), hi = bar->maximum();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    bar->setValue(mid);
    if (MainGrid->columnAt(0) >= target) hi = mid;
    else lo = mid + 1;
  }
  bar->setValue(lo);
}

void TmainForm::ReplaceDialog1Replace()
{
  const QString text = ReplaceDialog1->findtext();
  if (!text.isEmpty() && !findhistory.contains(text)) findhistory.prepend(text);
  const int firstcol = rowAttribCheck->isChecked() ? 1 : 4;
  const int firstrow = colAttribCheck->isChecked() ? 1 : 3;
  if (!sheetrunner()) {
    if (replacecells(workbook, selection(), text, ReplaceDialog1->replacetext(), ReplaceDialog1->options(), firstcol,
                     firstrow) > 0)
      ReplaceDialog1->close();
    return;
  }
  auto count = std::make_shared<int>(0);
  sheetworkintask(
      QStringLiteral("Replacing ..."),
      [sel = selection(), text, replacement = ReplaceDialog1->replacetext(), options = ReplaceDialog1->options(), firstcol,
       firstrow, count](SheetGrid grid, const SheetKeepgoing& keepgoing) {
        return replacework(std::move(grid), sel, text, replacement, options, firstcol, firstrow, *count, keepgoing);
      },
      [this, count] {
        if (*count > 0 && ReplaceDialog1) ReplaceDialog1->close();
      });
}
