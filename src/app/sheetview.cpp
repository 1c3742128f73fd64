#include "app/sheetview.h"

#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "app/sheetheaders.h"
#include "widgets/cellfit.h"
#include "workbench/sheetattributes.h"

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

void SheetTable::keyPressEvent(QKeyEvent* e)
{
  if (const int key = sheetmovekey(e)) {
    QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
    QTableView::keyPressEvent(&arrow);
    e->setAccepted(arrow.isAccepted());
    return;
  }
  QTableView::keyPressEvent(e);
}

void SheetPanes::relayout()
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

void SheetPanes::setup(QTableView* v)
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

void SheetPanes::hideattributes()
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
