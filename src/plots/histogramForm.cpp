/*
 * Keeps the bin count, start and end in step between the controls, the graph and the bins table.
 * readselection proposes them from the data and writes them into the controls with loading set,
 * which silences the change handlers. Later edits store one value, redraw and refill the table. In
 * those handlers columnsplot comes before fillgrid, since it takes the start and end back from the
 * graph's options and the table has to use the same ones.
 */
#include "plots/histogramForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "graphics/grbasics.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

namespace {

// The shortest text of 15 to 17 digits that reads back as x: the bins start where the edit says,
// and the smallest value stays in the first bin.
QString numbertext(double x)
{
  // 0.1 reads back at 15 digits, while 0.1 + 0.2 needs all 17 (0.30000000000000004). When no text
  // reads back as equal, as for a NaN, the 17-digit one is returned.
  std::string t;
  for (int digits = 15; digits <= 17; ++digits) {
    t = formatresult(x, digits);
    double back = 0;
    if (parsenumber(t, back) && back == x) break;
  }
  return QString::fromStdString(t);
}

bool textnumber(const QLineEdit* edit, double& value)
{
  return parsenumber(edit->text().toStdString(), value);
}

int presentcount(const Tcolumn& c)
{
  int n = 0;
  // Values sit at 1 to nall, with index 0 unused; a vec shorter than nall is read as far as it
  // goes.
  for (std::size_t i = 1; i < c.vec.size() && static_cast<int>(i) <= c.nall; ++i)
    if (c.vec[i] != MISSING_VALUE) ++n;
  return n;
}

} // namespace

