/*
 * Connects the side panel of the plot window to the calculations in combineerrors. A selection is
 * read and checked into data, which resets the bins and the range; columnsplot then draws from
 * data and the range in force, and writes the range back to the edits. Since the code also sets
 * the spin box and the edits itself, the flag loading keeps their change handlers from starting
 * another plot.
 */
#include "analyses/univariate/combineErrorsForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TcombineErrorsForm::TcombineErrorsForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Combine errors"))
{
  QVBoxLayout* o = options();
  o->addWidget(new QLabel(QStringLiteral("Bins:"), Panel2));
  binsSpin = named(new QSpinBox(Panel2), "binsSpin");
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(1);
  o->addWidget(binsSpin);
  o->addWidget(new QLabel(QStringLiteral("Start:"), Panel2));
  startEdit = named(new QLineEdit(Panel2), "startEdit");
  o->addWidget(startEdit);
  o->addWidget(new QLabel(QStringLiteral("End:"), Panel2));
  endEdit = named(new QLineEdit(Panel2), "endEdit");
  o->addWidget(endEdit);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  o->addWidget(new QLabel(QStringLiteral("Weighted mean:"), Panel2));
  meanLabel = named(new QLabel(Panel2), "meanLabel");
  o->addWidget(meanLabel);
  o->addWidget(new QLabel(QStringLiteral("Standard error:"), Panel2));
  stdLabel = named(new QLabel(Panel2), "stdLabel");
  o->addWidget(stdLabel);
  o->addStretch();

  // Connected last, so the setValue above reaches no handler while the window is still being
  // built.
  connect(binsSpin, &QSpinBox::valueChanged, this, &TcombineErrorsForm::binsSpinChange);
  connect(startEdit, &QLineEdit::textChanged, this, &TcombineErrorsForm::startEditChange);
  connect(endEdit, &QLineEdit::textChanged, this, &TcombineErrorsForm::endEditChange);
}

void TcombineErrorsForm::initgraph(grcontextP grc)
{
  grc->grid = false;
  grc->axes = true;
  grc->frame = true;
  grc->xlabels = false;
  // Only switches the second scale on; its factor is set by combineerrors::plot once the histogram
  // is drawn.
  grc->doublescale = true;
}

bool TcombineErrorsForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return false;
  combineerrors::Measurements d;
  const QString message = combineerrors::read(*fresh, d);
  if (!message.isEmpty()) {
    // A refused selection is freed here and leaves data, name and the range in force untouched.
    freearray(fresh);
    dialogs().error(message);
    return false;
  }
  holdarray(fresh);
  data = std::move(d);
  name = arr->colnames.value(0);
  loading = true;
  // Without the flag this would plot the new data at once, still with the old limits and bin
  // count.
  binsSpin->setValue(grhistbins(data.m));
  loading = false;
  // Read back from the spin box, which clamps the suggested number to 1..1000.
  numbins = binsSpin->value();
  startbin = endbin = MISSING_VALUE;
  return true;
}

void TcombineErrorsForm::binsSpinChange()
{
  if (loading) return;
  numbins = binsSpin->value();
  if (hasselection()) columnsplot();
}

// Runs on every change of the text, so half-typed numbers arrive too. With a start of 2, typing 15
// as the end first gives 1, which is passed over because 2 > 1, and then 15, which is plotted.
void TcombineErrorsForm::setlimit(QLineEdit* edit, double& limit, bool isstart)
{
  double v;
  if (loading || !parsenumber(edit->text().toStdString(), v) || v == limit) return;
  if (!hasselection()) return;
  const double s = isstart ? v : startbin, e = isstart ? endbin : v;
  if (s == e) {
    dialogs().error(QStringLiteral("No spread in data"));
    return;
  }
  // A start beyond the end is passed over, as a text that is no number yet.
  if (s > e) return;
  limit = v;
  columnsplot();
}

void TcombineErrorsForm::startEditChange() { setlimit(startEdit, startbin, true); }
void TcombineErrorsForm::endEditChange() { setlimit(endEdit, endbin, false); }

void TcombineErrorsForm::columnsplot()
{
  if (!arr || data.n() == 0) return;
  grcontextP g = graph();
  grclear(g);
  // Copies, because plot writes into its limits: the range in force changes only when the
  // histogram was drawn.
  double start = startbin, end = endbin;
  if (combineerrors::plot(g, data, name, numbins, start, end, flipCheck->isChecked()) == HistogramResult::Drawn) {
    startbin = start;
    endbin = end;
  }
  double mean = 0, se = 0;
  combineerrors::weightedmean(data, mean, se);
  meanLabel->setText(QString::fromStdString(formatresult(mean, 5)));
  stdLabel->setText(QString::fromStdString(formatresult(se, 5)));
  // The edits show the range with 4 digits; the range in force keeps every digit, so that the
  // largest value stays in the last bin. A typed text that already reads as the limit stays.
  loading = true;
  // With a limit of 2 a typed "2.0" parses as equal and is left alone, so the text does not change
  // under the user's cursor.
  auto show = [](QLineEdit* edit, double limit) {
    double typed;
    if (!parsenumber(edit->text().toStdString(), typed) || typed != limit)
      edit->setText(QString::fromStdString(formatresult(limit, 4)));
  };
  show(startEdit, startbin);
  show(endEdit, endbin);
  loading = false;
  drawgraph();
}
