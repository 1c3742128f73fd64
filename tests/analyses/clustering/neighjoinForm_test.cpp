// The neighbour-joining, k-means, distance matrix and sequence statistics windows through the
// menu: what they show, their refusals, the bootstrap and the Nexus file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/kmeansForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/similarityForm.h"
#include "numerics/sysmemory.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "clustering/kmeans.inc"
#include "clustering/nj.inc"

namespace {

// Names in column 3 from row 3, values from column 4.
class Windows : public MainWindowTest, public ScratchFiles {
protected:
  void table(const std::vector<QString>& names, const std::vector<std::vector<QString>>& rows)
  {
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 20));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      s.setcell(3 + static_cast<int>(i), 3, names[i]);
      for (std::size_t j = 0; j < rows[i].size(); ++j)
        s.setcell(3 + static_cast<int>(i), 4 + static_cast<int>(j), rows[i][j]);
    }
    main->selectrange(3, 4, 2 + static_cast<int>(rows.size()), 3 + static_cast<int>(rows[0].size()));
  }
  void njtable()
  {
    std::vector<QString> names;
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < kNjRows; ++i) {
      names.push_back(QStringLiteral("r%1").arg(i + 1));
      rows.emplace_back();
      for (int j = 0; j < kNjCols; ++j) rows.back().push_back(QString::number(kNjData[i * kNjCols + j]));
    }
    table(names, rows);
  }
  static QStringList column(ResultGrid* g, int c)
  {
    QStringList s;
    for (int r = 0; r < g->grid().rows(); ++r) s << g->grid().cell(r, c);
    return s;
  }
};

TEST_F(Windows, NeighbourJoiningDrawsAndSavesTheTree)
{
  table({"A", "B", "C"}, {{"0", "0"}, {"2", "0"}, {"0", "4"}});
  // Manhattan distances: d(A,B) = 2, d(A,C) = 4, d(B,C) = 6.
  TneighjoinForm* f = findorcreateform<TneighjoinForm>(main);
  f->corrCombo->setCurrentText("Manhattan");
  f = menudone<TneighjoinForm>("MenuItemNeighbourJoin");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Neighbour joining clustering");
  EXPECT_EQ(f->rootCombo->count(), 4);
  EXPECT_EQ(f->rootCombo->itemText(3), "C");
  grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Line), 6);
  EXPECT_EQ(countkind(g, otype::TxtRot), 3);
  EXPECT_EQ(countkind(g, otype::Txt), 0);
  EXPECT_DOUBLE_EQ(g->yscalestart, -0.2);

  scripted().fileNames.push_back(path("nj.nex"));
  f->saveButton->click();
  EXPECT_EQ(QString::fromUtf8(content(path("nj.nex"))),
            "#NEXUS\r\nbegin trees;\r\n\r\nutree QARN_cluster=\r\n(C:2,(B:2,A:0):2):0;\r\n\r\nend;\r\n");
  // Rooted on A: half of A's branch on each side.
  f->rootCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  scripted().fileNames.push_back(path("a.nex"));
  f->saveButton->click();
  EXPECT_TRUE(content(path("a.nex")).contains("(A:0,(B:2,C:4):0):0;"));
  scripted().fileNames.push_back(path("missing/a.nex"));
  f->saveButton->click();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Could not write a.nex"));
  // A new selection sends the root back to the final branch.
  f = menudone<TneighjoinForm>("MenuItemNeighbourJoin");
  EXPECT_EQ(f->rootCombo->currentIndex(), 0);
}

