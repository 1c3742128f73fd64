/*
 * Redraws a mosaic from a held array whenever its spacing, annotation or zero-cell option changes.
 * readselection passes mosaiccheck to readchecked and stores the array and its dims together,
 * because mosaicplot needs the pair to match. columnsplot turns the controls into MosaicOptions
 * and draws, without reading the sheet again.
 */
#include "plots/mosaicForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "plots/mosaic.h"
#include "plots/plotoptionsForm.h"
#include "widgets/GraphView.h"

TmosaicForm::TmosaicForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Mosaic plot"))
{
  PaintBox1->resize(404, 375);
  // The slider and the radio buttons can change before anything has been selected, so the redraw
  // asks for a selection first.
  auto redraw = [this] {
    if (hasselection()) columnsplot();
  };
  Label1 = named(new QLabel(QStringLiteral("Spacing: 2"), Panel2), "Label1");
  options()->addWidget(Label1);
  spacingTrack = named(new FractionSlider(0, 5, 0.01, 2, Panel2), "spacingTrack");
  options()->addWidget(spacingTrack);
  connect(spacingTrack, &QSlider::valueChanged, this, redraw);
  QGroupBox* box = addoptiongroup(Panel2, options(), "GroupBox1", QStringLiteral("Annotation"));
  noneRadio = addoptionradio(box, "noneRadio", QStringLiteral("None"), true, redraw);
  givenRadio = addoptionradio(box, "givenRadio", QStringLiteral("Given values"), false, redraw);
  percentRadio = addoptionradio(box, "percentRadio", QStringLiteral("Percentages"), false, redraw);
  hidezeroCheck = addcheck("hidezeroCheck", QStringLiteral("Hide zero cells"), false);
  options()->addStretch();
}

void TmosaicForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->frame = false;
}

bool TmosaicForm::readselection()
{
  TmyarrayP fresh = nullptr;
  int d = 0;
  // The check writes to the local d, so a refused selection leaves dims matching the array still
  // held.
  if (!readchecked(fresh, false, [&d](Tmyarray& a) { return mosaiccheck(a, d); })) return false;
  holdarray(fresh);
  dims = d;
  return true;
}

void TmosaicForm::columnsplot()
{
  if (!arr) return;
  MosaicOptions o;
  o.spacing = spacingTrack->fraction();
  // Set at each redraw, so the label shows the spacing the graph was drawn with.
  Label1->setText(QStringLiteral("Spacing: ") + QString::fromStdString(formatresult(o.spacing, 2)));
  o.annotation = givenRadio->isChecked()     ? MosaicAnnotation::Given
                 : percentRadio->isChecked() ? MosaicAnnotation::Percentages
                                             : MosaicAnnotation::None;
  o.hidezero = hidezeroCheck->isChecked();
  // mosaicplot clears the context itself, so no grclear comes before it.
  mosaicplot(graph(), *arr, dims, o);
  drawgraph();
}
