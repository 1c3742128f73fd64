// The point-alignment window through the menu: the proposed radius and alpha, the table and the
// segments, "Compute" with the edits and the filter, and the refusals (alpha above 1 among them).
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/pointalignForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

class PointAlignWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: a box 0..100 with corners, a horizontal line of three points through
  // (50, 50) at spacing 4, and one row without y; column 6 is shorter.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "x", {"0", "100", "0", "100", "70", "46", "50", "54"});
    column(5, "y", {"0", "0", "100", "100", "", "50", "50", "50"});
    column(6, "short", {"1", "2"});
  }
  TpointalignForm* run() { return menudone<TpointalignForm>("MenuItemPointalign"); }
  static void compute(TpointalignForm* form)
  {
    form->computeButton->click();
    form->waitForResults();
  }
};

TEST_F(PointAlignWindow, ProposedRadiusTableAndSegments)
{
  main->selectcolumns({4, 5});
  TpointalignForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Point alignments");
  EXPECT_EQ(form->radiusEdit->text(), "10");
  EXPECT_EQ(form->alphaEdit->text(), "0.1");
  // Within 10 each of the three has the other two on the line.
  const CellGrid& g = form->Grid1->grid();
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cell(0, 0), "x");
  EXPECT_EQ(g.cell(2, 0), "50");
  EXPECT_EQ(g.cell(2, 2), "0");
  grcontextP gr = form->PaintBox1->graph();
  const auto lines = ofkind(gr, otype::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]->Color, 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(lines[1]->x1, 40);
  EXPECT_DOUBLE_EQ(lines[1]->x2, 60);

  // The filter: the middle point's neighbours lie at 4 = 0.4 R; at R = 6, 0.667 R.
  form->dispersionCheck->setChecked(true);
  compute(form);
  EXPECT_EQ(g.rows(), 1);
  form->radiusEdit->setText("6");
  compute(form);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(1, 0), "50");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Refused values leave the alignments found last, drawn as they were: a radius typed beside a
  // refused alpha lengthens no segment.
  const auto segment = [&] {
    const auto drawn = ofkind(gr, otype::Line);
    return drawn.empty() ? std::pair(0.0, 0.0) : std::pair(drawn.back()->x1, drawn.back()->x2);
  };
  const auto before = segment();
  EXPECT_NEAR(before.first, 44, 1e-9);
  struct {
    const char *radius, *alpha, *message;
  } refused[] = {{"wide", "0.1", "Invalid value for radius"},
                 {"6", "x", "Invalid value for alpha"},
                 {"20", "x", "Invalid value for alpha"},
                 {"6", "1.5", "Invalid value for alpha"}};
  for (const auto& c : refused) {
    scripted().clear();
    form->radiusEdit->setText(c.radius);
    form->alphaEdit->setText(c.alpha);
    compute(form);
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{c.message});
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(segment(), before) << c.radius << " " << c.alpha;
  }
  // Alpha 1 is accepted and, with the filter off, finds only points with a direction.
  scripted().clear();
  form->dispersionCheck->setChecked(false);
  form->radiusEdit->setText("10");
  form->alphaEdit->setText("1");
  compute(form);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(g.rows(), 4);
  EXPECT_TRUE(form->close());
}

TEST_F(PointAlignWindow, Refusals)
{
  struct {
    std::vector<int> cols;
    const char* message;
  } cases[] = {{{4}, "Two columns must be selected"},
               {{4, 6}, "Columns of different lengths"}};
  for (const auto& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{c.message});
  }
  EXPECT_FALSE(findorcreateform<TpointalignForm>(main)->isVisible());
}

} // namespace
