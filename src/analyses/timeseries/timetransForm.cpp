/*
 * Lets the user convert one or two selected columns of dates and times into numbers shown in a
 * grid. execute only records which rows and columns are selected and resets the lists; the texts
 * are read from the sheet when the button is clicked, so edits made in between are taken up.
 * goButtonClick then passes them with the chosen formats, unit and zero to timetrans::convert.
 */
#include "analyses/timeseries/timetransForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "analyses/timeseries/timetrans.h"
#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TtimetransForm::TtimetransForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Time transformation"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  auto* g = new QGridLayout;
  body->addLayout(g);
  // The row of each list is cast to the matching enum in timetrans, so the items here and in the
  // two lists below must keep the order of Format, Unit and Zero.
  const QStringList formats{"Year/Month/Day: 2014/8/14", "Day/Month/Year: 14/8/2014", "Hours:minutes: 16:45",
                            "Hours:mins:secs: 16:45:32.76"};
  // Each call fills two grid rows, the caption and the list under it, which is why the callers
  // count 0, 2, 4, 6.
  auto list = [&](int row, const QString& caption, const char* name, const QStringList& items) {
    g->addWidget(new QLabel(caption, Layout1), row, 0);
    auto* l = named(new QListWidget(Layout1), name);
    l->addItems(items);
    l->setCurrentRow(0);
    g->addWidget(l, row + 1, 0);
    return l;
  };
  col1ListBox = list(0, QStringLiteral("First column contains:"), "col1ListBox", formats);
  col2ListBox = list(2, QStringLiteral("Second column contains:"), "col2ListBox", formats);
  outListBox = list(4, QStringLiteral("Output unit:"), "outListBox", {"Years", "Days", "Hours", "Minutes", "seconds"});
  startListBox = list(6, QStringLiteral("Starting (zero) time:"), "startListBox",
                      {"Smallest given time", "Start of first day", "Start of first year", "Year 0", "Julian day"});
  goButton = named(new QPushButton(QStringLiteral("Convert"), Layout1), "goButton");
  addstartbutton(goButton);
  g->addWidget(goButton, 8, 0);

  timeGrid = named(new ResultGrid(Layout1), "timeGrid");
  timeGrid->setFixed(0, 0);
  timeGrid->grid().setSize(0, 1);
  body->addWidget(timeGrid, 1);
  setmainview(timeGrid);

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(goButton, &QPushButton::clicked, this, &TtimetransForm::goButtonClick);
  resize(560, 520);
}

void TtimetransForm::execute()
{
  if (!mainForm || computing()) return;
  int toprow, botrow, leftcol, rightcol;
  const int count = mainForm->boundselected(toprow, botrow, leftcol, rightcol);
  col2ListBox->setEnabled(count == 2);
  if (count != 1 && count != 2) {
    dialogs().error(QStringLiteral("One or two columns required"));
    return;
  }
  numcols = count;
  // Rows picked apart with Ctrl are read alone, never the rows between them.
  const SheetSelection sel = mainForm->selection();
  // With rows 2 and 5 picked, rows holds 2 and 5 and M is 2, so the results stand together without
  // a gap.
  rows.clear();
  for (int r = toprow; r <= botrow; ++r)
    if (sel.rowpicked(r)) rows.push_back(r);
  M = static_cast<int>(rows.size());
  left = leftcol;
  right = rightcol;
  col1ListBox->setCurrentRow(0);
  // Row 3 is hours, minutes and seconds. Together with the date format preset for the first column
  // it forms a pair that convert accepts.
  col2ListBox->setCurrentRow(3);
  outListBox->setCurrentRow(0);
  startListBox->setCurrentRow(0);
  show();
}

void TtimetransForm::goButtonClick()
{
  if (!mainForm || numcols < 1) return;
  CellGrid& g = timeGrid->grid();
  g.setSize(M, 1);
  QStringList col1, col2;
  for (int r : rows) {
    // With one column col2 stays empty, which tells convert to ignore the second format.
    col1 << mainForm->celltext(r, left);
    if (numcols == 2) col2 << mainForm->celltext(r, right);
  }
  auto at = [](QListWidget* l) { return std::max(l->currentRow(), 0); };
  timetrans::Conversion out;
  if (!timetrans::convert(col1, static_cast<timetrans::Format>(at(col1ListBox)), col2,
                          static_cast<timetrans::Format>(at(col2ListBox)), static_cast<timetrans::Unit>(at(outListBox)),
                          static_cast<timetrans::Zero>(at(startListBox)), out))
    return;
  {
  // The inner block ends the update before the warning opens, so the results are in place when the
  // message counts the empty rows.
  CellGridUpdate u(g);
  for (int r = 0; r < M; ++r) {
    const auto& v = out.values[static_cast<std::size_t>(r)];
    g.setCell(r, 0, v ? QString::fromStdString(formatresult(*v, 15)) : QString());
  }
  }
  if (out.nonexistent > 0) dialogs().warning(timetrans::nonexistentmessage(out.nonexistent, M));
}
