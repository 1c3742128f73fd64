// The quadrat-count window through the menu: the report of the present counts, a new run on the
// open window, and the refusals.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "analyses/spatial/quadratcountForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/ReportView.h"

namespace {

class QuadratCountWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "even", {"2", "", "2", "2", "2"});
    column(5, "clumped", {"0", "0", "0", "12", "0", "1"});
    column(6, "two", {"3", "4"});
    column(7, "single", {"0", "1", "0", "0"});
  }
  TquadratcountForm* run() { return menudone<TquadratcountForm>("MenuItemQuadratcount"); }
};

TEST_F(QuadratCountWindow, ReportOfThePresentCounts)
{
  seedPlatformRandom(3);
  main->selectcolumns({4});
  TquadratcountForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Quadrat counts");
  // The empty cell is no quadrat: n = 4, Id = 4 (16 - 8) / 56.
  EXPECT_EQ(form->result().n, 4);
  const QString report = form->quadcount_HTMLText->report();
  EXPECT_TRUE(report.startsWith("<b>Morisita index:</b><ind x=\"150\">0.571429<br>")) << report.toStdString();
  EXPECT_TRUE(report.contains("<b><i>p</i> (random):</b><ind x=\"150\">0<br>"));
  EXPECT_TRUE(form->copytext().startsWith("Morisita index:"));
  // Again on the open window: all individuals in one quadrat, Id = n.
  main->selectcolumns({5});
  run();
  EXPECT_DOUBLE_EQ(form->result().Id, 5.0769230769230766);
  EXPECT_TRUE(form->quadcount_HTMLText->report().contains("<b><i>p</i> (permut):</b><ind x=\"150\">0.0001<br>"));
}

TEST_F(QuadratCountWindow, Refusals)
{
  struct {
    std::vector<int> cols;
    const char* message;
  } cases[] = {{{4, 5}, "One column must be selected"},
               {{6}, "At least 3 values required"},
               {{7}, "The total count must be larger than 1"}};
  for (const auto& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
  EXPECT_FALSE(findorcreateform<TquadratcountForm>(main)->isVisible());
}

} // namespace
