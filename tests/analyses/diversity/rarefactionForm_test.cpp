// The rarefaction, Mao's tau, taxonomic distinctness and SHE windows through the menu on dune
// sites: grids, graphs, the options, and the refusals that keep the window hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/diversity/distinctForm.h"
#include "analyses/diversity/rarefactForm.h"
#include "analyses/diversity/samprarefactForm.h"
#include "analyses/diversity/sheForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "diversity/rarefaction.inc"

namespace {

class RarefactionWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    main->sheet.setsize(std::max(main->sheet.rowcount(), 40), std::max(main->sheet.colcount(), 40));
  }
  // Dune sites first..first + count - 1 as sheet columns 4.., one row per species (rows 3..32).
  void sites(int first, int count, int at = 4)
  {
    for (int s = 0; s < count; ++s) {
      QStringList cells;
      for (double v : kDune[static_cast<std::size_t>(first - 1 + s)]) cells << QString::number(v);
      column(at + s, QStringLiteral("site%1").arg(first + s), cells);
    }
  }
  static QString cell(ResultGrid* g, int r, int c) { return g->grid().cell(r, c); }
};

TEST_F(RarefactionWindows, IndividualRarefactionGridPlotAndOptions)
{
  sites(1, 3);
  main->selectrange(3, 4, 32, 6);
  TrarefactForm* f = menudone<TrarefactForm>("MenuItemRarefact");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const rarefact::Curves& c = f->curves();
  ASSERT_EQ(c.step, 1);
  // Value and error columns per sample; rows below a sample's total stay empty.
  ASSERT_EQ(f->Grid1->grid().cols(), 7);
  EXPECT_EQ(cell(f->Grid1, 0, 0), "Samp size");
  EXPECT_EQ(cell(f->Grid1, 0, 1), "site1");
  EXPECT_EQ(cell(f->Grid1, 0, 2), "Std.err 1s");
  EXPECT_EQ(cell(f->Grid1, 2, 0), "2");
  EXPECT_EQ(cell(f->Grid1, 2, 1), QString::fromStdString(formatgeneral(c.rfv[2][1], 6)));
  const int n1 = static_cast<int>(c.veclens[1]);
  ASSERT_LT(n1, c.K);
  EXPECT_TRUE(cell(f->Grid1, n1 + 1, 1).isEmpty());
  // Three curves, each with its band, and the samples' names.
  grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 9);
  EXPECT_EQ(countkind(g, otype::Txt), 3);
  EXPECT_EQ(g->xlabeltext, "Specimens");
  EXPECT_EQ(g->ylabeltext, "Taxa S (95% confidence)");
  f->sampleCombo->setCurrentIndex(2);
  EXPECT_EQ(countkind(g, otype::Polyline), 3);
  EXPECT_EQ(g->title, "site2");
  // Other indices have no errors: the error choices go to "None" and are disabled.
  f->indexCombo->setCurrentIndex(3);
  EXPECT_EQ(f->confCombo->currentIndex(), 0);
  EXPECT_FALSE(f->confCombo->isEnabled());
  EXPECT_EQ(f->Grid1->grid().cols(), 4);
  EXPECT_EQ(g->ylabeltext, "Shannon H");
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  f->indexCombo->setCurrentIndex(0);
  EXPECT_TRUE(f->confCombo->isEnabled());
  f->confCombo->setCurrentIndex(2);
  f->gridCombo->setCurrentIndex(1);
  EXPECT_EQ(cell(f->Grid1, 0, 2), "Std.err 2s");
  EXPECT_EQ(cell(f->Grid1, 5, 2), QString::fromStdString(formatgeneral(2 * c.sdvopen[5][1], 6)));
  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid1->text());
  EXPECT_TRUE(f->close());
}

TEST_F(RarefactionWindows, IndividualRarefactionRefusals)
{
  sites(1, 1);
  column(5, QStringLiteral("frac"), {"1", "2.5", "3"});
  main->selectrange(3, 4, 4, 4);
  TrarefactForm* f = menu<TrarefactForm>("MenuItemRarefact");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More than two rows must be given"});
  EXPECT_FALSE(f->isVisible());
  scripted().clear();
  main->selectrange(3, 5, 5, 5);
  menu<TrarefactForm>("MenuItemRarefact");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Counts must be non-negative integers"});
  EXPECT_FALSE(f->isVisible());
  // Totals beyond what the sums and the table of ln k! can hold (one cell of 1e9 asked for 8 GB).
  scripted().clear();
  column(6, QStringLiteral("reads"), {"9000000", "1000001", "4"});
  main->selectrange(3, 6, 5, 6);
  menu<TrarefactForm>("MenuItemRarefact");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"A sample holds more than 10,000,000 individuals: too many for rarefaction"});
  EXPECT_FALSE(f->isVisible());
}

