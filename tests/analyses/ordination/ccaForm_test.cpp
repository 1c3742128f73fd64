// The canonical correspondence window through the menu on the dune data with four environmental
// columns: the input dialog, the plot and its options, the tables, passive rows, the permutation
// test in the background with its busy state, a large table redrawn in the background, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/ordination/ccaForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "ordination/cca.inc"
#include "ordination/pco.inc"

namespace {

class CcaWindow : public MainWindowTest {
protected:
  // Rows 3..22: site names in column 3, management as group column 4, the four environmental
  // variables in 5..8 and 30 species in 9..38.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 45));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    const QStringList env = {"A1", "Moisture", "Manure", "Use"};
    for (int a = 0; a < 4; ++a) s.setcell(2, 5 + a, env[a]);
    for (int j = 0; j < 30; ++j) s.setcell(2, 9 + j, QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 4, QString::fromLatin1(kDuneManagement[static_cast<std::size_t>(i)]));
      for (int a = 0; a < 4; ++a) s.setcell(3 + i, 5 + a, QString::number(kCcaDuneEnv[static_cast<std::size_t>(i * 4 + a)], 'g', 17));
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 9 + j, QString::number(kDune[static_cast<std::size_t>(i * 30 + j)]));
    }
  }
  TccaForm* run(const QString& answer)
  {
    scripted().inputAnswers.push_back(answer);
    return menudone<TccaForm>("MenuItemCCA");
  }
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
  static std::vector<double> linetips(GraphView* view)
  {
    std::vector<double> tips;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == otype::Line) tips.push_back(o->x2);
    return tips;
  }
};

TEST_F(CcaWindow, TriplotTablesAndScalings)
{
  main->selectrange(3, 4, 22, 38);
  TccaForm* f = run(QStringLiteral("4"));
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().questions, QStringList{"No. of environ. vars:"});
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Canonical Correspondence");
  EXPECT_EQ(f->TabControl1->tabText(f->TabControl1->currentIndex()), "Scatter plot");
  EXPECT_EQ(f->pc1Combo->count(), 4);
  EXPECT_EQ(f->pc2Combo->currentText(), "Axis 2");

  const CellGrid& eig = f->Grid2->grid();
  ASSERT_EQ(eig.rows(), 5);
  EXPECT_EQ(eig.cell(1, 1), "0.4411");
  const CellGrid& scores = f->Grid1->grid();
  ASSERT_EQ(scores.rows(), 30 + 20 + 4 + 1);
  EXPECT_EQ(scores.cell(1, 0), "Achimill");
  EXPECT_EQ(scores.cell(31, 0), "1");
  EXPECT_EQ(scores.cell(51, 0), "A1");
  EXPECT_NEAR(std::fabs(scores.cell(1, 1).toDouble()), std::fabs(kCcaDuneSpecies1[0]), 1e-5);
  EXPECT_NEAR(std::fabs(scores.cell(31, 1).toDouble()), std::fabs(kCcaDuneSites1[0]), 1e-5);

  GraphView* p = f->PaintBox1;
  EXPECT_EQ(markers(p), 20);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 50);
  EXPECT_EQ(p->graph()->xlabeltext, "Axis 1");

  // Scaling 2 moves species and sites and leaves the correlations and eigenvalues.
  const QString eigtext = f->Grid2->text(), cor = scores.cell(51, 1);
  f->scalingCheck->setChecked(true);
  EXPECT_NEAR(std::fabs(scores.cell(1, 1).toDouble()), std::fabs(kCcaDuneSpecies2[0]), 1e-5);
  EXPECT_NEAR(std::fabs(scores.cell(31, 1).toDouble()), std::fabs(kCcaDuneSites2[0]), 1e-5);
  EXPECT_EQ(scores.cell(51, 1), cor);
  EXPECT_EQ(f->Grid2->text(), eigtext);

  // Triplot arrows scale with the amplifier.
  f->triplotCheck->setChecked(true);
  const std::vector<double> one = linetips(p);
  ASSERT_EQ(one.size(), 4u);
  f->triplotSpin->setValue(2.0);
  const std::vector<double> two = linetips(p);
  ASSERT_EQ(two.size(), 4u);
  for (std::size_t e = 0; e < 4; ++e) EXPECT_NEAR(two[e], 2 * one[e], 1e-12);

  // Without site dots and labels no hulls are drawn; with them, one per management group.
  f->convexCheck->setChecked(true);
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 4);
  f->rowCheck->setChecked(false);
  f->rowlabelsCheck->setChecked(false);
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 0);
  EXPECT_EQ(markers(p), 0);

  f->TabControl1->setCurrentIndex(2);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid2->text());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CcaWindow, PermutationTestInTheBackground)
{
  main->selectrange(3, 4, 22, 38);
  TccaForm* f = run(QStringLiteral("4"));
  ASSERT_TRUE(f->computed());
  EXPECT_EQ(f->traceLabel->text(), "-");
  for (const char* bad : {"1", "100000"}) {
    f->permEdit->setText(QString::fromLatin1(bad));
    f->permButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Illegal permutation N value"});
    scripted().clear();
  }
  f->permEdit->setText(QStringLiteral("abc"));
  f->permButton->click();
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  scripted().clear();
  EXPECT_FALSE(f->processing());
  EXPECT_EQ(f->Grid3->grid().rows(), 0);

  seedPlatformRandom(1);
  f->permEdit->setText(QStringLiteral("2000"));
  f->permButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->permButton->isEnabled());
  EXPECT_FALSE(f->close());
  // The options are locked meanwhile: the results come with the settings they were computed with.
  EXPECT_FALSE(f->triplotCheck->isEnabled());
  EXPECT_FALSE(f->permEdit->isEnabled());
  f->waitForResults();
  EXPECT_TRUE(f->triplotCheck->isEnabled());
  f->triplotCheck->setChecked(true);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Line), 4);
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->findChild<QProgressBar*>("ProgressBar1")->isVisible());
  const CellGrid& g = f->Grid3->grid();
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cell(0, 2), "p");
  // Strong relations: the first axis and the trace are never reached by a permutation.
  EXPECT_EQ(g.cell(1, 2), "0.0004998");
  EXPECT_EQ(f->tracepLabel->text(), "0.0004998");
  EXPECT_EQ(f->traceLabel->text(), "0.8619");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // A new analysis keeps the test's tab as it was.
  const QString before = f->Grid3->text();
  run(QStringLiteral("4"));
  EXPECT_EQ(f->Grid3->text(), before);
}