ThistogramForm::ThistogramForm(QWidget* owner)
    : PlotWindow(owner, QStringLiteral("Histogram"), QStringLiteral("qarnhelp/histogram.htm"))
{
  QVBoxLayout* o = options();
  o->addWidget(new QLabel(QStringLiteral("Bins:"), Panel2));
  binsSpin = new QSpinBox(Panel2);
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  binsSpin->setRange(1, 1000);
  o->addWidget(binsSpin);
  o->addWidget(new QLabel(QStringLiteral("Start:"), Panel2));
  startEdit = new QLineEdit(Panel2);
  startEdit->setObjectName(QStringLiteral("startEdit"));
  o->addWidget(startEdit);
  o->addWidget(new QLabel(QStringLiteral("End:"), Panel2));
  endEdit = new QLineEdit(Panel2);
  endEdit->setObjectName(QStringLiteral("endEdit"));
  o->addWidget(endEdit);
  confidenceCheck = addcheck("confidenceCheck", QStringLiteral("95% confidence"), false);
  normalCheck = addcheck("normalCheck", QStringLiteral("Fit normal"), false);
  kernelCheck = addcheck("kernelCheck", QStringLiteral("Kernel density"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  bihistogramCheck = addcheck("bihistogramCheck", QStringLiteral("Bihistogram"), false);
  bihistogramCheck->setEnabled(false);
  o->addStretch();
  // "Graph settings" sits at the foot of the options, beside the graph it changes.
  Panel1->layout()->removeWidget(graphsetButton);
  o->addWidget(graphsetButton);

  // The graph with its options on one page, the bins table on the other.
  auto* all = qobject_cast<QBoxLayout*>(Layout1->layout());
  // The first item is the row that holds the graph and the options. takeAt passes its ownership to
  // the caller, hence the delete; deleting a layout leaves its widgets alive, so both can move to
  // the new page.
  QLayoutItem* top = all->takeAt(0);
  if (QLayout* l = top->layout()) {
    l->removeWidget(PaintBox1);
    l->removeWidget(Panel2);
  }
  delete top;
  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabItem1 = new QWidget;
  TabItem1->setObjectName(QStringLiteral("TabItem1"));
  auto* graphpage = new QHBoxLayout(TabItem1);
  graphpage->setContentsMargins(0, 0, 0, 0);
  graphpage->addWidget(PaintBox1, 1);
  graphpage->addWidget(Panel2);
  TabControl1->addTab(TabItem1, QStringLiteral("Histogram"));
  TabItem2 = new QWidget;
  TabItem2->setObjectName(QStringLiteral("TabItem2"));
  auto* numberspage = new QVBoxLayout(TabItem2);
  numberspage->setContentsMargins(0, 0, 0, 0);
  Grid1 = new ResultGrid(TabItem2);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->setFixed(1, 0);
  Grid1->setDefaultColumnWidth(100);
  Grid1->verticalHeader()->setDefaultSectionSize(20);
  Grid1->setSelectionMode(QAbstractItemView::NoSelection);
  numberspage->addWidget(Grid1);
  TabControl1->addTab(TabItem2, QStringLiteral("Numbers"));
  all->insertWidget(0, TabControl1, 1);
  setpages(TabControl1);

  // Connected last because setRange above lifts the spin box from 0 to 1, which emits valueChanged
  // before the window is complete.
  connect(binsSpin, &QSpinBox::valueChanged, this, &ThistogramForm::binsSpinChange);
  connect(startEdit, &QLineEdit::textChanged, this, &ThistogramForm::startEditChange);
  connect(endEdit, &QLineEdit::textChanged, this, &ThistogramForm::endEditChange);
}

std::vector<TarrayD> ThistogramForm::samples() const
{
  std::vector<TarrayD> out;
  if (!columns) return out;
  for (const TcolumnP c : columns->columnlist) {
    // The filler at index 0 keeps the values 1-based, so a column with three present values gives
    // a vector of size 4. Missing values are dropped, and later ones move up.
    TarrayD v(1, 0.0);
    for (std::size_t i = 1; i < c->vec.size() && static_cast<int>(i) <= c->nall; ++i)
      if (c->vec[i] != MISSING_VALUE) v.push_back(c->vec[i]);
    out.push_back(std::move(v));
  }
  return out;
}

bool ThistogramForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return false;
  QString message;
  if (fresh->numcolumns == 0 || fresh->columnlist.empty()) {
    message = QStringLiteral("No data selected");
  } else {
    for (const TcolumnP c : fresh->columnlist)
      if (presentcount(*c) < 2) {
        message = QStringLiteral("Need more than one value for histogram");
        break;
      }
  }
  if (!message.isEmpty()) {
    // The held columns are still the old ones here, so a refusal frees the new record and leaves
    // the window's data as it was.
    freecolumns(fresh);
    dialogs().error(message);
    return false;
  }
  holdcolumns(fresh);
  refusal.reset();

  // The proposed bins go through the controls, so the graph uses what they show.
  int bins = 2;
  double start = 0, end = 0;
  // samples reads the held columns, so this has to come after holdcolumns.
  grhistogramdefaults(samples(), bins, start, end);
  loading = true;
  // The spin box clamps to 1 to 1000, which is why numbins is read back from it below: a proposal
  // of 1400 would become 1000.
  binsSpin->setValue(bins);
  startEdit->setText(numbertext(start));
  endEdit->setText(numbertext(end));
  // A long number reads from its start, as typed numbers do.
  startEdit->setCursorPosition(0);
  endEdit->setCursorPosition(0);
  const bool two = columns->columnlist.size() == 2;
  // A bihistogram sets two samples against each other, so any other number of columns unticks the
  // box. With loading still set, a columnsplot set off by the change returns at once.
  if (!two) bihistogramCheck->setChecked(false);
  bihistogramCheck->setEnabled(two);
  loading = false;
  numbins = binsSpin->value();
  // The parsed text goes straight into startbin, so the graph uses the number the edit shows; the
  // proposal steps in if the text can't be read.
  if (!textnumber(startEdit, startbin)) startbin = start;
  if (!textnumber(endEdit, endbin)) endbin = end;
  fillgrid();
  return true;
}

void ThistogramForm::binsSpinChange()
{
  if (loading) return;
  numbins = binsSpin->value();
  if (!columns) return;
  columnsplot();
  fillgrid();
}

void ThistogramForm::startEditChange()
{
  double v;
  // Text that doesn't parse leaves the last good start in force and the graph as it is.
  if (loading || !textnumber(startEdit, v)) return;
  startbin = v;
  if (!columns) return;
  columnsplot();
  fillgrid();
}

void ThistogramForm::endEditChange()
{
  double v;
  if (loading || !textnumber(endEdit, v)) return;
  endbin = v;
  if (!columns) return;
  columnsplot();
  fillgrid();
}

void ThistogramForm::columnsplot()
{
  if (!columns || loading) return;
  HistogramGraphOptions o;
  o.numbins = numbins;
  o.startbin = startbin;
  o.endbin = endbin;
  o.confidence = confidenceCheck->isChecked();
  o.normal = normalCheck->isChecked();
  o.kernel = kernelCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.bihistogram = bihistogramCheck->isChecked();
  grcontextP g = graph();
  grclear(g);
  grhistogramgraph(g, samples(), o, refusal);
  // The range is read back from the options, so fillgrid bins by the values the graph builder left
  // there.
  startbin = o.startbin;
  endbin = o.endbin;
  drawgraph();
}

void ThistogramForm::fillgrid()
{
  if (!columns) return;
  QStringList names;
  for (const TcolumnP c : columns->columnlist) names << c->name;
  const QList<QStringList> rows = grhistogramtable(samples(), names, numbins, startbin, endbin);
  CellGrid& g = Grid1->grid();
  CellGridUpdate update(g);
  // Each selected column takes 3 grid columns beside 2 shared ones, so two selected columns make
  // 8. Clearing after the resize removes the old texts, and a row shorter than the grid leaves its
  // last cells blank.
  g.setSize(static_cast<int>(rows.size()), 3 * static_cast<int>(names.size()) + 2);
  g.clear();
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) g.setCell(r, c, rows[r][c]);
}