TEST_F(RarefactionWindows, SampleRarefactionCurveAndTable)
{
  sites(1, 20);
  main->selectrange(3, 4, 32, 23);
  TsamprarefactForm* f = menu<TsamprarefactForm>("MenuItemSamprarefact");
  ASSERT_TRUE(f->isVisible());
  ASSERT_EQ(f->Grid1->grid().rows(), 21);
  EXPECT_EQ(cell(f->Grid1, 0, 2), "Std.err 1s");
  EXPECT_EQ(cell(f->Grid1, 20, 1), QString::fromStdString(formatgeneral(kTauDune[19], 5)));
  grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 3);
  f->confCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  EXPECT_EQ(g->ylabeltext, "Taxa");
  f->gridCombo->setCurrentIndex(2);
  EXPECT_EQ(f->Grid1->grid().cols(), 2);
  // One sample is refused.
  main->selectrange(3, 4, 32, 4);
  menu<TsamprarefactForm>("MenuItemSamprarefact");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need at least two rows (taxa) and two columns (samples)"});
}

TEST_F(RarefactionWindows, DistinctnessFromGroupColumns)
{
  // Species 1..4 in two genera of one family: columns 4 (genus) and 5 (family), counts in 6..7.
  DataSheet& s = main->sheet;
  s.setcell(1, 4, QStringLiteral("Group"));
  s.setcell(1, 5, QStringLiteral("Group"));
  column(4, QStringLiteral("Genus"), {"a", "a", "b", "b"});
  column(5, QStringLiteral("Family"), {"f", "f", "f", "f"});
  column(6, QStringLiteral("s1"), {"3", "1", "2", "0"});
  column(7, QStringLiteral("s2"), {"0", "0", "5", "0"});
  setrandomseed(-2);
  main->selectrange(3, 4, 6, 7);
  TdistinctForm* f = menudone<TdistinctForm>("MenuItemDistinct");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Taxonomic distinctness with pooled 95% conf.");
  // s1: A = 1*3 + 2*6 + 2*2 = 19, B = 11, C = 4.
  EXPECT_EQ(cell(f->distinctGrid, 1, 1), QString::fromStdString(formatgeneral(19.0 / 15, 4)));
  EXPECT_EQ(cell(f->distinctGrid, 4, 1), QString::fromStdString(formatgeneral(19.0 / 11, 4)));
  EXPECT_FALSE(cell(f->distinctGrid, 2, 1).isEmpty());
  // s2 holds one taxon: its header only.
  EXPECT_EQ(cell(f->distinctGrid, 0, 2), "s2");
  EXPECT_TRUE(cell(f->distinctGrid, 1, 2).isEmpty());
  // Without a Group column.
  scripted().clear();
  main->selectrange(3, 6, 6, 7);
  menu<TdistinctForm>("MenuItemDistinct");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least one Group column must be included"});
}

TEST_F(RarefactionWindows, SHEPoolsPlotAndRefusals)
{
  sites(1, 4);
  main->selectrange(3, 4, 32, 7);
  TsheForm* f = menu<TsheForm>("MenuItemSHE");
  ASSERT_TRUE(f->isVisible());
  ASSERT_EQ(f->Grid1->grid().rows(), 5);
  EXPECT_EQ(cell(f->Grid1, 0, 5), "ln E");
  grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 3);
  EXPECT_EQ(g->xlabeltext, "N");
  EXPECT_EQ(g->legendstringlist, (QStringList{"ln S", "ln E", "H"}));
  EXPECT_EQ(g->legendcolors, (TarrayCol{0, 0xFF000000u, 0xFF0000FFu, 0xFFFF0000u}));
  f->lognCheck->setChecked(true);
  f->flipCheck->setChecked(true);
  EXPECT_EQ(g->ylabeltext, "ln N");
  EXPECT_EQ(g->xlabeltext, "Diversity");
  // A first sample without individuals is refused and the pools stay.
  column(8, QStringLiteral("empty"), QStringList(30, QStringLiteral("0")));
  sites(1, 1, 9);
  main->selectrange(3, 8, 32, 9);
  menu<TsheForm>("MenuItemSHE");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"First column contains all zero counts"});
  EXPECT_EQ(f->pools().n, 4);
}

} // namespace
