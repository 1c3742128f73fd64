// "Barchart/Boxplot" as the user meets it: samples from columns or from the groups of one column,
// the seven plot types with their options, the jitter that repeats without touching the
// program's generators, and the refusal.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <cmath>
#include <map>

#include "numerics/random.h"
#include "plotsheet.h"
#include "plots/boxplotForm.h"

#include "graphics/boxhist.inc"

namespace {

enum Type { BarChart, BoxPlot, MeanWhisker, Jitter, BoxJitter, Violin, ViolinBox };

// Vertical lines at x, in the order they were added.
std::vector<const grobject*> linesat(grcontextP g, double x)
{
  std::vector<const grobject*> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Line && o->x1 == x && o->x2 == x) out.push_back(o.get());
  return out;
}

std::vector<double> dotpositions(grcontextP g)
{
  std::vector<double> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Dot) out.push_back(o->x1);
  return out;
}

} // namespace

class BoxplotWindow : public PlotSheet {
protected:
  void SetUp() override
  {
    PlotSheet::SetUp();
    // A, B, C side by side; "site" groups "len" into a, b, c (row 5 of "len" is empty).
    column(4, QStringLiteral("A"), {"1", "2", "3", "4"});
    column(5, QStringLiteral("B"), {"2", "4", "6"});
    column(6, QStringLiteral("C"), {"1", "2", "2", "3", "3", "3", "4", "4", "50"});
    main->sheet.setcell(1, 7, QStringLiteral("Group"));
    column(7, QStringLiteral("site"), {"a", "b", "c", "a", "b", "c", "a", "b", "c"});
    column(8, QStringLiteral("len"), {"1", "5", "9", "2", "", "8", "3", "7", "9"});
    column(9, QStringLiteral("same"), {"7", "7", "7"});
  }
};

TEST_F(BoxplotWindow, ThreeColumnsAsBarsWithWhiskersThenBoxes)
{
  main->selectcolumns({4, 5, 6});
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Box plot"));
  EXPECT_FALSE(w->groupdata);
  grcontextP g = w->graph();
  EXPECT_TRUE(g->xlabels);
  EXPECT_TRUE(g->filledpoly);
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"A", "B", "C"}));
  EXPECT_EQ(g->M, 3);
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 4);
  // Cyan bars of width 0.5 from 0 to the means, each with a standard-error whisker.
  const auto bars = ofkind(g, otype::Rec);
  ASSERT_EQ(bars.size(), 3u);
  const double means[] = {2.5, 4, 8};
  for (int i = 1; i <= 3; ++i) {
    const grobject* b = bars[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(b->x1, i - 0.25);
    EXPECT_EQ(b->x2, i + 0.25);
    EXPECT_EQ(b->y1, 0);
    EXPECT_DOUBLE_EQ(b->y2, means[i - 1]);
    EXPECT_EQ(b->Color, 0xFF00FFFFu);
  }
  EXPECT_EQ(countkind(g, otype::Line), 9);
  auto stem = linesat(g, 2);
  ASSERT_EQ(stem.size(), 1u);
  EXPECT_NEAR(stem[0]->y1, 4 + 2 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(stem[0]->y2, 4 - 2 / std::sqrt(3.0), 1e-12);
  EXPECT_TRUE(w->GroupBox1->isEnabled());
  EXPECT_TRUE(w->GroupBox2->isEnabled());
  EXPECT_FALSE(w->notchCheck->isEnabled());
  EXPECT_FALSE(w->outlierCheck->isEnabled());
  EXPECT_FALSE(w->quartileGroup->isEnabled());
  EXPECT_FALSE(w->jitterTrack->isEnabled());
  EXPECT_EQ(w->jitterLabel->text(), QStringLiteral("Jitter: 0 %"));

  // Both whiskers over 95%: the standard deviation's first, then the standard error's.
  w->conf95Radio->setChecked(true);
  w->stdevCheck->setChecked(true);
  g = w->graph();
  EXPECT_EQ(countkind(g, otype::Line), 18);
  stem = linesat(g, 2);
  ASSERT_EQ(stem.size(), 2u);
  EXPECT_NEAR(stem[0]->y1 - stem[0]->y2, 2 * 1.96 * 2, 1e-12);
  EXPECT_NEAR(stem[1]->y1 - stem[1]->y2, 2 * 1.96 * 2 / std::sqrt(3.0), 1e-12);
  // Mean and whisker: a black dot at each mean instead of the bar.
  w->typeComboBox->setCurrentIndex(MeanWhisker);
  g = w->graph();
  EXPECT_EQ(countkind(g, otype::Rec), 0);
  const auto dots = ofkind(g, otype::Dot);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[1]->x1, 2);
  EXPECT_EQ(dots[1]->y1, 4);

  // Box plots: quartiles by interpolation as R's quantile type 6, the box i +- 0.25.
  w->typeComboBox->setCurrentIndex(BoxPlot);
  EXPECT_FALSE(w->GroupBox1->isEnabled());
  EXPECT_FALSE(w->GroupBox2->isEnabled());
  EXPECT_TRUE(w->notchCheck->isEnabled());
  EXPECT_TRUE(w->outlierCheck->isEnabled());
  EXPECT_TRUE(w->quartileGroup->isEnabled());
  EXPECT_FALSE(w->jitterTrack->isEnabled());
  const QuartileCase& q = kQuartileCases[0];
  ASSERT_EQ(q.n, 4);
  auto boxes = ofkind(w->graph(), otype::Rec);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0]->x1, 0.75);
  EXPECT_EQ(boxes[0]->x2, 1.25);
  EXPECT_DOUBLE_EQ(boxes[0]->y1, q.q1);
  EXPECT_DOUBLE_EQ(boxes[0]->y2, q.q3);
  // Rounding takes order statistics: 1, 2, 3, 4 gives the box 2..3 (or 1..4), never 1.25.
  w->roundingButton->setChecked(true);
  boxes = ofkind(w->graph(), otype::Rec);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0]->y1, std::round(boxes[0]->y1));
  EXPECT_EQ(boxes[0]->y2, std::round(boxes[0]->y2));
  w->interpolButton->setChecked(true);
  // The 50 of C lies beyond three interquartile ranges: a star; notches make polygons.
  EXPECT_EQ(countkind(w->graph(), otype::Star), 0);
  w->outlierCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Star), 1);
  w->notchCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 3);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 0);

  // Flipped: the categories on the vertical axis from 0 to k + 1.
  w->typeComboBox->setCurrentIndex(BarChart);
  w->flipCheck->setChecked(true);
  g = w->graph();
  EXPECT_TRUE(g->flipaxes);
  EXPECT_EQ(g->yscalestart, 0);
  EXPECT_EQ(g->yscaleend, 4);
  const auto flat = ofkind(g, otype::Rec);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[1]->x1, 0);
  EXPECT_EQ(flat[1]->x2, 4);
  EXPECT_EQ(flat[1]->y1, 1.75);
}

