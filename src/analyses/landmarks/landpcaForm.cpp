/*
 * Runs the two-dimensional landmark analysis and has its first deformation drawn as part of the
 * same job. computework captures the options and a drawing function, and the outcome carries one
 * closure that draws and one that adopts the result and the grid extent.
 */
#include <memory>

#include "analyses/landmarks/landpcaForm.h"

#include <QBoxLayout>
#include <QComboBox>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TlandpcaForm::TlandpcaForm(QWidget* owner)
    : LandDeformForm(owner, QStringLiteral("Landmarks PCA"),
                     {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation"),
                      QStringLiteral("Pairwise deletion")},
                     "At least two rows and two columns must be selected")
{
  adddeformationpage();
  finishpages(QStringLiteral("qarnhelp/landpca.htm"));
}

PcaBaseForm::Work TlandpcaForm::computework()
{
  landpca::Options o;
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  // The way of missing values matters only where the selection has some.
  o.missing = std::max(missingCombo->currentIndex(), 0);
  const Deformer deform = firstdeformation();
  return [o, deform](const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing) -> Outcome {
    landpca::Options options = o;
    options.bootn = bootn;
    auto fresh = std::make_shared<landpca::Result>();
    if (!landpca::compute(sel, options, *fresh, bootreset, {}, keepgoing)) return {};
    auto extent = std::make_shared<Extent>();
    // Adoption empties *fresh by moving it, so the drawing closure below, which reads *fresh, has
    // to run first. Both share extent, which passes from the drawing to tookdeformation.
    const Adopt adopt = [fresh, extent](PcaBaseForm& window) {
      auto& self = static_cast<TlandpcaForm&>(window);
      self.res = std::move(*fresh);
      self.tookdeformation(*extent);
    };
    return {adopt, &fresh->pc, {}, [fresh, deform, extent](grcontextP grc, const Tmyarray&) { deform(grc, *fresh, *extent); }};
  };
}

// Nothing to build here, as the outcome already carries the drawing of the deformation.
void TlandpcaForm::drawresults() {}

void TlandpcaForm::filloadtable() { fillloadings({}); }
