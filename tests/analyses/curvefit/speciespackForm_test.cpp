// The species packing window through the menu: the table against nlsLM, the taxa without a fit,
// the graph of all curves and of one taxon, flipping, Copy, and the refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/speciespackForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "curvefit/speciespack_nlslm.h"

namespace {

class SpeciespackWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j <= kPackTaxa; ++j) {
      QStringList v;
      for (int i = 0; i < kPackRows; ++i)
        v << (kPackData[i][j] == 2147483647.0 ? QString() : QString::number(kPackData[i][j], 'g', 17));
      column(4 + j, j == 0 ? QStringLiteral("Depth") : QStringLiteral("t%1").arg(j), v);
    }
  }
  TspeciespackForm* run() { return menu<TspeciespackForm>("MenuItemSpeciespack"); }
  static int count(TspeciespackForm* f, otype t)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp == t) ++k;
    return k;
  }
};

TEST_F(SpeciespackWindow, TableAndGraphs)
{
  main->selectrange(3, 4, 2 + kPackRows, 4 + kPackTaxa);
  TspeciespackForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Species packing (Gaussian)");
  ASSERT_EQ(f->taxaCombo->count(), kPackTaxa + 1);
  EXPECT_EQ(f->taxaCombo->itemText(0), "All");
  EXPECT_EQ(f->taxaCombo->itemText(2), "t2");

  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.rows(), 4);
  ASSERT_EQ(g.cols(), kPackTaxa + 1);
  for (int t = 1; t <= kPackTaxa; ++t) {
    EXPECT_EQ(g.cell(0, t), QStringLiteral("t%1").arg(t));
    for (int k = 0; k < 3; ++k) {
      const double peer = kPackFit[t - 1][k];
      if (std::isnan(peer))
        EXPECT_EQ(g.cell(k + 1, t), "not computable") << t;
      else
        EXPECT_EQ(g.cell(k + 1, t), QString::fromStdString(formatgeneral(peer, 5))) << t << " " << k;
    }
  }

  // All curves: the four fitted taxa, each in its palette colour, in the legend.
  grcontextP graph = f->PaintBox1->graph();
  EXPECT_EQ(count(f, otype::Polyline), 4);
  EXPECT_TRUE(graph->legend);
  EXPECT_EQ(graph->legendstringlist, QStringList({"t1", "t2", "t3", "t4"}));
  EXPECT_EQ(graph->xlabeltext, "Depth");
  EXPECT_EQ(graph->ylabeltext, "Abundance");
  EXPECT_EQ(graph->title, "");

  // One taxon: its curve in red and its points (rows with a gradient value and an abundance).
  f->taxaCombo->setCurrentIndex(2);
  EXPECT_EQ(graph->title, "t2");
  EXPECT_FALSE(graph->legend);
  EXPECT_EQ(count(f, otype::Polyline), 1);
  int markers = 0;
  for (const auto& o : graph->grobjects)
    if (o->otyp != otype::Polyline) ++markers;
  EXPECT_EQ(markers, 22);
  // A taxon without a fit: its points only.
  f->taxaCombo->setCurrentIndex(5);
  EXPECT_EQ(graph->title, "t5");
  EXPECT_EQ(count(f, otype::Polyline), 0);
  f->flipCheck->setChecked(true);
  EXPECT_TRUE(graph->flipaxes);
  f->taxaCombo->setCurrentIndex(0);
  EXPECT_EQ(graph->title, "");
  EXPECT_TRUE(graph->legend);

  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tt1\tt2\t"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SpeciespackWindow, OneColumnIsRefused)
{
  main->selectrange(3, 4, 2 + kPackRows, 4);
  TspeciespackForm* f = run();
  EXPECT_EQ(scripted().messageTexts().last(), "At least two columns required");
  EXPECT_FALSE(f->isVisible());
}

} // namespace
