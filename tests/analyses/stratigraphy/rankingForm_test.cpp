// The ranking-scaling window through the menu: Compute fills both grids, the counters and the
// four graphs; the option controls redraw only from the last Compute; bad control values; a
// ranking stopped by the exchange limit is marked as partial; Copy follows the tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/rankingForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Five wells of five events in an order with two local reversals; event E is absent from W5.
const std::vector<std::vector<QString>> kWells = {
    {"10", "20", "30", "40", "50"}, {"12", "25", "22", "41", "60"}, {"5", "6", "7", "9", "8"},
    {"1", "2", "3", "4", "5"},      {"100", "90", "300", "400", "0"},
};

class RankingWindow : public MainWindowTest {
protected:
  void put(const std::vector<std::vector<QString>>& rows, int firstcol = 4)
  {
    DataSheet& s = main->sheet;
    const int n = static_cast<int>(rows[0].size());
    for (int c = 0; c < n; ++c) s.setcell(2, firstcol + c, QStringLiteral("E%1").arg(c + 1));
    for (int g = 0; g < static_cast<int>(rows.size()); ++g) {
      s.setcell(3 + g, 3, QStringLiteral("W%1").arg(g + 1));
      for (int c = 0; c < n; ++c) s.setcell(3 + g, firstcol + c, rows[static_cast<std::size_t>(g)][static_cast<std::size_t>(c)]);
    }
    main->selectrange(3, firstcol, 2 + static_cast<int>(rows.size()), firstcol + n - 1);
  }
  TrankingForm* run()
  {
    put(kWells);
    return menu<TrankingForm>("MenuItemRASC");
  }
};

} // namespace

TEST_F(RankingWindow, ComputeFillsGridsCountersAndGraphs)
{
  TrankingForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Ranking-scaling");
  EXPECT_FALSE(f->computed());  // nothing before Compute
  EXPECT_EQ(f->TabControl1->count(), 7);
  EXPECT_EQ(f->TabControl1->tabText(3), "Event distrib.");

  f->goButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  const CellGrid& rg = f->rankingGrid->grid();
  ASSERT_EQ(rg.rows(), 6);
  EXPECT_EQ(rg.cell(0, 0), "Position");
  EXPECT_EQ(rg.cell(5, 0), "1");
  EXPECT_EQ(rg.cell(5, 2), "E1");  // lowest in four of five wells
  EXPECT_EQ(rg.cell(1, 2), "E5");
  EXPECT_EQ(f->rankingGrid->columnWidth(1), 200);  // the grid's third column
  const CellGrid& sg = f->scalingGrid->grid();
  ASSERT_EQ(sg.rows(), 6);
  EXPECT_EQ(sg.cell(0, 3), "Cum. Dist.");
  EXPECT_FALSE(sg.cell(2, 3).isEmpty());
  EXPECT_TRUE(sg.cell(1, 3).isEmpty());
  EXPECT_EQ(f->Label10->text(), "0");
  EXPECT_EQ(f->Label6->text(), QString::number(f->scaling().iterations));
  EXPECT_EQ(f->wellSpin->maximum(), 5);
  EXPECT_EQ(f->varianceSpin->maximum(), 5);
  EXPECT_EQ(f->wellLabel->text(), "W1");
  EXPECT_EQ(f->eventLabel->text(), "E1");

  EXPECT_GT(countkind(f->PaintBox1->graph(), otype::Line), 0);
  EXPECT_EQ(countkind(f->PaintBox3->graph(), otype::Line), 8);
  EXPECT_EQ(countkind(f->PaintBox4->graph(), otype::Rec), 5);
  EXPECT_EQ(countkind(f->PaintBox2->graph(), otype::Polyline), 0);
  f->LOCCheck->setChecked(true);
  EXPECT_EQ(countkind(f->PaintBox2->graph(), otype::Polyline), 3);
  f->wellSpin->setValue(5);
  EXPECT_EQ(f->wellLabel->text(), "W5");
  f->varianceSpin->setValue(5);  // E5 is absent from W5
  EXPECT_EQ(countkind(f->PaintBox4->graph(), otype::Rec), 4);

  f->TabControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->rankingGrid->text());
}

TEST_F(RankingWindow, ControlValuesFallBackOrAbandon)
{
  TrankingForm* f = run();
  f->Edit1->setText("x");
  f->Edit3->setText("-2");
  f->Edit4->setText("1.5");
  f->Edit2->setText("-1");
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"Invalid well threshold, using 1", "Invalid pair threshold, using 1",
                         "Invalid scaling pair threshold, using 1", "Invalid tolerance value, using 0"}));
  ASSERT_TRUE(f->computed());
  EXPECT_EQ(f->ranking().N, 5);
  const QString before = f->rankingGrid->text();

  // A tolerance that is no number abandons Compute: the last results stay.
  scripted().clear();
  f->Edit3->setText("1");
  f->Edit4->setText("1");
  f->Edit1->setText("6");
  f->Edit2->setText("abc");
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'abc' is not a valid floating point value"});
  EXPECT_EQ(f->rankingGrid->text(), before);

  // A well threshold above the number of wells keeps no event: headers only, counters 0.
  scripted().clear();
  f->Edit2->setText("0");
  f->goButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->rankingGrid->grid().rows(), 1);
  EXPECT_EQ(f->scalingGrid->grid().rows(), 1);
  EXPECT_EQ(f->Label8->text(), "0");
  EXPECT_EQ(f->Label10->text(), "0");
}

TEST_F(RankingWindow, ExchangeLimitMarksThePartialRanking)
{
  // Eleven events on a ring, each pair of neighbours in one well: no cycle of ten or fewer events
  // shows, so only the exchange limit ends the ranking.
  std::vector<std::vector<QString>> rows;
  for (int i = 0; i < 11; ++i) {
    std::vector<QString> row(11, QStringLiteral("0"));
    row[static_cast<std::size_t>(i)] = QStringLiteral("10");
    row[static_cast<std::size_t>((i + 1) % 11)] = QStringLiteral("20");
    rows.push_back(row);
  }
  put(rows);
  TrankingForm* f = menu<TrankingForm>("MenuItemRASC");
  f->Label8->setText("old");
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED"});
  EXPECT_EQ(f->Label8->text(), "90000 (limit reached: partial ranking)");
  EXPECT_EQ(f->Label10->text(), "0 (partial ranking)");
  EXPECT_EQ(f->rankingGrid->grid().rows(), 12);  // the partial sequence is still shown and scaled
  EXPECT_EQ(f->scalingGrid->grid().rows(), 12);
}

TEST_F(RankingWindow, OptionsRedrawFromTheLastComputeOnly)
{
  TrankingForm* f = run();
  f->goButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  // A new, smaller selection is held, but the graphs keep to the data of their Compute.
  put({{"1", "2"}, {"2", "1"}}, 20);
  f = menu<TrankingForm>("MenuItemRASC");
  f->wellSpin->setValue(5);
  EXPECT_EQ(f->wellLabel->text(), "W5");
  f->varianceSpin->setValue(4);
  EXPECT_EQ(f->eventLabel->text(), "E4");
  EXPECT_EQ(countkind(f->PaintBox4->graph(), otype::Rec), 5);
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(f->ranking().N, 2);  // Compute takes the held selection
}
