/*
 * Edits the workbook's landmark links as a column of panels, one for each link. execute discards
 * the old panels and builds new ones from the stored links; adding, dragging and deleting then
 * change only the panels. Nothing reaches the workbook until closeEvent collects the numbers of
 * the panels in cpanels and stores them. cpanels, N and the index of each panel have to change
 * together.
 */
#include "analyses/landmarks/landlink3dForm.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

#include "widgets/sheethost.h"
#include "workbench/workbook.h"

Tlandlink3dForm::Tcpanel::Tcpanel(QWidget* parent) : QWidget(parent)
{
  setFixedSize(520, 48);
  addpointLabel = new QLabel(QStringLiteral("Add landmark"), this);
  addpointLabel->move(4, 2);
  addpointCombo = new QComboBox(this);
  addpointCombo->setObjectName(QStringLiteral("addpointCombo"));
  addpointCombo->move(4, 20);
  deletebutton = new QPushButton(QStringLiteral("Delete polygon"), this);
  deletebutton->setObjectName(QStringLiteral("deletebutton"));
  deletebutton->setGeometry(120, 12, 120, deletebutton->sizeHint().height());
  listeditor = new QListWidget(this);
  listeditor->setObjectName(QStringLiteral("listeditor"));
  listeditor->setGeometry(260, 4, 250, 40);
  listeditor->setFlow(QListView::LeftToRight);
  // Items can be dragged into another order and removed with the Delete key.
  listeditor->setDragDropMode(QAbstractItemView::InternalMove);
  // The widget context limits the key to the list that has the focus, so the shortcuts of several
  // panels do not compete.
  auto* del = new QShortcut(QKeySequence::Delete, listeditor, nullptr, nullptr, Qt::WidgetShortcut);
  // Deleting an item also takes it out of its list; with no current item the pointer is null and
  // nothing happens.
  QObject::connect(del, &QShortcut::activated, listeditor, [this] { delete listeditor->currentItem(); });
}

// Reads the items in their present order, so dragging one changes the order in which a polygon
// joins its landmarks.
std::vector<int> Tlandlink3dForm::Tcpanel::numbers() const
{
  std::vector<int> out;
  for (int i = 0; i < listeditor->count(); ++i) out.push_back(listeditor->item(i)->data(Qt::UserRole).toInt());
  return out;
}

void Tlandlink3dForm::Tcpanel::additem(int number)
{
  // Giving the list as parent appends the item. Repeated numbers are accepted.
  auto* item = new QListWidgetItem(QString::number(number), listeditor);
  item->setData(Qt::UserRole, number);
}

Tlandlink3dForm::Tlandlink3dForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Edit landmark lines/polygons"));
  auto* outer = new QVBoxLayout(Layout1);
  ScrollBox1 = new QScrollArea(Layout1);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  panelhost = new QWidget;
  panellayout = new QVBoxLayout(panelhost);
  panellayout->setContentsMargins(2, 4, 2, 4);
  panellayout->setSpacing(2);
  // The stretch stays the last layout item and pushes the panels to the top; addpanel inserts
  // before it.
  panellayout->addStretch(1);
  ScrollBox1->setWidget(panelhost);
  ScrollBox1->setWidgetResizable(true);
  outer->addWidget(ScrollBox1, 1);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addButton = new QPushButton(QStringLiteral("Add line/polygon"), Layout1);
  addButton->setObjectName(QStringLiteral("addButton"));
  bottom->addWidget(addButton);
  bottom->addStretch(1);
  addstandardbuttons(bottom, CloseBtn);
  closeButton->setText(QStringLiteral("Update and close"));
  connect(addButton, &QPushButton::clicked, this, &Tlandlink3dForm::addButtonClick);
  resize(540, 400);
}

void Tlandlink3dForm::execute(int dims)
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  for (Tcpanel* p : cpanels) delete p;
  cpanels.clear();
  N = 0;
  d = dims == 3 ? 3 : 2;
  // k must be known before addpanel fills the combos. Twelve columns give 6 landmarks in two
  // dimensions and 4 in three.
  k = fresh->numcolumns / d;
  holdarray(fresh);
  for (const std::vector<int>& link : activeworkbook()->landmarkpolygons) {
    Tcpanel* p = addpanel();
    // Numbers above k are listed too, so links made for a larger configuration survive being
    // edited with a smaller one selected.
    for (int number : link) p->additem(number);
  }
  show();
}

Tlandlink3dForm::Tcpanel* Tlandlink3dForm::addpanel()
{
  auto* p = new Tcpanel(panelhost);
  p->index = ++N;
  for (int j = 1; j <= k; ++j) p->addpointCombo->addItem(QString::number(j));
  p->addpointCombo->setCurrentIndex(-1);
  // activated comes only from a choice by the user, and also when the same entry is chosen again,
  // so a landmark can be added twice running.
  connect(p->addpointCombo, &QComboBox::activated, this, [this, p](int position) { addpointComboChange(p, position); });
  connect(p->deletebutton, &QPushButton::clicked, this, [this, p] { deleteButtonClick(p); });
  panellayout->insertWidget(panellayout->count() - 1, p);
  cpanels.push_back(p);
  return p;
}

void Tlandlink3dForm::addpointComboChange(Tcpanel* panel, int position)
{
  if (position < 0) return;
  panel->additem(position + 1);
}

void Tlandlink3dForm::deleteButtonClick(Tcpanel* panel)
{
  // Once out of cpanels, the panel is no longer stored on closing, even if it still exists.
  std::erase(cpanels, panel);
  panel->hide();
  // The call comes from the panel's own button, which must outlive its signal; deletion therefore
  // waits for the event loop.
  panel->deleteLater();
  for (std::size_t i = 0; i < cpanels.size(); ++i) cpanels[i]->index = static_cast<int>(i) + 1;
  --N;
}

void Tlandlink3dForm::closeEvent(QCloseEvent* event)
{
  AnalysisForm::closeEvent(event);
  // If the base class refuses the close, the window stays open and the links remain unstored.
  if (!event->isAccepted() || !mainForm) return;
  landlink3d::Links panels;
  for (const Tcpanel* p : cpanels) panels.push_back(p->numbers());
  // Panels with fewer than two numbers are dropped here, so a panel added and left empty stores
  // nothing.
  landlink3d::storelinks(*activeworkbook(), landlink3d::keptlinks(panels));
}
