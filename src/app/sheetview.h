#pragma once
// The views of the data sheet in the main window: the data view, the one that scrolls, and the
// three frozen panes over it that keep the attribute rows, the attribute columns and their corner
// beside the data (SheetPanes). Return, Enter, Tab and their Shift forms move the current cell as
// the arrow keys do, as in every spreadsheet.

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "workbench/datasheet.h"
#include "workbench/symbolpictures.h"

// The views of the sheet: Return, Enter, Tab and their Shift forms move the current cell as the
// arrow keys do (sheetmovekey); a move with Ctrl takes the selection along.
class SheetTable : public QTableView {
public:
  using QTableView::QTableView;

protected:
  void keyPressEvent(QKeyEvent* e) override;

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

  void relayout();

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
  void setup(QTableView* v);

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

  void hideattributes();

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