TEST_F(Windows, NeighbourJoiningBootstrapAndRefusals)
{
  njtable();
  TneighjoinForm* f = findorcreateform<TneighjoinForm>(main);
  f->bootEdit->setText("100");
  f = menudone<TneighjoinForm>("MenuItemNeighbourJoin");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->bootn, 100);
  // A percentage at every inner node, the root's 100.
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Txt), kNjRows - 1);
  EXPECT_FALSE(f->busy());

  struct Case {
    const char* boot;
    const char* measure;
    const char* message;
  } cases[] = {
      {"100", "User-supplied distance", "Cannot bootstrap a user-defined distance matrix"},
      {"100", "Mixed", "Cannot bootstrap in mixed-distance mode"},
      {"100001", "Euclidean", "Invalid bootstrap value"},
      {"-1", "Euclidean", "Invalid bootstrap value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    scripted().clear();
    f->corrCombo->setCurrentText(c.measure);
    f->bootEdit->setText(c.boot);
    f->recomputeButton->click();
    f->waitForResults();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(f->bootEdit->text(), "0");
  }
  scripted().clear();
  main->selectrange(3, 4, 3, 7);
  choose("MenuItemNeighbourJoin");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows required"});
}

TEST_F(Windows, KMeansListsTheClusters)
{
  std::vector<QString> names;
  std::vector<std::vector<QString>> rows;
  for (int i = 0; i < kKmRows; ++i) {
    names.push_back(QString::number(i + 1));
    rows.push_back({QString::number(kKmData[i * 2]), QString::number(kKmData[i * 2 + 1])});
  }
  table(names, rows);
  TkmeansForm* f = findorcreateform<TkmeansForm>(main);
  int next = 0;
  f->seedsource = [&](int) { return kKmSeeds[next++] - 1; };
  scripted().inputAnswers.push_back("3");
  f = menudone<TkmeansForm>("MenuItemKmeans");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().questions, QStringList{"Number of clusters:"});
  QStringList expected{"Cluster"};
  for (int c : kKmClusters) expected << QString::number(c);
  EXPECT_EQ(column(f->kmeansGrid, 1), expected);
  EXPECT_EQ(f->kmeansGrid->grid().cell(0, 0), "Item");
  EXPECT_EQ(f->kmeansGrid->grid().cell(5, 0), "5");

  // A selection whose rectangle reaches far below its rows is read in the task, after the
  // question: the same clusters; a refusal found there is the one message, and they stay.
  main->sheet.setsize(40005, main->sheet.colcount());
  main->selectrange(3, 4, 40000, 5);
  next = 0;
  scripted().clear();
  scripted().inputAnswers.push_back("3");
  menudone<TkmeansForm>("MenuItemKmeans");
  EXPECT_EQ(column(f->kmeansGrid, 1), expected);
  scripted().inputAnswers.push_back("30");
  menudone<TkmeansForm>("MenuItemKmeans");
  EXPECT_EQ(scripted().questions, (QStringList{"Number of clusters:", "Number of clusters:"}));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need more items than clusters"});
  EXPECT_EQ(column(f->kmeansGrid, 1), expected);
  EXPECT_TRUE(f->isVisible());

  struct Case {
    const char* answer;
    int lastrow;
    const char* message; // null: nothing at all
  } cases[] = {
      {"1", 23, "The number of clusters must be from 2 to 100"},
      {"101", 23, "The number of clusters must be from 2 to 100"},
      {"3", 5, "Need more items than clusters"},
      {nullptr, 23, nullptr},
      {"", 23, nullptr},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, 4, c.lastrow, 5);
    scripted().inputAnswers.push_back(c.answer ? QString::fromLatin1(c.answer) : QString());
    choose("MenuItemKmeans");
    EXPECT_EQ(scripted().messageTexts(), c.message ? QStringList{c.message} : QStringList{}) << (c.answer ? c.answer : "cancel");
  }
  // Too few distinct non-zero rows to seed from.
  scripted().clear();
  table({"a", "b", "c", "d"}, {{"0", "0"}, {"1", "1"}, {"1", "1"}, {"0", "0"}});
  scripted().inputAnswers.push_back("2");
  choose("MenuItemKmeans");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Fewer distinct non-zero rows than clusters"});
  EXPECT_EQ(column(f->kmeansGrid, 1), expected) << "refusals leave the clusters shown";

  // The iterations are a background task: a stopped clustering of another selection leaves the
  // clusters shown.
  scripted().clear();
  table(names, rows);
  main->selectrange(3, 4, 12, 5);
  next = 0;
  scripted().inputAnswers.push_back("2");
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemKmeans"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_EQ(column(f->kmeansGrid, 1), expected);
  EXPECT_EQ(f->n, kKmRows);
  EXPECT_EQ(f->nc, 3);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Windows, DistanceMatrixOfAnyMeasure)
{
  table({"a", "b", "c"}, {{"1", "0", "1"}, {"1", "1", "0"}, {"0", "0", "3"}});
  TsimilarityForm* f = menudone<TsimilarityForm>("MenuItemSimilarity");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->corrCombo->count(), 26);
  CellGrid& g = f->simGrid->grid();
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cell(0, 2), "b");
  EXPECT_EQ(g.cell(2, 0), "b");
  EXPECT_EQ(g.cell(1, 1), "0");
  EXPECT_EQ(g.cell(1, 2), "1.4142136");
  EXPECT_EQ(g.cell(1, 3), "2.236068");
  // A similarity shows 1 on the diagonal; Jaccard of a and b: one shared of three present.
  f->corrCombo->setCurrentText("Jaccard");
  f->waitForResults();
  EXPECT_EQ(g.cell(2, 2), "1");
  EXPECT_EQ(g.cell(1, 2), "0.33333333");
  // The selection as a similarity matrix: 1 minus each entry.
  table({"a", "b"}, {{"1", "0.25"}, {"0.25", "1"}});
  f = menudone<TsimilarityForm>("MenuItemSimilarity");
  f->corrCombo->setCurrentText("User-supplied similarity");
  f->waitForResults();
  EXPECT_EQ(g.cell(1, 1), "0");
  EXPECT_EQ(g.cell(1, 2), "0.75");
  scripted().clear();
  main->selectrange(3, 4, 3, 5);
  choose("MenuItemSimilarity");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two rows required"});
}

