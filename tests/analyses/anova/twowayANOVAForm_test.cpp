// The two-way ANOVA window through the menu on R's warpbreaks: every model, every post-hoc view,
// the graph of means in both orders and flipped; refusals that keep the results on view.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/anova/twowayANOVAForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "anova/twoway.inc"

namespace {

QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// Columns 4 "wool" and 5 "tension" are group columns, column 6 "breaks" the data, rows 3..56.
class TwowayWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    main->sheet.setcell(1, 5, QStringLiteral("Group"));
    QStringList wool, tension, breaks;
    const char* tensions[] = {"L", "M", "H"};
    for (std::size_t i = 0; i < kWarpBreaks.size(); ++i) {
      wool << (kWarpWool[i] == 1 ? QStringLiteral("A") : QStringLiteral("B"));
      tension << QString::fromLatin1(tensions[static_cast<int>(kWarpTension[i]) - 1]);
      breaks << QString::number(kWarpBreaks[i], 'g', 15);
    }
    column(4, QStringLiteral("wool"), wool);
    column(5, QStringLiteral("tension"), tension);
    column(6, QStringLiteral("breaks"), breaks);
  }
  TtwowayANOVAForm* run() { return menu<TtwowayANOVAForm>("MenuItemTwowayANOVA"); }
};

