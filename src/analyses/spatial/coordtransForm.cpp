/*
 * Converts each row of a sheet selection from one coordinate format to another and shows the
 * result as a table. execute takes the selection and keeps its size in M and numcols;
 * goButtonClick then checks the chosen formats against that size and fills the grid. The list rows
 * serve directly as format numbers, so the lists must keep the order of the formats.
 */
#include "analyses/spatial/coordtransForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "analyses/spatial/coordtrans.h"
#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TcoordtransForm::TcoordtransForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Map coordinate transformation"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  auto list = [&](const char* caption, const char* name) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromLatin1(caption), Layout1));
    auto* l = named(new QListWidget(Layout1), name);
    l->addItems(coordtrans::formatnames());
    l->setMaximumHeight(150);
    column->addWidget(l);
    top->addLayout(column);
    return l;
  };
  fromListBox = list("Convert from", "fromListBox");
  toListBox = list("Convert to", "toListBox");
  goButton = named(new QPushButton(QStringLiteral("Convert"), Layout1), "goButton");
  top->addWidget(goButton, 0, Qt::AlignBottom);
  outGrid = named(new ResultGrid(Layout1), "outGrid");
  outer->addWidget(outGrid, 1);
  setmainview(outGrid);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(goButton, &QPushButton::clicked, this, &TcoordtransForm::goButtonClick);
  resize(640, 480);
}

void TcoordtransForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // The exact column count depends on the source format, so it is checked on conversion. The array
  // is not held yet at this point and must be freed here.
  if (fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least two columns required"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  M = arr->numrows;
  numcols = arr->numcolumns;
  fromListBox->setCurrentRow(0);
  toListBox->setCurrentRow(0);
  show();
}

void TcoordtransForm::goButtonClick()
{
  if (!arr) return;
  const int from = fromListBox->currentRow(), to = toListBox->currentRow();
  // In a QListWidget the current row can be deselected, so both are tested. The row tests come
  // first because currentItem is null when there is no current row.
  if (from < 0 || to < 0 || !fromListBox->currentItem()->isSelected() || !toListBox->currentItem()->isSelected()) {
    dialogs().error(QStringLiteral("Please select source and target formats"));
    return;
  }
  const int expected = coordtrans::inputcolumns(from);
  if (expected != numcols) {
    dialogs().error(QStringLiteral("Incorrect number of input columns; expected ") + QString::number(expected));
    return;
  }
  const QStringList& headers = coordtrans::headers(to);
  CellGrid& grid = outGrid->grid();
  const char sep = decimalseparator();
  int outside = 0;
  {
    // The block ends the grid update before the message box below opens.
    CellGridUpdate update(grid);
    grid.clear();
    // One extra row for the headers and one extra column for the row names: 10 rows with 2 output
    // columns make 11 by 3.
    grid.setSize(M + 1, static_cast<int>(headers.size()) + 1);
    for (int c = 0; c < headers.size(); ++c) grid.setCell(0, c + 1, headers[c]);
    std::vector<double> cells(static_cast<std::size_t>(numcols));
    QStringList out;
    for (int r = 1; r <= M; ++r) {
      grid.setCell(r, 0, arr->rownames.value(r - 1));
      const TarrayD& row = arr->arr[static_cast<std::size_t>(r)];
      // Columns of the array count from 1, those of cells from 0.
      for (int c = 1; c <= numcols; ++c) cells[static_cast<std::size_t>(c - 1)] = row[static_cast<std::size_t>(c)];
      // Only range errors are counted for the message; rows with missing cells or outside the Rt90
      // window stay empty without one.
      if (coordtrans::convertrow(from, to, cells, sep, out) == coordtrans::RowStatus::OutOfRange) ++outside;
      for (int c = 0; c < out.size(); ++c) grid.setCell(r, c + 1, out[c]);
    }
  }
  if (outside > 0)
    dialogs().error(QStringLiteral("Coordinates outside the range of latitudes (-90 to 90), longitudes (-180 to 180) "
                                   "or UTM zones (1 to 60) are not converted: %1 rows left empty")
                        .arg(outside));
}
