/*
 * Keeps a collection of graph copies and shows them as thumbnails. Graphs come in through the
 * basket hook or from a loaded file, and both ways end in add, which clones the graph. Row i of
 * the list stands for basket[i], so adding and deleting must change both together. The form owns
 * the clones and frees them on deletion or in its destructor.
 */
#include "app/basketForm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/basketmergeForm.h"
#include "graphics/grbasket.h"
#include "widgets/formregistry.h"
#include "widgets/graphprefForm.h"
#include "workbench/dialogs.h"

// Points to the form constructed last and becomes null when that form is destroyed.
TbasketForm* basketForm = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

} // namespace

TbasketForm::TbasketForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("basketForm"));
  setWindowTitle(QStringLiteral("Graphic basket"));
  resize(640, 385);

  // Thumbnails of 80 x 80 in rows of eight.
  BitmapSelector1 = new QListWidget(this);
  BitmapSelector1->setObjectName(QStringLiteral("BitmapSelector1"));
  BitmapSelector1->setViewMode(QListView::IconMode);
  BitmapSelector1->setIconSize(QSize(80, 80));
  BitmapSelector1->setGridSize(QSize(80, 80));
  // Thumbnails cannot be dragged, which keeps the row order equal to the order of basket.
  BitmapSelector1->setMovement(QListView::Static);
  BitmapSelector1->setResizeMode(QListView::Adjust);
  BitmapSelector1->setSelectionMode(QAbstractItemView::SingleSelection);
  BitmapSelector1->setFixedHeight(240);

  showButton = button(this, "showButton", QStringLiteral("Show"));
  deleteButton = button(this, "deleteButton", QStringLiteral("Delete"));
  mergeButton = button(this, "mergeButton", QStringLiteral("Show merged"));
  loadButton = button(this, "loadButton", QStringLiteral("Load"));
  saveButton = button(this, "saveButton", QStringLiteral("Save"));
  closeButton = button(this, "closeButton", QStringLiteral("Close"));

  auto* selected = new QVBoxLayout;
  selected->addWidget(new QLabel(QStringLiteral("Selected graphic:"), this));
  auto* selectedrow = new QHBoxLayout;
  selectedrow->addWidget(showButton);
  selectedrow->addWidget(deleteButton);
  selected->addLayout(selectedrow);
  auto* all = new QVBoxLayout;
  all->addWidget(new QLabel(QStringLiteral("All graphics:"), this));
  auto* allrow = new QHBoxLayout;
  allrow->addWidget(mergeButton);
  allrow->addWidget(loadButton);
  allrow->addWidget(saveButton);
  all->addLayout(allrow);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(selected);
  bottom->addSpacing(24);
  bottom->addLayout(all);
  bottom->addStretch();
  bottom->addWidget(closeButton, 0, Qt::AlignBottom);
  auto* v = new QVBoxLayout(this);
  v->addWidget(BitmapSelector1);
  v->addLayout(bottom);
  v->addStretch();

  connect(showButton, &QPushButton::clicked, this, &TbasketForm::showButtonClick);
  connect(deleteButton, &QPushButton::clicked, this, &TbasketForm::deleteButtonClick);
  connect(mergeButton, &QPushButton::clicked, this, &TbasketForm::mergeButtonClick);
  connect(loadButton, &QPushButton::clicked, this, &TbasketForm::loadButtonClick);
  connect(saveButton, &QPushButton::clicked, this, &TbasketForm::saveButtonClick);
  connect(closeButton, &QPushButton::clicked, this, &TbasketForm::closeButtonClick);

  basketForm = this;
  // The hook captures a bare this, so it must not outlive the form; the destructor removes it. A
  // second form would take over both the pointer and the hook.
  setBasketHook([this](grcontextP gr) { add(gr); });
}

TbasketForm::~TbasketForm()
{
  // Only the form that holds the pointer clears the hook. If a newer form has taken over,
  // destroying the older one leaves the newer one connected.
  if (basketForm == this) {
    basketForm = nullptr;
    setBasketHook({});
  }
  for (grcontextP g : basket) grfree(g);
}

// The icon comes from gr->thumbnail, so the thumbnail has to be filled before the call. The basket
// stores a clone, and the graph passed in is not freed here. Item and clone are both appended at
// the end, which keeps their indexes equal.
void TbasketForm::add(grcontextP gr)
{
  BitmapSelector1->setUpdatesEnabled(false);
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(gr->thumbnail)), gr->name);
  BitmapSelector1->addItem(item);
  BitmapSelector1->setUpdatesEnabled(true);
  basket.push_back(grclone(gr));
}

// A row number selects one graph, while the button for all graphics passes -1, which no row can
// have.
void TbasketForm::showmerged(int index)
{
  findorcreateform<TbasketmergeForm>(this)->execute(index);
}

void TbasketForm::showButtonClick()
{
  const int i = BitmapSelector1->currentRow();
  // The current row is -1 when nothing is selected, as in an empty list.
  if (i < 0 || i >= static_cast<int>(basket.size())) return;
  showmerged(i);
}

void TbasketForm::mergeButtonClick() { showmerged(-1); }

void TbasketForm::deleteButtonClick()
{
  const int i = BitmapSelector1->currentRow();
  if (i < 0 || i >= static_cast<int>(basket.size())) return;
  // takeItem hands the item over to the caller, hence the delete. The index was read beforehand
  // because removal can change the current row. Deleting row 1 of three moves the last graph from
  // 2 to 1 in the list and, through erase, in basket too.
  delete BitmapSelector1->takeItem(i);
  grfree(basket[static_cast<std::size_t>(i)]);
  basket.erase(basket.begin() + i);
}

void TbasketForm::saveButtonClick()
{
  const QString name = dialogs().saveFileName(QStringLiteral("Save"), QString(), QString());
  if (name.isEmpty()) return;
  // Declining the question returns before grsavebasket is called, so the existing file is left as
  // it is.
  if (QFileInfo::exists(name) &&
      !dialogs().confirm(QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(name).fileName())))
    return;
  QString error;
  if (!grsavebasket(name, basket, error)) dialogs().error(error);
}

// Loaded graphs are appended to those already held; the basket is not emptied first.
void TbasketForm::loadButtonClick()
{
  const QString name = dialogs().openFileName(QStringLiteral("Open"), QString());
  if (name.isEmpty()) return;
  QString error;
  // Graphs read before a damaged record stay.
  if (!grloadbasket(name, [this](grcontextP g) { add(g); }, error)) dialogs().error(error);
}

// Closing does not itself empty the basket or remove the hook; both happen in the destructor.
void TbasketForm::closeButtonClick() { close(); }
