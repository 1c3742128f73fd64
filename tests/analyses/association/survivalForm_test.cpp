// The survival window through the menu: R's aml groups in the table, the report and the plot,
// the censoring marks, Copy by tab, three groups, pairing by sheet row and every refusal.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/association/survivalForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "association/survival.inc"

namespace {

// The tests fill the sheet with time and code columns in pairs, select some of them, run the menu
// command and read back the table, the report and the plot. Expected figures come from the
// reference cases and are formatted like the window's own, five digits for the report and four for
// the table. Repeated runs update the same window, so a form pointer from an earlier run is used
// to look at later results.
QString g5(double x) { return QString::fromStdString(formatgeneral(x, 5, '.')); }
QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4, '.')); }

QStringList texts(const std::vector<double>& v)
{
  QStringList out;
  // Fifteen digits write a decimal time back as it was entered, without the trailing noise that 17
  // digits can show.
  for (double x : v) out << QString::number(x, 'g', 15);
  return out;
}

// Columns 4, 5: aml's maintained group (times, codes); 6, 7: the other group; 8, 9: a third
// group.
class SurvivalWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    // The reference arrays are used by position: test case 0 is aml, and its two groups are
    // entries 2 and 3 of kKmCases.
    const TestCase& aml = kTestCases[0];
    column(4, QStringLiteral("maint"), texts(aml.t1));
    column(5, QStringLiteral("mstat"), texts(aml.c1));
    column(6, QStringLiteral("nonmaint"), texts(aml.t2));
    column(7, QStringLiteral("nstat"), texts(aml.c2));
    column(8, QStringLiteral("third"), {"1", "2", "3"});
    column(9, QStringLiteral("tstat"), {"1", "0", "1"});
  }
  TsurvivalForm* run() { return menu<TsurvivalForm>("MenuItemSurvival"); }
  QString report(TsurvivalForm* f) { return f->survival_HTMLText->report(); }
};

