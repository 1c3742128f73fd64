/*
 * Edits the colour and symbol of each group in a grid and writes them through to the sheet after
 * every edit. execute reads the selection into arr and fillgrid lays out its groups; a choice in a
 * cell's combo box then goes into the table item, whose itemChanged signal leads to
 * symGridCellEditDone, which sends the whole grid to the active workbook. The flag filling mutes
 * that signal while the form itself writes cells. Pictures take their own path: openimage stores
 * one in the workbook and showpicture reads it back for the button. The form owns arr and frees it
 * before each new reading and in the destructor.
 */
#include "app/rowcolsymForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/formregistry.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/rowcolsym.h"
#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

namespace {

// Colour cells pick from the colour names, symbol cells from the 24 symbols.
class LookDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // Row 0 holds the titles and column 0 the group labels; a null editor keeps both from being
    // edited.
    if (index.row() < 1 || index.column() < 1) return nullptr;
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("lookCombo"));
    const bool colors = index.column() == 1;
    for (const QString& item : colors ? colornames() : symbolnames()) {
      if (colors) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgba(rowcolor(item)));
        combo->addItem(QIcon(swatch), item);
      } else {
        combo->addItem(item);
      }
    }
    // createEditor is const but the signals are not, hence the cast. activated fires on a choice
    // by the user and not on setCurrentIndex, so filling the editor commits nothing. The commit
    // comes before the close, while the combo box still holds the choice.
    auto* self = const_cast<LookDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    (void)option;
    return combo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    int i = combo->findText(text);
    // A text missing from the list, such as a colour without a name, is appended, so that opening
    // and leaving the cell does not turn it into the first entry. An empty text falls back to
    // entry 0.
    if (i < 0 && !text.isEmpty()) {
      combo->addItem(text);
      i = combo->count() - 1;
    }
    combo->setCurrentIndex(std::max(i, 0));
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    // This changes the table item, and the itemChanged signal that follows starts the update of
    // the sheet.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }
};

// A cell that is enabled but neither editable nor selectable, for titles and group labels.
QTableWidgetItem* fixeditem(const QString& text)
{
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

// Both calls emit itemChanged once the item is in the table, so set filling before calling this on
// such an item.
void setcolor(QTableWidgetItem* item, const QString& text)
{
  item->setText(text);
  item->setBackground(QColor::fromRgba(rowcolor(text)));
}

} // namespace

TrowcolsymForm::TrowcolsymForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  // Closing destroys the form, and arr with it: a pointer to the form must not be used after
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  setWindowTitle(QStringLiteral("Row colors/symbols"));
  resize(482, 332);
  Label2 = new QLabel(QStringLiteral("Set color and symbol according to group"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setAlignment(Qt::AlignHCenter);
  symGrid = new QTableWidget(1, 3, this);
  symGrid->setObjectName(QStringLiteral("symGrid"));
  symGrid->horizontalHeader()->hide();
  symGrid->verticalHeader()->hide();
  for (int c = 0; c < 3; ++c) symGrid->setColumnWidth(c, 100);
  symGrid->setSelectionMode(QAbstractItemView::NoSelection);
  symGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // setItemDelegate takes no ownership; the grid as parent deletes the delegate.
  symGrid->setItemDelegate(new LookDelegate(symGrid));
  loadLabel = new QLabel(QStringLiteral("Load image symbol"), this);
  loadLabel->setObjectName(QStringLiteral("loadLabel"));
  auto* side = new QVBoxLayout;
  side->addWidget(loadLabel);
  for (int k = 1; k <= 8; ++k) {
    auto* b = new QPushButton(QStringLiteral("Image %1").arg(k), this);
    b->setObjectName(QStringLiteral("imageButton%1").arg(k));
    b->setProperty("tag", k);
    b->setIconSize(QSize(24, 24));
    imageButtons[static_cast<std::size_t>(k - 1)] = b;
    side->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] { imageButtonClick(k); });
  }
  side->addStretch();
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  connect(closeButton, &QPushButton::clicked, this, &TrowcolsymForm::closeButtonClick);

  auto* left = new QVBoxLayout;
  left->addWidget(Label2);
  left->addWidget(symGrid);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  // Fires for changes made by code as well as by the user; without the test every cell written by
  // fillgrid would write a half-filled grid back to the sheet.
  connect(symGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling) symGridCellEditDone(item->column(), item->row());
  });
}