// A distance matrix of ten thousand rows is built only when the user agrees (answered No here:
// nothing is computed, the window stays closed), and not at all when it would not fit in the
// memory the machine has free (one message, no question).
TEST_F(Windows, AHugeDistanceMatrixAsksFirst)
{
  main->sheet.setsize(10010, 10);
  for (int i = 0; i < 10000; ++i) main->sheet.setcell(3 + i, 4, QString::number(i));
  main->selectrange(3, 4, 10002, 4);
  TsimilarityForm* f = menu<TsimilarityForm>("MenuItemSimilarity");
  ASSERT_EQ(scripted().questions.size(), 1);
  EXPECT_TRUE(scripted().questions[0].contains("10000 x 10000 cells"));
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->simGrid->grid().rows(), 0);
  scripted().clear();
  setavailablememory(1e9);
  menu<TsimilarityForm>("MenuItemSimilarity");
  setavailablememory(0);
  EXPECT_TRUE(scripted().questions.isEmpty());
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("The result table of 10000 x 10000 cells needs about 1.7 GB"));
  EXPECT_FALSE(f->isVisible());
}

TEST_F(Windows, SequenceStatisticsTable)
{
  table({"s1", "s2", "s3"}, {{"A", "C", "G", "U"}, {"A", "T", "G", "?"}, {"G", "C", "G", "T"}});
  TgenestatForm* f = menudone<TgenestatForm>("MenuItemGenetic");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(column(f->statGrid, 0).size(), 13);
  EXPECT_EQ(f->statGrid->grid().cell(12, 0), "R=P/Q");
  // Polymorphic: sites 1, 2 and 4 (a gap against a base counts); T and U both count as code 2.
  const QStringList v = column(f->statGrid, 1);
  EXPECT_EQ(v.mid(0, 7), (QStringList{"4", "3", "0.3333", "0.6667", "1", "0.6667", "1.333"}));
  // Pairs: (s2, s1) 1 of 3 sites, (s3, s1) 1 of 4, (s3, s2) 2 of 3; all transitions.
  EXPECT_EQ(v[7], QString::fromStdString(formatgeneral((1.0 / 3 + 0.25 + 2.0 / 3) / 3, 4)));
  EXPECT_EQ(v[11], "0");
  EXPECT_EQ(v[12], "Undefined");
}

} // namespace
