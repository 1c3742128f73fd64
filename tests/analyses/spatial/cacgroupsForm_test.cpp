// The common allometric component windows (2-D and 3-D landmarks) with a group column, through
// the menu, against R: the direction found within the groups, prcomp of the residual shape, the
// CAC scores and R2; the 3-D window with missing coordinates typed as their column means. The
// groups always enter as within-group centring: the hidden list of the shape windows' panel
// changes nothing.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/land2dCACForm.h"
#include "analyses/landmarks/landmark3dCACForm.h"
#include "landmarks/cacgroups.inc"
#include "mainwindowtest.h"

namespace {

struct Expected {
  const std::vector<double>& sizes;
  const std::vector<double>& groups;
  const std::vector<double>& data;
  const std::vector<double>& a;
  const std::vector<double>& eig;
  const std::vector<double>& scores;
  double R2;
  int components; // the CAC and the residual components the window offers
};

void compare(const land2dCAC::Result& r, const QLabel* R2Label, const Expected& e)
{
  const pca::Result& pc = r.pc;
  const int N = static_cast<int>(e.a.size()), M = static_cast<int>(e.sizes.size());
  ASSERT_EQ(pc.numcomp, e.components);
  for (int j = 1; j <= N; ++j) EXPECT_NEAR(pc.V[std::size_t(j)][1], e.a[std::size_t(j - 1)], 1e-10) << j;
  for (std::size_t k = 0; k < e.eig.size(); ++k) EXPECT_NEAR(pc.d[k + 2], e.eig[k], 1e-12 * e.eig[0]) << k + 1;
  double big = 0;
  for (double s : e.scores) big = std::max(big, std::fabs(s));
  for (int i = 1; i <= M; ++i) EXPECT_NEAR(pc.scores[std::size_t(i)][1], e.scores[std::size_t(i - 1)], 1e-12 * big) << i;
  EXPECT_NEAR(r.R2, e.R2, 1e-12);
  EXPECT_NEAR(R2Label->text().toDouble(), e.R2, 1e-5 * e.R2); // six digits shown
}

class CacGroupsWindow : public MainWindowTest {
protected:
  // Groups in column 4, sizes in 5, the coordinates from 6; `blank` lists (specimen, coordinate)
  // pairs left as "?" and as an empty cell in turn.
  void sheet(const Expected& e, const std::vector<double>& blank = {})
  {
    const int M = static_cast<int>(e.sizes.size()), N = static_cast<int>(e.a.size());
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList groups, sizes;
    for (int i = 0; i < M; ++i) {
      groups << QStringLiteral("g%1").arg(e.groups[std::size_t(i)]);
      sizes << QString::number(e.sizes[std::size_t(i)], 'g', 17);
    }
    column(4, "grp", groups);
    column(5, "size", sizes);
    for (int j = 0; j < N; ++j) {
      QStringList cells;
      for (int i = 0; i < M; ++i) cells << QString::number(e.data[std::size_t(i * N + j)], 'g', 17);
      column(6 + j, QStringLiteral("c%1").arg(j + 1), cells);
    }
    for (std::size_t b = 0; b + 1 < blank.size(); b += 2)
      main->sheet.setcell(2 + static_cast<int>(blank[b]), 5 + static_cast<int>(blank[b + 1]), b == 0 ? "?" : "");
    main->selectrange(3, 4, 2 + M, 5 + N);
  }
};

TEST_F(CacGroupsWindow, TwoDimensionsWithinThreeGroupsAgreeWithR)
{
  const Expected e{kCac2Sizes, kCac2Groups, kCac2Data, kCac2A, kCac2Eig, kCac2Scores, kCac2R2[0], 7};
  sheet(e);
  auto* f = menudone<Tland2dCACForm>("MenuItemLand2dCAC");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  compare(f->result(), f->R2Label, e);
  // "Between-group" of the hidden list computes the same.
  f->groupsCombo->setCurrentIndex(2);
  f->recomputeButton->click();
  f->waitForResults();
  compare(f->result(), f->R2Label, e);
}

TEST_F(CacGroupsWindow, ThreeDimensionsWithinTwoGroupsAndMeanImputationAgreeWithR)
{
  const Expected e{kCac3Sizes, kCac3Groups, kCac3Data, kCac3A, kCac3Eig, kCac3Scores, kCac3R2[0], 7};
  sheet(e, kCac3Missing);
  auto* f = menudone<Tlandmark3dCACForm>("MenuItemLand3dCAC");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  compare(f->result(), f->R2Label, e);
  f->groupsCombo->setCurrentIndex(2);
  f->recomputeButton->click();
  f->waitForResults();
  compare(f->result(), f->R2Label, e);
}

} // namespace