TEST_F(BoxplotWindow, OneColumnByGroupsJittersTheSameAtEveryRedraw)
{
  main->selectcolumns({7, 8});
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(w->groupdata);
  EXPECT_EQ(w->graph()->xlabelstringlist, (QStringList{"a", "b", "c"}));
  w->typeComboBox->setCurrentIndex(Jitter);
  EXPECT_TRUE(w->jitterTrack->isEnabled());
  EXPECT_FALSE(w->GroupBox1->isEnabled());
  EXPECT_FALSE(w->notchCheck->isEnabled());
  // Track at 0: black dots on the category lines, the missing value left out.
  std::map<double, int> percategory;
  for (const grobject* d : ofkind(w->graph(), otype::Dot)) {
    ++percategory[d->x1];
    EXPECT_EQ(d->Color, 0xFF000000u);
  }
  EXPECT_EQ(percategory, (std::map<double, int>{{1, 3}, {2, 2}, {3, 3}}));

  // At 100 they spread over +- 0.5, the same at every redraw, and the program's own generators
  // neither move nor restart.
  seedPlatformRandom(7);
  setrandomseed(-5); // a negative seed restarts the stream
  const double platformnext = platformRandom(), librarynext = randomuniform();
  seedPlatformRandom(7);
  setrandomseed(-5); // a negative seed restarts the stream
  w->jitterTrack->setValue(100);
  EXPECT_EQ(w->jitterLabel->text(), QStringLiteral("Jitter: 100 %"));
  const std::vector<double> spread = dotpositions(w->graph());
  ASSERT_EQ(spread.size(), 8u);
  bool moved = false;
  for (double x : spread) {
    EXPECT_LE(std::abs(x - std::round(x)), 0.5);
    if (x != std::round(x)) moved = true;
  }
  EXPECT_TRUE(moved);
  w->flipCheck->setChecked(true);
  w->flipCheck->setChecked(false);
  EXPECT_EQ(dotpositions(w->graph()), spread);
  EXPECT_EQ(platformRandom(), platformnext);
  EXPECT_EQ(randomuniform(), librarynext);

  // Box and jitter: the boxes under the same points.
  w->typeComboBox->setCurrentIndex(BoxJitter);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 3);
  EXPECT_EQ(dotpositions(w->graph()), spread);
  EXPECT_TRUE(w->notchCheck->isEnabled());
  EXPECT_TRUE(w->jitterTrack->isEnabled());
}