TEST_F(CcaWindow, LargeTableRedrawsInTheBackground)
{
  // Sites beyond what is drawn at once: an option redraws in a task, the plot shown meanwhile.
  constexpr int rows = 6000;
  DataSheet& s = main->sheet;
  s.setsize(rows + 2, 45);
  for (int i = 1; i <= rows; ++i) {
    s.setcell(2 + i, 5, QString::number(i % 17 + 0.001 * i));
    s.setcell(2 + i, 6, QString::number((i * 7) % 13));
    for (int j = 0; j < 3; ++j) s.setcell(2 + i, 7 + j, QString::number((i * (j + 3)) % 11 + 1 + (j == 0 ? i % 17 : 0)));
  }
  main->selectrange(3, 5, rows + 2, 9);
  TccaForm* f = run(QStringLiteral("2"));
  ASSERT_TRUE(f->computed()) << scripted().messageTexts().join(";").toStdString();
  // The site markers are one run of marks.
  const auto sites = [f] { return markers(f->PaintBox1) > 0; };
  EXPECT_TRUE(sites());
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    f->rowCheck->setChecked(on);
    EXPECT_TRUE(f->processing());
    EXPECT_EQ(sites(), !on);
    f->waitForResults();
    EXPECT_FALSE(f->processing());
    EXPECT_EQ(sites(), on);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CcaWindow, MysteryRowsAndRefusals)
{
  // Two passive rows below the sites: copies of the species of sites 3 and 19.
  for (int k : {0, 1}) {
    main->sheet.setcell(23 + k, 3, QStringLiteral("p%1").arg(k + 1));
    main->sheet.setcell(23 + k, 4, QStringLiteral("BF"));
    for (int c = 9; c <= 38; ++c) main->sheet.setcell(23 + k, c, main->sheet.cell(k == 0 ? 5 : 21, c));
  }
  main->selectrange(3, 4, 24, 38);
  TccaForm* f = run(QStringLiteral("4"));
  ASSERT_TRUE(f->isVisible()) << scripted().messageTexts().join(";").toStdString();
  EXPECT_EQ(f->result().N, 20);
  EXPECT_EQ(f->result().Nmyst, 2);
  const CellGrid& scores = f->Grid1->grid();
  EXPECT_EQ(scores.cell(30 + 21, 0), "p1");
  EXPECT_EQ(scores.cell(30 + 23, 0), "A1");
  // The copy of site 3 lies on it.
  EXPECT_EQ(scores.cell(30 + 21, 1), scores.cell(30 + 3, 1));
  EXPECT_EQ(markers(f->PaintBox1), 22);
  scripted().clear();

  // Refusals before the computation leave the window as it was.
  const QString shown = f->Grid1->text();
  struct Case {
    QString answer;
    QStringList messages;
  };
  const std::vector<Case> cases = {
      {QString(), {}},            // cancelled
      {QStringLiteral(""), {}},   // empty
      {QStringLiteral("x"), {"'x' is not a valid integer value"}},
      {QStringLiteral("1"), {"At least 2 rows, 2 envir. and 2 count data columns required"}},
      {QStringLiteral("40"), {"At least 2 rows, 2 envir. and 2 count data columns required"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    run(c.answer);
    EXPECT_EQ(scripted().messageTexts(), c.messages);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Grid1->text(), shown);
    scripted().clear();
  }
  // A passive row above an active one is refused.
  main->sheet.setcell(24, 5, QStringLiteral("3"));
  run(QStringLiteral("4"));
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"Mystery rows (all ? for environmental variables) must be at the bottom of the matrix"});
  scripted().clear();
  // A refusal of the computation leaves the window as it was, with its results.
  for (int i = 3; i <= 22; ++i) main->sheet.setcell(i, 6, QStringLiteral("2"));
  main->selectrange(3, 4, 22, 38);
  run(QStringLiteral("4"));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero standard deviation in envir. variable 2"});
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->computed());
  EXPECT_EQ(f->Grid1->text(), shown);
}

} // namespace
