// The two-way ANOVA window through the menu on R's warpbreaks: every model, every post-hoc view,
// the graph of means in both orders and flipped; refusals that keep the results on view.
#include <gtest/gtest.h>

#include <QComboBox>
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
  if (qEnvironmentVariableIsSet("QARN_PNG")) g->bitmap.save(qEnvironmentVariable("QARN_PNG"));

  // Random model: ratios over the interaction and the components.
  form->anovaCombo->setCurrentIndex(1);
  report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kWarpRandomF[0]) + "<ind x=\"450\">" + g4(kWarpRandomP[0]) + "<br>"));
  EXPECT_TRUE(report.contains("<b>Var(wool):</b><ind x=\"150\">-1.8786<br>"));
  EXPECT_TRUE(form->Grid2->isVisibleTo(form));

  // Nested: tension within wool, no post-hoc grid.
  form->anovaCombo->setCurrentIndex(2);
  report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>tension(wool):</b><ind x=\"100\">3037.04<ind x=\"200\">4<"));
  EXPECT_FALSE(report.contains("Interaction"));
  EXPECT_FALSE(form->Grid2->isVisibleTo(form));
  form->anovaCombo->setCurrentIndex(0);
  EXPECT_TRUE(form->Grid2->isVisibleTo(form));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(TwowayWindow, RefusalsKeepTheResultsOnView)
{
  // Wrong shape.
  main->selectrange(3, 5, 56, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Must have at least 4 rows and exactly 3 columns (two group columns, one data)"});

  main->selectrange(3, 4, 56, 6);
  TtwowayANOVAForm* form = run();
  ASSERT_TRUE(form->isVisible());
  const QString before = form->anova_HTMLText->report();

  // A "?" group with a value is refused; with its value missing the row is left out.
  main->sheet.setcell(3, 5, QStringLiteral("?"));
  scripted().clear();
  main->selectrange(3, 4, 56, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Group column can not contain unknown values"});
  EXPECT_EQ(form->anova_HTMLText->report(), before);
  main->sheet.setcell(3, 6, QString());
  scripted().clear();
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->result().M, 53);

  // An empty cell: wool B has no tension H once its nine rows are gone. Refused before
  // anything is shown; the options go on with the held selection.
  for (int r = 48; r <= 56; ++r) main->sheet.setcell(r, 6, QString());
  scripted().clear();
  main->selectrange(3, 4, 56, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"One or more groups is empty, perhaps try nested ANOVA"});
  EXPECT_EQ(form->result().M, 53);
  EXPECT_NE(form->anova_HTMLText->report(), QStringLiteral("FAIL"));
  scripted().clear();
  form->anovaCombo->setCurrentIndex(1);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->result().M, 53);
  EXPECT_EQ(form->result().model, twoway::Model::Random);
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
