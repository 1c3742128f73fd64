/*
 * Adds to the shared component window what is particular to principal components: the choice of
 * matrix, the loadings plot with its controls, and the computation itself. computework packs the
 * settings into a function that computes and hands back the steps for storing and plotting the
 * result. Later changes of the loadings controls only redraw from the stored res through
 * columnsplot2; they compute nothing anew.
 */
#include "analyses/ordination/pcaForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

TpcaForm::TpcaForm(QWidget* owner)
    : PcaBaseForm(owner, QStringLiteral("Principal components analysis"),
                  {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation")},
                  "At least 2 rows and 2 columns required")
{
  QWidget* summary = summaryGrid->parentWidget();
  matrixCombo = named(new QComboBox(summary), "matrixCombo");
  matrixCombo->addItems({QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
  // Both inserts go to position 0, so the label added second ends up above the combo.
  summaryoptions->insertWidget(0, matrixCombo);
  summaryoptions->insertWidget(0, new QLabel(QStringLiteral("Matrix"), summary));

  // Loadings plot.
  QVBoxLayout* side = nullptr;
  graphpage("Loadings plot", "PaintBox2", PaintBox2, side);
  QWidget* page2 = PaintBox2->parentWidget();
  auto* values = new QGroupBox(QStringLiteral("Values"), page2);
  auto* vbox = new QVBoxLayout(values);
  coeffRadio = named(new QRadioButton(QStringLiteral("Coefficients"), values), "coeffRadio");
  corrRadio = named(new QRadioButton(QStringLiteral("Correlations"), values), "corrRadio");
  // Set before the signals are connected, so the default choice triggers no drawing while the
  // window is being built.
  coeffRadio->setChecked(true);
  vbox->addWidget(coeffRadio);
  vbox->addWidget(corrRadio);
  side->addWidget(values);
  side->addWidget(new QLabel(QStringLiteral("Component"), page2));
  compoCombo = named(new QComboBox(page2), "compoCombo");
  side->addWidget(compoCombo);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page2), "graphsetButton2");
  side->addWidget(graphsetButton2);
  side->addStretch(1);
  PaintBox2->graph()->centerAx = true;

  finishpages(QStringLiteral("qarnhelp/pca.htm"));

  // A switch between the two buttons toggles both; acting only on the one turned on redraws the
  // plot and the table once.
  connect(coeffRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot2(true);
  });
  connect(corrRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot2(true);
  });
  // The component affects the plot alone, so the table is not refilled. Changes made while
  // `filling` is set are ignored.
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) columnsplot2(false);
  });
}

// The settings are read from the widgets here and captured by value, so the computation reads no
// widget and later clicks do not alter it.
PcaBaseForm::Work TpcaForm::computework()
{
  pca::Options o;
  // A combo without a selection has index -1, which becomes 0, the first entry.
  o.matrix = std::max(matrixCombo->currentIndex(), 0);
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  o.missing = std::max(missingCombo->currentIndex(), 0);
  const bool correlations = corrRadio->isChecked();
  return [o, correlations](const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing) -> Outcome {
    pca::Options options = o;
    options.bootn = bootn;
    // The window shows nothing of the centred data: they are not kept.
    options.keeparr = false;
    // Shared by the functions returned below, which keep it alive. The first moves the contents
    // into the window, so the plotting function, which reads the same object, has to run before
    // it.
    auto fresh = std::make_shared<pca::Result>();
    if (!pca::compute(sel, options, *fresh, bootreset, {}, keepgoing)) return {};
    // The loadings of the first component.
    return {[fresh](PcaBaseForm& window) { static_cast<TpcaForm&>(window).res = std::move(*fresh); }, fresh.get(), {},
            [fresh, correlations](grcontextP grc, const Tmyarray& sel) { pca::loadingsplot(grc, *fresh, sel, 1, correlations); }};
  };
}

bool TpcaForm::loadingcorrelations() const { return corrRadio->isChecked(); }

void TpcaForm::filloadtable() { fillloadings({}); }

void TpcaForm::columnsplot2(bool loadtable)
{
  // Without results or components there is nothing to draw. Otherwise combo index 0 stands for
  // component 1.
  if (!ready() || compoCombo->count() == 0) return;
  pca::loadingsplot(PaintBox2->graph(), res, *arr, std::max(compoCombo->currentIndex(), 0) + 1, corrRadio->isChecked());
  PaintBox2->redraw();
  if (loadtable) filloadtable();
}
