// The hierarchical clustering window through the menu on vegan's dune data: the dendrogram and
// its axis, the cophenetic correlation, the bootstrap, the two-way plot, collapsed groups, the
// refusals in their order, and the Nexus file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QXmlStreamReader>

#include "ScriptedDialogs.h"
#include "clades.h"
#include "analyses/clustering/clusterForm.h"
#include "graphics/grsave.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "widgets/GraphView.h"

#include "clustering/hclust.inc"

namespace {

// Rows 3..22: the dune sites ("1".."20") with a group column "moist" in column 4 (sites 1-10
// "dry", 11-20 "wet") and the 30 species in columns 5..34.
class ClusterWindow : public MainWindowTest, public ScratchFiles {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("moist"));
    for (int j = 0; j < kDuneCols; ++j) s.setcell(2, 5 + j, QString::fromLatin1(kDuneColNames[j]));
    for (int i = 0; i < kDuneRows; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneRowNames[i]));
      s.setcell(3 + i, 4, i < 10 ? QStringLiteral("dry") : QStringLiteral("wet"));
      for (int j = 0; j < kDuneCols; ++j) s.setcell(3 + i, 5 + j, QString::number(kDune[i * kDuneCols + j]));
    }
  }
  TclusterForm* run() { return menudone<TclusterForm>("MenuItemClassicCluster"); }
  TclusterForm* form() { return findorcreateform<TclusterForm>(main); }
  static grcontextP graph(TclusterForm* f) { return f->PaintBox1->graph(); }
  static int lines(TclusterForm* f) { return countkind(graph(f), otype::Line); }
  static const PeerTree& peer(const char* what)
  {
    return *std::find_if(kDuneTrees.begin(), kDuneTrees.end(), [&](const PeerTree& p) { return std::string(p.what) == what; });
  }
};

