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

bool TlandpcaForm::computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress)
{
  landpca::Options o;
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  o.missing = missingCombo->isEnabled() ? std::max(missingCombo->currentIndex(), 0) : 0;
  o.bootn = bootn;
  landpca::Result fresh;
  if (!landpca::compute(sel, o, fresh, bootreset, progress)) return false;
  res = std::move(fresh);
  resetdeformation();
  return true;
}

void TlandpcaForm::drawresults()
{
  columnsplot2();
  filloadtable();
}

void TlandpcaForm::filloadtable()
{
  if (!ready()) return;
  pca::filloadtable(Grid2->grid(), res.pc, *arr, false);
}