TEST_F(TwowayWindow, WarpbreaksEveryModelAndView)
{
  main->selectrange(3, 4, 56, 6);
  TtwowayANOVAForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Two-way ANOVA");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  QString report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>wool:</b><ind x=\"100\">450.667<ind x=\"200\">1<ind x=\"250\">450.667<ind x=\"350\">" +
                              g4(kWarpFixedF[0]) + "<ind x=\"450\">" + g4(kWarpFixedP[0]) + "<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Interaction:</b><ind x=\"100\">1002.78<ind x=\"200\">2"));
  EXPECT_TRUE(report.contains("<b>Within:</b><ind x=\"100\">5745.11<ind x=\"200\">48<ind x=\"250\">119.69<br>"));
  EXPECT_TRUE(report.contains("<b>Total:</b><ind x=\"100\">9232.81<ind x=\"200\">53<br>"));

  // Post-hoc views.
  const int rows[] = {3, 3, 4, 4, 10};
  for (int v = 0; v < 5; ++v) {
    form->posthocCombo->setCurrentIndex(v);
    EXPECT_EQ(form->Grid2->grid().rows(), rows[v]) << v;
  }
  EXPECT_EQ(form->Grid2->grid().cell(9, 3), g4(kWarpCellP[8]));
  form->TabControl1->setCurrentIndex(2);
  form->copyButton->click();
  EXPECT_TRUE(form->copytext().contains("A-L"));

  // Graph of means: one line per tension over the two wools, then flipped the other way round.
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(g->legendstringlist, (QStringList{"L", "M", "H"}));
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"A", "B"}));
  EXPECT_EQ(g->ylabeltext, "breaks");
  EXPECT_EQ(g->xscaleend, 3);
  int markers = 0;
  for (const auto& o : g->grobjects) markers += o->tag == 2;
  EXPECT_EQ(markers, 6);
  form->BRadio->setChecked(true);
  form->flipCheck->setChecked(true);
  EXPECT_EQ(g->legendstringlist, (QStringList{"A", "B"}));
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"L", "M", "H"}));
  EXPECT_TRUE(g->flipaxes);
  EXPECT_EQ(g->yscalestart, 0);
  EXPECT_EQ(g->yscaleend, 4);
  EXPECT_EQ(g->xlabeltext, "breaks");

  // Random model: ratios over the interaction and the components.
  form->anovaCombo->setCurrentIndex(1);
  report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kWarpRandomF[0]) + "<ind x=\"450\">" + g4(kWarpRandomP[0]) + "<br>"));
  EXPECT_TRUE(report.contains("<b>Var(wool):</b><ind x=\"150\">-1.8786<br>"));
  EXPECT_TRUE(form->Grid2->isVisibleTo(form));

  // Nested: tension within wool. The report says what each factor is tested against.
  form->anovaCombo->setCurrentIndex(2);
  report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>tension(wool):</b><ind x=\"100\">3037.04<ind x=\"200\">4<"));
  EXPECT_FALSE(report.contains("Interaction"));
  EXPECT_TRUE(report.endsWith("<br>wool is tested against tension(wool) (<i>F</i> on 1 and 4 df)<br>"
                              "tension(wool) is tested against Within (<i>F</i> on 4 and 48 df)<br>"))
      << report.toStdString();
  // The post-hoc page says why it has no grid, and Copy takes that sentence, not the hidden table.
  EXPECT_FALSE(form->Grid2->isVisibleTo(form));
  EXPECT_FALSE(form->posthocCombo->isVisibleTo(form));
  EXPECT_TRUE(form->posthocNote->isVisibleTo(form));
  EXPECT_TRUE(form->posthocNote->report().startsWith("No post-hoc tests in the nested model: the levels of tension are "
                                                     "different levels under each level of wool"));
  form->TabControl1->setCurrentIndex(2);
  form->copyButton->click();
  EXPECT_EQ(form->copytext(), form->posthocNote->plainText());
  // The graph puts each wool's tensions side by side, one line per wool joining its own only;
  // the factor order has no meaning here.
  EXPECT_FALSE(form->GroupBox1->isEnabled());
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"L", "M", "H", "L", "M", "H"}));
  EXPECT_EQ(g->legendstringlist, (QStringList{"A", "B"}));
  EXPECT_EQ(g->yscaleend, 7);  // flipped: the cells on the y axis
  int joins = 0;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Line) {
      ++joins;
      EXPECT_EQ(std::ceil(o->y1 / 3), std::ceil(o->y2 / 3)) << o->y1 << " to " << o->y2;
    }
  EXPECT_EQ(joins, 4);
  int cells = 0;
  for (const auto& o : g->grobjects) cells += o->tag == 2;
  EXPECT_EQ(cells, 6);

  form->anovaCombo->setCurrentIndex(0);
  EXPECT_TRUE(form->Grid2->isVisibleTo(form));
  EXPECT_TRUE(form->posthocCombo->isVisibleTo(form));
  EXPECT_FALSE(form->posthocNote->isVisibleTo(form));
  EXPECT_TRUE(form->GroupBox1->isEnabled());
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"L", "M", "H"}));
  form->copyButton->click();
  EXPECT_TRUE(form->copytext().contains("A-L"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(TwowayWindow, RefusalsKeepTheResultsOnView)
{
  // Wrong shape: too few or too many columns, or three of which not two are typed Group (the
  // factors as numeric codes beside the data).
  QStringList woolcode, tensioncode;
  for (std::size_t i = 0; i < kWarpBreaks.size(); ++i) {
    woolcode << QString::number(kWarpWool[i]);
    tensioncode << QString::number(kWarpTension[i]);
  }
  column(7, QStringLiteral("woolcode"), woolcode);
  column(8, QStringLiteral("tensioncode"), tensioncode);
  const QString count = QStringLiteral("Must have at least 4 rows and exactly 3 columns (two group columns, one data)");
  const QString untyped = QStringLiteral("Two of the three columns must have the type Group (the two factors) and the third holds the data");
  const struct {
    int left, right;
    QString message;
  } shapes[] = {{5, 6, count}, {4, 7, count}, {6, 8, untyped}, {5, 7, untyped}};
  for (const auto& s : shapes) {
    scripted().clear();
    main->selectrange(3, s.left, 56, s.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{s.message}) << s.left << ".." << s.right;
  }
  scripted().clear();

  main->selectrange(3, 4, 56, 6);
  TtwowayANOVAForm* form = run();
  ASSERT_TRUE(form->isVisible());
  const QString before = form->anova_HTMLText->report();

  // A row of a "?" group belongs to no group and is left out, with its value or without.
  main->sheet.setcell(3, 5, QStringLiteral("?"));
  scripted().clear();
  main->selectrange(3, 4, 56, 6);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_NE(form->anova_HTMLText->report(), before);
  main->sheet.setcell(3, 6, QString());
  scripted().clear();
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->result().M, 53);

  // An empty cell: wool B has no tension H once its nine rows are gone. No dialog: the report
  // says so in place of the table, the grid and graph are empty, and the options go on with the
  // selection now held.
  for (int r = 48; r <= 56; ++r) main->sheet.setcell(r, 6, QString());
  scripted().clear();
  main->selectrange(3, 4, 56, 6);
  run();
  const QString empty = QStringLiteral("One or more groups is empty, perhaps try nested ANOVA");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->anova_HTMLText->report(), empty);
  EXPECT_EQ(form->Grid2->grid().rows(), 0);
  EXPECT_EQ(form->posthocNote->report(), "No post-hoc tests: one or more combinations of a level of wool and a level of "
                                         "tension hold no values, so the two-way analysis was not made.");
  EXPECT_FALSE(form->posthocNote->isHidden());
  EXPECT_TRUE(form->Grid2->isHidden());
  EXPECT_TRUE(form->PaintBox1->graph()->grobjects.empty());
  form->anovaCombo->setCurrentIndex(1);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->anova_HTMLText->report(), empty);
  // Unequal numbers of B levels under A: the nested model refuses with its own message.
  form->anovaCombo->setCurrentIndex(2);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Every level of factor A must hold the same number of levels of factor B"});
}

