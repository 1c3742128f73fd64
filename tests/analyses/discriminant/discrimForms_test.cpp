// The discriminant analysis and the test windows through the menu.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <functional>

#include "ScriptedDialogs.h"
#include "analyses/discriminant/discrimForm.h"
#include "analyses/discriminant/manovaForm.h"
#include "analyses/discriminant/boxmForm.h"
#include "analyses/discriminant/multinormForm.h"
#include "analyses/discriminant/pairhotelForm.h"
#include "mainwindowtest.h"
#include "sheetdata.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "discriminant/discriminant.inc"
#include "discriminant/multitests.inc"
#include "discriminant/discriminant_swiss.inc"

namespace {

class TestWindows : public MainWindowTest {};

TEST_F(TestWindows, DiscriminantTabsForThreeAndTwoGroups)
{
  putdata(main, kLdaData, 3, kLdaGroups);
  main->selectrange(3, 4, 26, 7);
  auto* f = menudone<TdiscrimForm>("MenuItemDiscrim");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->xCombo->count(), 2);
  EXPECT_EQ(f->percentLabel[0]->text(), "83.55");
  EXPECT_FALSE(f->eigRow[2]->isVisibleTo(f));
  const CellGrid& cls = f->classGrid->grid();
  EXPECT_EQ(cls.cell(0, 3), "Jackknifed");
  EXPECT_EQ(cls.cell(6, 3), "g3");  // row 6 is jackknifed into group 3 by MASS too
  f->jackCheck->setChecked(true);
  EXPECT_EQ(f->percentCorrect->text(), "66.67");
  f->ellipseCheck->setChecked(true);  // redraws without trouble

  // Two groups: one axis, histogram options.
  std::vector<int> two(kLdaGroups);
  for (int& g : two) g = g == 3 ? 2 : g;
  putdata(main, kLdaData, 3, two);
  main->selectrange(3, 4, 26, 7);
  f = menudone<TdiscrimForm>("MenuItemDiscrim");
  EXPECT_EQ(f->percentLabel[0]->text(), "100");
  EXPECT_FALSE(f->yCombo->isVisibleTo(f));
  EXPECT_TRUE(f->binsSpin->isVisibleTo(f));
  EXPECT_GE(f->binsSpin->value(), 10);
  EXPECT_EQ(f->scoreGrid->grid().cols(), 2);