TEST_F(ClusterWindow, DendrogramOfDune)
{
  main->selectrange(3, 5, 22, 34);
  TclusterForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Hierarchical clustering");
  EXPECT_EQ(f->corrCombo->count(), 25);
  EXPECT_EQ(f->corrCombo->currentText(), "Euclidean");
  EXPECT_FALSE(f->collapseCheck->isEnabled());
  EXPECT_EQ(f->findChild<QPushButton*>("helpButton"), nullptr);
  // Euclidean is distance-type: leaves at 0, the axis shows distances.
  grcontextP g = graph(f);
  EXPECT_TRUE(g->negativey);
  EXPECT_EQ(g->ylabeltext, "Distance");
  EXPECT_TRUE(g->axes);
  EXPECT_EQ(g->yscaleend, 0);
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 21);
  EXPECT_EQ(lines(f), 3 * 19);
  EXPECT_EQ(countkind(g, otype::Txt), 0); // no percentages without a bootstrap
  const auto labels = ofkind(g, otype::Toplabel);
  ASSERT_EQ(labels.size(), 20u);
  // The leaves in drawing order, each named after its row.
  std::vector<int> seen;
  for (int p = 1; p <= 20; ++p) {
    EXPECT_EQ(labels[static_cast<std::size_t>(p) - 1]->text, QString::number(f->qpermut[p]));
    seen.push_back(f->qpermut[p]);
  }
  std::sort(seen.begin(), seen.end());
  for (int p = 1; p <= 20; ++p) EXPECT_EQ(seen[static_cast<std::size_t>(p) - 1], p);
  EXPECT_TRUE(f->cophLabel2->isVisibleTo(f));
  EXPECT_EQ(f->cophLabel2->text(), QString::fromStdString(formatgeneral(peer("euclidean average").cophenetic, 4)));
  // The picture is at least 9 pixels a leaf wide.
  EXPECT_GE(f->PaintBox1->width(), 20 * 9 + 100);

  // A change of the measure computes the tree of the new one at once: the tree and the cophenetic
  // correlation on screen are always those of the measure named.
  f->corrCombo->setCurrentIndex(4);
  EXPECT_TRUE(f->busy());
  f->waitForResults();
  EXPECT_EQ(f->corrCombo->currentText(), "Bray-Curtis");
  EXPECT_EQ(f->cophLabel2->text(), QString::fromStdString(formatgeneral(peer("bray-curtis average").cophenetic, 4)));
  // Bray-Curtis is similarity-type: leaves at 1, "Similarity"; and so with single linkage.
  f->algoCombo->setCurrentIndex(1);
  f->waitForResults();
  EXPECT_FALSE(g->negativey);
  EXPECT_EQ(g->ylabeltext, "Similarity");
  EXPECT_EQ(g->yscaleend, 1);
  EXPECT_EQ(f->root()->left->isleaf() && f->root()->right->isleaf(), false);

  // Ward's method sets the measure to Euclidean and disables the box.
  f->algoCombo->setCurrentIndex(2);
  EXPECT_FALSE(f->corrCombo->isEnabled());
  f->waitForResults();
  EXPECT_FALSE(f->corrCombo->isEnabled());
  EXPECT_EQ(f->corrCombo->currentIndex(), 0);
  EXPECT_EQ(g->ylabeltext, "Distance");
  EXPECT_LT(f->root()->level, 0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(ClusterWindow, BootstrapPercentagesAtTheNodes)
{
  main->selectrange(3, 5, 22, 34);
  TclusterForm* f = run();
  f->bootEdit->setText("200");
  // While the replicates run, events are let through every 100 replicates: the window is busy.
  bool busyseen = false;
  QTimer::singleShot(0, f, [&] {
    busyseen = f->processing() && !f->closeButton->isEnabled() && !f->recomputeButton->isEnabled() &&
               f->ProgressBar1->isVisibleTo(f);
    f->close();
  });
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(busyseen);
  EXPECT_TRUE(f->isVisible()); // closing was refused
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_EQ(f->errflag, 0);
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_FALSE(f->processing());
  const auto texts = ofkind(graph(f), otype::Txt);
  ASSERT_EQ(texts.size(), 19u);
  int hundred = 0;
  for (const grobject* t : texts) {
    bool ok = false;
    const int v = t->text.toInt(&ok);
    EXPECT_TRUE(ok && v >= 0 && v <= 100) << t->text.toStdString();
    if (v == 100) ++hundred;
  }
  EXPECT_GE(hundred, 1);
  EXPECT_EQ(f->root()->numrep, 200);
  // The percentages go into the tree file.
  scripted().fileNames.push_back(path("dune.nex"));
  f->saveButton->click();
  const QByteArray text = content(path("dune.nex"));
  EXPECT_TRUE(text.startsWith("#NEXUS\r\nbegin trees;\r\n\r\nutree QARN_cluster=\r\n(")) << text.toStdString();
  EXPECT_TRUE(text.contains(")100:0;\r\n\r\nend;\r\n"));
}

TEST_F(ClusterWindow, TwoWayPlot)
{
  main->selectrange(3, 5, 22, 34);
  TclusterForm* f = run();
  f->twowayCheck->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  ASSERT_NE(f->root2(), nullptr);
  grcontextP g = graph(f);
  EXPECT_FALSE(g->axes);
  EXPECT_FALSE(f->cophLabel1->isVisibleTo(f));
  EXPECT_EQ(countkind(g, otype::TxtRot), 20);
  // Column names, and the non-missing matrix values.
  EXPECT_EQ(countkind(g, otype::Txt), 30 + 20 * 30);
  EXPECT_EQ(lines(f), 3 * 19 + 3 * 29);
  EXPECT_EQ(g->yscalestart, -1);
  // The matrix is in tree order: the value at picture column i, row j is dune[qpermut[i]][rpermut[j]].
  for (const grobject* t : ofkind(g, otype::Txt)) {
    if (t->x1 < 1) {
      const int i = static_cast<int>(std::lround(t->x1 + 0.2)), j = static_cast<int>(std::lround(t->y1 - 20 - 10.5));
      EXPECT_EQ(t->text.toDouble(), kDune[(f->qpermut[i] - 1) * kDuneCols + f->rpermut[j] - 1]);
      break;
    }
  }
  EXPECT_GE(f->PaintBox1->height(), 30 * 24 + 100);
  // The levels of the trees are scaled for the picture only: the tree file keeps the distances.
  EXPECT_NEAR(f->root()->level, -peer("euclidean average").clades.back().height, 1e-9);
  // The species' tree is hclust's of the columns: every clade at its height (the level is -height).
  const auto columns = clades(f->root2());
  const PeerTree& species = peer("euclidean average columns");
  ASSERT_EQ(columns.size(), species.clades.size());
  for (const PeerClade& k : species.clades) {
    const auto at = columns.find(k.rows);
    ASSERT_NE(at, columns.end()) << "missing clade of " << k.rows.size() << " columns at height " << k.height;
    EXPECT_NEAR(-at->second, k.height, 1e-9);
  }
}

TEST_F(ClusterWindow, CollapsedGroups)
{
  main->selectrange(3, 4, 22, 34);
  TclusterForm* f = run();
  f->groupRadio->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(f->collapseCheck->isEnabled());
  f->collapseCheck->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Each complete group is one triangle; only the merge of the two groups is drawn as lines.
  const auto tri = ofkind(graph(f), otype::Polygon);
  ASSERT_EQ(tri.size(), 2u);
  EXPECT_EQ(lines(f), 3);
  for (const grobject* t : tri) {
    EXPECT_EQ(t->pointlistx.size(), 3u);
    EXPECT_EQ(t->pointlisty[1], 0);
    EXPECT_EQ(t->pointlistx[2] - t->pointlistx[1], 9);
  }
  // Ward's method knows no groups: nothing is collapsed.
  f->algoCombo->setCurrentIndex(2);
  f->waitForResults();
  EXPECT_EQ(countkind(graph(f), otype::Polygon), 0);
  EXPECT_EQ(lines(f), 3 * 19);
  f->algoCombo->setCurrentIndex(0);
  f->waitForResults();
  f->noneRadio->setChecked(true);
  f->waitForResults();
  EXPECT_FALSE(f->collapseCheck->isEnabled());
}

// Each refusal in its order, with what it leaves behind.
TEST_F(ClusterWindow, Refusals)
{
  struct Case {
    const char* what;
    int lastcol;        // selection's last column (5 = one data column)
    int measure;
    bool twoway, groups;
    const char* boot;
    const char* message;
    const char* bootafter;
    bool twowayafter;
  };
  const Case cases[] = {
      {"two-way, one column", 5, 0, true, false, "0", "At least 2 columns required in two-way mode", "0", true},
      {"user matrix bootstrap", 34, 24, false, false, "10", "Can not bootstrap a user-defined distance matrix", "0", false},
      {"two-way bootstrap", 34, 0, true, false, "10", "Bootstrapping not supported in two-way mode", "0", true},
      {"two-way groups", 34, 0, true, true, "0", "Group-constrained clustering not supported in two-way mode", "0", true},
      {"mixed bootstrap", 34, 22, false, false, "10", "Bootstrapping not supported for mixed data", "0", false},
      {"mixed two-way", 34, 22, true, false, "0", "Mixed data not supported in two-way mode", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TclusterForm* f = form();
    f->corrCombo->setCurrentIndex(c.measure);
    f->twowayCheck->setChecked(c.twoway);
    (c.groups ? f->groupRadio : f->noneRadio)->setChecked(true);
    f->bootEdit->setText(QString::fromLatin1(c.boot));
    scripted().clear();
    main->selectrange(3, 5, 22, c.lastcol);
    choose("MenuItemClassicCluster");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->errflag, 1);
    EXPECT_EQ(f->bootEdit->text(), c.bootafter);
    EXPECT_EQ(f->twowayCheck->isChecked(), c.twowayafter);
    // Nothing to save.
    f->saveButton->click();
    EXPECT_EQ(scripted().messageTexts().size(), 1);
  }
}

TEST_F(ClusterWindow, BadBootValuesAndSmallSelections)
{
  main->selectrange(3, 5, 3, 34);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows required"});
  EXPECT_FALSE(form()->isVisible());

  // An out-of-range count is reset and the tree is still made.
  scripted().clear();
  form()->bootEdit->setText("-5");
  main->selectrange(3, 5, 4, 34);
  TclusterForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Invalid bootstrap value"});
  EXPECT_EQ(f->bootEdit->text(), "0");
  EXPECT_TRUE(f->isVisible());
  ASSERT_NE(f->root(), nullptr);
  // Two rows: one pair, no correlation.
  EXPECT_EQ(f->cophLabel2->text(), "Undef");
  // A count that is not a number stops the computation with the conversion message.
  scripted().clear();
  f->bootEdit->setText("abc");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(f->errflag, 1);
}

TEST_F(ClusterWindow, BootstrapOfAtMost4095Rows)
{
  DataSheet& s = main->sheet;
  s.setsize(4100, s.colcount());
  for (int i = 0; i < 4096; ++i) s.setcell(3 + i, 36, QString::number(i % 97));
  TclusterForm* f = form();
  f->bootEdit->setText("10");
  main->selectrange(3, 36, 4098, 36);
  choose("MenuItemClassicCluster");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Maximum 4095 rows in bootstrap mode"});
  EXPECT_EQ(f->bootEdit->text(), "0");
  EXPECT_FALSE(f->isVisible());
  // A refused selection is not kept: the tree of a single column then leaves the measure box
  // disabled.
  EXPECT_TRUE(f->corrCombo->isEnabled());
  main->selectrange(3, 36, 100, 36);
  f = run();
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->corrCombo->isEnabled());
}

