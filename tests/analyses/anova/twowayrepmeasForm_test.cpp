// The two-way repeated measures window through the menu (anova/repmeas.R): the table, the graph
// of means in both factor orders and flipped, and refusals that keep the results and the graph's
// names on view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/anova/twowayrepmeasForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"

#include "anova/repmeas.inc"

namespace {

QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// Group columns 4 "dose" (lo, hi), 5 "time" (t1..t3), 6 "subject"; data column 7 "score";
// rows 3..32.
class TwowayRepWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int c = 4; c <= 6; ++c) main->sheet.setcell(1, c, QStringLiteral("Group"));
    QStringList a, b, s, y;
    for (std::size_t i = 0; i < kTW.size(); ++i) {
      a << (kTWA[i] == 1 ? QStringLiteral("lo") : QStringLiteral("hi"));
      b << QStringLiteral("t%1").arg(kTWB[i]);
      s << QStringLiteral("s%1").arg(kTWS[i]);
      y << QString::number(kTW[i], 'g', 15);
    }
    column(4, "dose", a);
    column(5, "time", b);
    column(6, "subject", s);
    column(7, "score", y);
  }
  TtwowayrepmeasForm* run() { return menu<TtwowayrepmeasForm>("MenuItemTwowayrepmeas"); }
};

TEST_F(TwowayRepWindow, TableGraphAndRefusals)
{
  main->selectrange(3, 4, 32, 7);
  TtwowayrepmeasForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Two-way repeated measures ANOVA");
  const QString report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>Factor B:</b><ind x=\"100\">" + QString::fromStdString(formatgeneral(kTWSS[1], 6))));
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kTWF[2]) + "<ind x=\"450\">" + g4(kTWP[2]) + "<br>"));

  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(g->legendstringlist, (QStringList{"t1", "t2", "t3"}));
  EXPECT_EQ(g->xlabelstringlist.mid(0, 2), (QStringList{"lo", "hi"}));
  EXPECT_EQ(g->ylabeltext, "score");
  EXPECT_EQ(g->xscaleend, 3);

  // Refusals: the table stays, and the graph options redraw with the names on view.
  column(8, "x", {"1", "2", "3", "4"});
  main->sheet.setcell(5, 5, QStringLiteral("?"));
  const struct {
    int top, left, bottom, right;
    const char* message;
  } refused[] = {
      {3, 5, 32, 7, "Must have at least 4 rows and exactly 4 columns (three group columns, one data)"},
      {3, 4, 32, 8, "Must have at least 4 rows and exactly 4 columns (three group columns, one data)"},
      // Four columns, of which only two typed Group.
      {3, 5, 32, 8, "Three of the four columns must have the type Group (the two factors and the subject) and the fourth holds the data"},
      // The row of no group is left out, and its subject lacks an entry.
      {3, 4, 32, 7, "Each subject must have exactly one entry for each combination of levels"},
      {6, 4, 32, 7, "Each subject must have exactly one entry for each combination of levels"},
  };
  for (const auto& r : refused) {
    scripted().clear();
    main->selectrange(r.top, r.left, r.bottom, r.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{r.message}) << r.message;
    EXPECT_EQ(form->anova_HTMLText->report(), report);
  }
  main->sheet.setcell(5, 5, QStringLiteral("t1"));
  main->sheet.setcell(10, 7, QString());
  scripted().clear();
  main->selectrange(3, 4, 32, 7);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values not supported"});

  form->BRadio->setChecked(true);
  form->flipCheck->setChecked(true);
  EXPECT_EQ(g->legendstringlist, (QStringList{"lo", "hi"}));
  EXPECT_EQ(g->xlabelstringlist.mid(0, 3), (QStringList{"t1", "t2", "t3"}));
  EXPECT_TRUE(g->flipaxes);
  EXPECT_EQ(g->yscaleend, 4);
  EXPECT_EQ(g->xlabeltext, "score");
}

} // namespace