  // The rows left out one at a time are a background task: stopped on the three groups, the two
  // groups' results stay, with their axis lists and histogram.
  const QString shown = showing(f);
  putdata(main, kLdaData, 3, kLdaGroups);
  main->selectrange(3, 4, 26, 7);
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemDiscrim"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->result().G, 2);
  EXPECT_EQ(f->xCombo->count(), 1);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// R's swiss data in three groups, in units a million times smaller and at 1e160: the window shows
// MASS's eigenvalues and percentages (an eigenvalue of the within-group matrix below a fixed size
// was taken for no spread), and the classification of the unit scale.
TEST_F(TestWindows, DiscriminantOfSwissInAnyUnits)
{
  for (const double s : {1e-6, 1e160}) {
    SCOPED_TRACE(s);
    std::vector<double> data = kSwissData;
    for (double& v : data) v *= s;
    putdata(main, data, 4, kSwissGroups);
    main->selectrange(3, 4, 27, 8);
    auto* f = menudone<TdiscrimForm>("MenuItemDiscrim");
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_EQ(f->eigLabel[0]->text(), "1.6706");
    EXPECT_EQ(f->eigLabel[1]->text(), "0.24742");
    EXPECT_EQ(f->percentLabel[0]->text(), "87.1");
    const CellGrid& cls = f->classGrid->grid();
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(cls.cell(i, 2), QStringLiteral("g%1").arg(kSwissClass[static_cast<std::size_t>(i - 1)])) << i;
  }
}

TEST_F(TestWindows, BoxMPairedHotellingAndNormality)
{
  putdata(main, kBoxData, 3, kLdaGroups);
  main->selectrange(3, 4, 26, 7);
  auto* b = menu<TboxmForm>("MenuItemBoxM");
  b->waitForResults();
  ASSERT_TRUE(b->isVisible());
  EXPECT_TRUE(b->HTMLText->plainText().contains("31.536"));
  EXPECT_TRUE(b->HTMLText->plainText().contains("Monte Carlo"));

  std::vector<double> pairs(kPairA);
  pairs.insert(pairs.end(), kPairB.begin(), kPairB.end());
  std::vector<int> groups(10, 1);
  groups.insert(groups.end(), 10, 2);
  putdata(main, pairs, 2, groups);
  main->selectrange(3, 4, 22, 6);
  auto* h = menu<TpairhotelForm>("MenuPairhotel");
  ASSERT_TRUE(h->isVisible());
  EXPECT_TRUE(h->HTMLText->plainText().contains("11.656"));
  EXPECT_TRUE(h->HTMLText->plainText().contains("0.04102"));

  putdata(main, kLdaData, 3, kLdaGroups);
  main->selectrange(3, 4, 26, 7);
  auto* m = menudone<TmultinormForm>("MenuItemMultinorm");
  ASSERT_TRUE(m->isVisible());
  EXPECT_TRUE(m->groupCheck->isEnabled());
  EXPECT_TRUE(m->HTMLText->plainText().contains("2.16"));
  const QString whole = m->HTMLText->report();
  m->groupCheck->setChecked(true);
  m->waitForResults();
  EXPECT_TRUE(m->HTMLText->plainText().contains("2.913"));
  const QString within = m->HTMLText->report();
  // A run takes the numbers of its copy of the record, never those the window holds.
  m->groupCheck->setChecked(false);
  m->waitForResults();
  EXPECT_EQ(m->HTMLText->report(), whole);
  m->groupCheck->setChecked(true);
  m->waitForResults();
  EXPECT_EQ(m->HTMLText->report(), within);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // The pairs of rows are a background task: stopped on a single group, the within-groups report
  // stays with its option.
  const QString report = m->HTMLText->report();
  putdata(main, kLdaData, 3, std::vector<int>(kLdaGroups.size(), 1));
  main->selectrange(3, 4, 26, 7);
  const Stop stop = cancelatfirststep(m, [&] { choose("MenuItemMultinorm"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(m->HTMLText->report(), report);
  EXPECT_TRUE(m->groupCheck->isChecked());
  EXPECT_TRUE(m->groupCheck->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// A selection whose rectangle reaches far below its rows is read in the window's task, from a copy
// of the sheet: the report is the one read at once, and a refusal found there is the one
// message, with the window it opened gone and the sheet as it was.
TEST_F(TestWindows, ATallSelectionReadInTheTaskReportsAsReadAtOnce)
{
  std::vector<double> pairs(kPairA);
  pairs.insert(pairs.end(), kPairB.begin(), kPairB.end());
  std::vector<int> halves(10, 1);
  halves.insert(halves.end(), 10, 2);
  std::vector<int> unequal = halves;
  unequal[0] = 2;
  struct Case {
    std::function<AnalysisForm*()> run;
    const std::vector<double>& data;
    int cols;
    std::vector<int> groups, refusedgroups;
    QString refused;
  };
  const std::vector<Case> cases = {
      {[this] { return menudone<TmanovaForm>("MenuItemMANOVA"); }, kLdaData, 3, kLdaGroups,
       std::vector<int>(kLdaGroups.size(), 1), "Must have at least two groups"},
      {[this] { return menudone<TboxmForm>("MenuItemBoxM"); }, kBoxData, 3, kLdaGroups,
       std::vector<int>(kLdaGroups.size(), 1), "At least two groups required"},
      {[this] { return menudone<TpairhotelForm>("MenuPairhotel"); }, pairs, 2, halves, unequal,
       "The two groups have unequal number of rows"},
  };
  const int tall = 40000;
  // The Monte Carlo p draws other permutations each run.
  const auto drawn = [](const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (!line.contains(QLatin1String("Monte Carlo"))) kept << line;
    return kept.join(QLatin1Char('\n'));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused.toStdString());
    const int rows = static_cast<int>(c.data.size()) / c.cols;
    main->sheet.setsize(1, 1);
    main->sheet.setsize(tall + 5, c.cols + 6);
    putdata(main, c.data, c.cols, c.refusedgroups);
    main->selectrange(3, 4, tall, 4 + c.cols);
    const QString before = main->sheet.cell(4, 4);
    scripted().clear();
    AnalysisForm* f = c.run();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.refused});
    EXPECT_EQ(main->sheet.cell(4, 4), before);
    EXPECT_EQ(main->sheet.rowcount(), tall + 5);

    putdata(main, c.data, c.cols, c.groups);
    scripted().clear();
    main->selectrange(3, 4, 2 + rows, 4 + c.cols);
    f = c.run();
    f->waitForResults();
    ASSERT_TRUE(f->isVisible());
    auto* report = f->findChild<ReportView*>(QStringLiteral("HTMLText"));
    ASSERT_NE(report, nullptr);
    const QString atonce = drawn(report->plainText());
    main->selectrange(3, 4, tall, 4 + c.cols);
    c.run()->waitForResults();
    EXPECT_EQ(drawn(report->plainText()), atonce);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    f->close();
  }
}

} // namespace