TEST_F(SurvivalWindow, AmlTablePlotReportAndCopy)
{
  // Rows 3 to 14 cover twelve cases, the size of the larger group; the other group's columns end
  // sooner.
  main->selectrange(3, 4, 14, 7);
  TsurvivalForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Survival analysis");

  const CellGrid& grid = form->Grid1->grid();
  const KmCase& km1 = kKmCases[2];
  const KmCase& km2 = kKmCases[3];
  // The height follows the group with more event times: a header, the starting row at time 0, then
  // one row per event time.
  ASSERT_EQ(grid.rows(), static_cast<int>(km2.eventtimes.size()) + 2);
  EXPECT_EQ(grid.cell(0, 0), "t");
  EXPECT_EQ(grid.cell(0, 3), "S");
  EXPECT_EQ(grid.cell(1, 1), "1");
  // Each group takes two columns, t and S, and its events start at row 2, below the header and the
  // row for time 0.
  for (std::size_t j = 0; j < km1.S.size(); ++j) EXPECT_EQ(grid.cell(static_cast<int>(j) + 2, 1), g4(km1.S[j]));
  for (std::size_t j = 0; j < km2.S.size(); ++j) EXPECT_EQ(grid.cell(static_cast<int>(j) + 2, 2), g4(km2.eventtimes[j]));

  const QString r = report(form);
  EXPECT_TRUE(r.startsWith("<b>maint</b><br><b>Average time:</b>"));
  EXPECT_TRUE(r.contains("<b>Log rank test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">" + g5(kTestCases[0].logrank)));
  EXPECT_TRUE(r.contains("<b>Wilcoxon test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">" + g5(kTestCases[0].wilcoxon)));
  EXPECT_TRUE(r.contains("<b>Tarone-Ware test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">" + g5(kTestCases[0].taroneware)));
  EXPECT_FALSE(r.contains("left out"));

  // The plot: one step line per group; ticks at the 4 and 1 censored cases with the marks on.
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 2);
  EXPECT_EQ(countkind(g, otype::Line), 0);
  EXPECT_EQ(g->legendstringlist, QStringList({"maint", "nonmaint"}));
  // Ticking the box redraws the plot at once, with no new run, and the graph pointer taken earlier
  // still sees the result.
  form->censorCheck->setChecked(true);
  EXPECT_EQ(countkind(g, otype::Line), 5);
  EXPECT_FALSE(g->bitmap.isNull());

  // What Copy puts on the clipboard depends on the open tab: 1 gives the table as tab-separated
  // text, 2 the report and 0 the plot as an image.
  form->TabControl1->setCurrentIndex(1);
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("t\tS\tt\tS\r\n0\t1\t0\t1\r\n"));
  form->TabControl1->setCurrentIndex(2);
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("maint"));
  form->TabControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(SurvivalWindow, OneGroupThreeGroupsAndRowPairing)
{
  main->selectrange(3, 4, 14, 5);
  TsurvivalForm* form = run();
  ASSERT_TRUE(form->isVisible());
  // The tests compare two groups, so with one group the report has no test section.
  EXPECT_FALSE(report(form).contains("test"));
  EXPECT_EQ(form->Grid1->grid().cols(), 2);

  main->selectrange(3, 4, 14, 7);
  run();
  const QString two = report(form);
  main->selectrange(3, 4, 14, 9);
  run();
  // A third group adds two table columns and a curve, but the report stays as it was for the first
  // two.
  EXPECT_EQ(report(form), two);
  EXPECT_EQ(form->Grid1->grid().cols(), 6);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Polyline), 3);

  // The codes of the third group moved one row down: rows 4 and 5 pair (times 2 and 3 with codes
  // 1 and 0), rows 3 and 6 hold one value each.
  main->sheet.setcell(3, 9, QString());
  main->sheet.setcell(4, 9, QStringLiteral("1"));
  main->sheet.setcell(5, 9, QStringLiteral("0"));
  main->sheet.setcell(6, 9, QStringLiteral("1"));
  main->selectrange(3, 8, 14, 9);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(report(form).contains("Rows left out (time or code missing): 2"));
  // Only columns 8 and 9 are selected, so the third group is now groups()[0].
  EXPECT_EQ(form->groups()[0].t, std::vector<double>({2, 3}));
  EXPECT_EQ(form->groups()[0].c, std::vector<double>({1, 0}));
}

TEST_F(SurvivalWindow, RefusalsKeepWhatIsOnView)
{
  column(10, QStringLiteral("neg"), {"-1", "2", "3"});
  column(11, QStringLiteral("bad"), {"1", "2", "0"});
  column(12, QStringLiteral("one"), {"4"});
  struct Case {
    std::vector<int> columns;
    const char* message;
  } cases[] = {
      {{4, 5, 6}, "Even number of columns must be selected"},
      {{9, 11}, "Censoring codes must be 0 (censored) or 1 (event)"},
      {{10, 11}, "Times must not be negative"},
      {{9, 12}, "More than one value must be given"},
      {{5, 10}, "Columns of different lengths"},
      {{4, 5, 8, 11}, "Censoring codes must be 0 (censored) or 1 (event)"},
  };
  TsurvivalForm* form = nullptr;
  for (const Case& k : cases) {
    scripted().clear();
    main->selectcolumns(k.columns);
    form = run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{QString::fromLatin1(k.message)}) << k.message;
    EXPECT_FALSE(form->isVisible());
  }

  scripted().clear();
  main->selectrange(3, 4, 14, 7);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString shown = report(form);
  const QString table = form->Grid1->text();
  main->selectrange(3, 4, 14, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Even number of columns must be selected"});
  EXPECT_EQ(report(form), shown);
  EXPECT_EQ(form->Grid1->text(), table);
  // The redraw works from the groups the window has kept. Two curves and five ticks mean that the
  // refused selection did not replace them.
  form->censorCheck->setChecked(true);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Polyline), 2);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Line), 5);
}

} // namespace