TrowcolsymForm::~TrowcolsymForm() { freearray(arr); }

void TrowcolsymForm::execute()
{
  // Freed first so that a repeated call does not leak the previous selection. If no selection can
  // be read, the dialog is not shown.
  freearray(arr);
  if (!mainForm || !mainForm->getarray(arr, true)) return;
  fillgrid();
  for (int k = 1; k <= 8; ++k) showpicture(k);
  show();
}

void TrowcolsymForm::fillgrid()
{
  filling = true;
  const std::vector<GroupLook> looks = grouplooks(*arr);
  symGrid->setUpdatesEnabled(false);
  symGrid->clearContents();
  // One row more than there are groups, for the titles: three groups give four rows, and group g
  // stands in grid row g and in looks[g - 1].
  symGrid->setRowCount(static_cast<int>(looks.size()) + 1);
  symGrid->setItem(0, 0, fixeditem(QStringLiteral("Group")));
  symGrid->setItem(0, 1, fixeditem(QStringLiteral("Color")));
  symGrid->setItem(0, 2, fixeditem(QStringLiteral("Symbol")));
  for (int g = 1; g <= static_cast<int>(looks.size()); ++g) {
    const GroupLook& look = looks[static_cast<std::size_t>(g - 1)];
    symGrid->setItem(g, 0, fixeditem(look.label));
    auto* color = new QTableWidgetItem;
    setcolor(color, look.color);
    symGrid->setItem(g, 1, color);
    symGrid->setItem(g, 2, new QTableWidgetItem(look.symbol));
  }
  symGrid->setUpdatesEnabled(true);
  filling = false;
}

void TrowcolsymForm::symGridCellEditDone(int col, int row)
{
  if (row < 1 || col < 1) return;
  // setcolor changes the item being handled, which would call this method again through
  // itemChanged.
  filling = true;
  if (col == 1)
    if (QTableWidgetItem* item = symGrid->item(row, 1)) setcolor(item, colortotext(rowcolor(item->text())));
  filling = false;
  Workbook* book = activeworkbook();
  if (!arr || !book) return;
  // Sized by the groups, without the title row; the lower bound of 0 keeps a grid without rows
  // from giving a size of -1. The labels stay unset, so an entry is tied to its group by position
  // alone, in the order grouplooks returned.
  std::vector<GroupLook> looks(static_cast<std::size_t>(std::max(symGrid->rowCount() - 1, 0)));
  for (int g = 1; g < symGrid->rowCount(); ++g) {
    GroupLook& look = looks[static_cast<std::size_t>(g - 1)];
    if (QTableWidgetItem* c = symGrid->item(g, 1)) look.color = c->text();
    if (QTableWidgetItem* s = symGrid->item(g, 2)) look.symbol = s->text();
  }
  applygrouplooks(*book, *arr, looks);
}

void TrowcolsymForm::imageButtonClick(int num)
{
  const QString fname = dialogs().openFileName(
      QStringLiteral("Load image symbol"), QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;All files (*)"));
  // A cancelled file dialog gives an empty name and leaves the present picture alone.
  if (!fname.isEmpty()) openimage(fname, num);
}

void TrowcolsymForm::openimage(const QString& fname, int num)
{
  Workbook* book = activeworkbook();
  if (!book || num < 1 || num > 8) return;
  QImage picture;
  const bool loaded = picture.load(fname);
  // A file that cannot be read takes the old picture with it, so that picture and file name agree
  // and the data file saved next stores nothing for the symbol.
  book->setpicture(num, loaded ? picture : QImage(), loaded ? fname : QString());
  showpicture(num);
  // The row headers draw the pictures: show the new one at once.
  book->sheet.setgrid(book->sheet.grid());
}

// Needs num from 1 to 8 and does not check it. The workbook's pictures are indexed by the number
// itself, the buttons from 0: num 3 takes picture 3 and button 2. Without a workbook or a picture
// the button loses its icon.
void TrowcolsymForm::showpicture(int num)
{
  Workbook* book = activeworkbook();
  QPushButton* b = imageButtons[static_cast<std::size_t>(num - 1)];
  const QImage picture = book ? (*book->symbitmaps)[static_cast<std::size_t>(num)] : QImage();
  b->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

void TrowcolsymForm::closeButtonClick() { close(); }