// A stopped run changes nothing the window shows or saves: a bootstrap stopped on the tree shown
// leaves "Save Nexus" writing that tree without supports, and a new selection stopped leaves the
// tree shown behind the picture, saved as before and sized for its own rows.
TEST_F(ClusterWindow, AStoppedRunLeavesTheTreeShownAndSaved)
{
  main->selectrange(3, 5, 22, 34);
  TclusterForm* f = run();
  scripted().fileNames.push_back(path("before.nex"));
  f->saveButton->click();
  const QByteArray before = content(path("before.nex"));
  ASSERT_FALSE(before.isEmpty());
  const QString shown = showing(f);
  // Sizes once the layout has settled (the busy indicator hides when a run ends).
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  const QSize size = f->PaintBox1->size();

  f->bootEdit->setText("100000");
  Stop stop = cancelatfirststep(f, [&] { f->recomputeButton->click(); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(f->bootn, 0);
  EXPECT_EQ(showing(f), shown);
  scripted().fileNames.push_back(path("boot.nex"));
  f->saveButton->click();
  EXPECT_EQ(content(path("boot.nex")), before);

  main->selectrange(3, 5, 12, 34);
  stop = cancelatfirststep(f, [&] { choose("MenuItemClassicCluster"); });
  ASSERT_TRUE(stop.reached);
  ASSERT_NE(f->root(), nullptr);
  EXPECT_EQ(f->M, 20);
  EXPECT_EQ(showing(f), shown);
  scripted().fileNames.push_back(path("rows.nex"));
  f->saveButton->click();
  EXPECT_EQ(content(path("rows.nex")), before);
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  f->FormResize();
  EXPECT_EQ(f->PaintBox1->size(), size);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(ClusterWindow, SaveNexus)
{
  main->sheet.setcell(3, 3, QStringLiteral("site, one"));
  main->selectrange(3, 5, 4, 34);
  TclusterForm* f = run();
  // Cancelled: nothing.
  f->saveButton->click();
  scripted().fileNames.push_back(path("two.nex"));
  f->saveButton->click();
  const QByteArray text = content(path("two.nex"));
  const QString d = QString::fromStdString(formatgeneral(-f->root()->level, 4, '.'));
  EXPECT_EQ(QString::fromUtf8(text), "#NEXUS\r\nbegin trees;\r\n\r\nutree QARN_cluster=\r\n(2:" + d + ",'site, one':" + d +
                                         "):0;\r\n\r\nend;\r\n");
  // Any name gives well-formed SVG too.
  main->sheet.setcell(4, 3, QStringLiteral("a<b & \"c\""));
  main->selectrange(3, 5, 4, 34);
  f = run();
  QString error;
  ASSERT_TRUE(grsavegraph(graph(f), path("tree.svg"), GrFormat::Svg, error)) << error.toStdString();
  QXmlStreamReader xml(content(path("tree.svg")));
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(content(path("tree.svg")).contains("a&#60;b &#38;"));
  scripted().fileNames.push_back(path("missing/two.nex"));
  f->saveButton->click();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Could not write two.nex"));
}

} // namespace