TEST_F(BoxplotWindow, OneColumnAloneJittersWithTheRowMarkers)
{
  main->sheet.setcell(3, 1, QStringLiteral("Red"));
  main->sheet.setcell(3, 2, QStringLiteral("Square"));
  main->selectcolumns({8});
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_FALSE(w->groupdata);
  EXPECT_EQ(w->graph()->xlabelstringlist, QStringList{"len"});
  w->typeComboBox->setCurrentIndex(Jitter);
  const auto squares = ofkind(w->graph(), otype::Square);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(squares[0]->y1, 1);
  EXPECT_EQ(countkind(w->graph(), otype::Dot), 7);

  // A group column with a single group gives the column itself.
  main->selectrange(3, 7, 5, 8);
  main->sheet.setcell(4, 7, QStringLiteral("a"));
  main->sheet.setcell(5, 7, QStringLiteral("a"));
  menu<TboxplotForm>("Boxplot");
  EXPECT_FALSE(w->groupdata);
  EXPECT_EQ(w->graph()->xlabelstringlist, QStringList{"len"});
}

TEST_F(BoxplotWindow, ViolinsAndTheRefusal)
{
  column(10, QStringLiteral("V"), {"1", "2", "3", "4", "5"});
  main->selectcolumns({9, 10});
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  w->typeComboBox->setCurrentIndex(Violin);
  EXPECT_FALSE(w->GroupBox1->isEnabled());
  EXPECT_FALSE(w->notchCheck->isEnabled());
  EXPECT_FALSE(w->jitterTrack->isEnabled());
  EXPECT_EQ(w->graph()->xlabelstringlist, (QStringList{"same", "V"}));
  // Only V has spread: one violin, at most 0.4 wide on each side, widest in the middle.
  auto violins = ofkind(w->graph(), otype::Polygon);
  ASSERT_EQ(violins.size(), 1u);
  const grobject* v = violins[0];
  ASSERT_EQ(v->pointlistx.size(), 400u);
  EXPECT_EQ(v->Color, 0xFF0000FFu);
  std::size_t widest = 0;
  for (std::size_t p = 0; p < 200; ++p)
    if (v->pointlistx[p] > v->pointlistx[widest]) widest = p;
  EXPECT_NEAR(v->pointlistx[widest] - 2, 0.4, 1e-12);
  EXPECT_NEAR(v->pointlisty[widest], 3, 0.02);
  EXPECT_NEAR(v->pointlistx[399 - widest], 1.6, 1e-12);
  // With a narrow box inside: i +- 0.05, the sample without spread getting its box alone.
  w->typeComboBox->setCurrentIndex(ViolinBox);
  EXPECT_TRUE(w->quartileGroup->isEnabled());
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 1);
  const auto boxes = ofkind(w->graph(), otype::Rec);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(boxes[0]->x1, 0.95, 1e-12);
  EXPECT_NEAR(boxes[0]->x2, 1.05, 1e-12);
  EXPECT_EQ(boxes[0]->y1, 7);
  EXPECT_EQ(boxes[0]->y2, 7);
  EXPECT_NEAR(boxes[1]->x1, 1.95, 1e-12);
  EXPECT_NEAR(boxes[1]->x2, 2.05, 1e-12);

  // Group columns alone: refused, and the window keeps what it shows.
  const std::size_t objects = w->graph()->grobjects.size();
  main->selectcolumns({7});
  menu<TboxplotForm>("Boxplot");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No data selected")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->graph()->grobjects.size(), objects);
}

TEST_F(BoxplotWindow, NothingSelectedIsRefusedAndTheWindowStaysHidden)
{
  main->selectcolumns({7});
  auto* w = menu<TboxplotForm>("Boxplot");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No data selected")});
  EXPECT_FALSE(w->isVisible());
}

TEST_F(BoxplotWindow, ATextColumnTakesAPlaceWithoutAPlot)
{
  main->sheet.setcell(1, 11, QStringLiteral("String"));
  column(11, QStringLiteral("notes"), {"x", "y", "z"});
  main->selectcolumns({4, 11});
  auto* w = menu<TboxplotForm>("Boxplot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->graph()->xlabelstringlist, (QStringList{"A", "notes"}));
  for (int type = BarChart; type <= ViolinBox; ++type) {
    w->typeComboBox->setCurrentIndex(type);
    for (const auto& o : w->graph()->grobjects) EXPECT_LT(std::max(o->x1, o->x2), 1.6) << type;
  }
  // Alone beside its groups it gives empty samples.
  main->selectcolumns({7, 11});
  menu<TboxplotForm>("Boxplot");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(w->graph()->xlabelstringlist, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 0);
}