// The nested example: dose labels 1..3 under one supplement and 4..6 under the other leave the
// crossed layout empty cells, so the window opens on that message and the combo reaches the
// nested table (R: aov(len ~ supp / dose)).
TEST_F(TwowayWindow, NestedExampleReachedThroughTheCombo)
{
  main->sheet.setcell(1, 8, QStringLiteral("Group"));
  main->sheet.setcell(1, 9, QStringLiteral("Group"));
  QStringList supp, dose, len;
  for (std::size_t i = 0; i < kToothLen.size(); ++i) {
    supp << (kToothSupp[i] == 1 ? QStringLiteral("VC") : QStringLiteral("OJ"));
    dose << QString::number(kToothDose[i]);
    len << QString::number(kToothLen[i], 'g', 15);
  }
  column(8, QStringLiteral("supp"), supp);
  column(9, QStringLiteral("dose"), dose);
  column(10, QStringLiteral("len"), len);
  main->selectrange(3, 8, 62, 10);
  TtwowayANOVAForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->anova_HTMLText->report(), "One or more groups is empty, perhaps try nested ANOVA");

  form->anovaCombo->setCurrentIndex(2);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const twoway::Result& r = form->result();
  EXPECT_EQ(r.c, 3);
  EXPECT_NEAR(r.ssA, kToothNestedSS[0], 1e-9 * kToothNestedSS[0]);
  EXPECT_NEAR(r.ssB, kToothNestedSS[1], 1e-9 * kToothNestedSS[1]);
  EXPECT_NEAR(r.ssW, kToothNestedSS[2], 1e-9 * kToothNestedSS[2]);
  EXPECT_EQ(r.dfB, 4);
  const QString report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>dose(supp):</b><ind x=\"100\">2534.75<ind x=\"200\">4<ind x=\"250\">633.688<ind x=\"350\">" +
                              g4(kToothNestedF[1]) + "<ind x=\"450\">" + g4(kToothNestedP[1]) + "<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kToothNestedF[0]) + "<ind x=\"450\">" + g4(kToothNestedP[0]) + "<br>"));
  EXPECT_FALSE(form->PaintBox1->graph()->grobjects.empty());
  EXPECT_FALSE(form->Grid2->isVisibleTo(form));
  // Each cell is named by its own dose label, under its supplement.
  QStringList doses;
  for (const char* first : {"VC", "OJ"})
    for (std::size_t i = 0; i < kToothLen.size(); ++i)
      if (supp[static_cast<qsizetype>(i)] == QLatin1String(first) && !doses.contains(dose[static_cast<qsizetype>(i)]))
        doses << dose[static_cast<qsizetype>(i)];
  EXPECT_EQ(doses.size(), 6);
  EXPECT_EQ(form->PaintBox1->graph()->xlabelstringlist, doses);
}

TEST_F(TwowayWindow, FirstRefusalLeavesTheWindowHidden)
{
  // Two rows per cell of a 2 x 2 design, all equal within cells.
  main->sheet.setcell(1, 8, QStringLiteral("Group"));
  main->sheet.setcell(1, 9, QStringLiteral("Group"));
  column(8, "a", {"x", "x", "x", "x", "y", "y", "y", "y"});
  column(9, "b", {"p", "p", "q", "q", "p", "p", "q", "q"});
  column(10, "v", {"1", "1", "2", "2", "3", "3", "5", "5"});
  main->selectrange(3, 8, 10, 10);
  TtwowayANOVAForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance - ANOVA failed"});
  EXPECT_FALSE(form->isVisible());
}

} // namespace
