// The Nexus tree file: its frame, the Newick text of a clustering tree, names that need quoting,
// "." whatever the locale, and a file that cannot be written.
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedDialogs.h"
#include "squarematrix.h"
#include "analyses/clustering/cluster.h"
#include "analyses/clustering/treefile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"

#include "clustering/readnexus.inc"

using namespace cluster;

namespace {

class TreeFile : public ::testing::Test, public ScratchFiles {
protected:
  void TearDown() override { numberSettings().decimalSeparator = '.'; }
};

QString treetext(const TarrayDD& s, const QStringList& names, int bootn, double leaflevel = 1)
{
  Tree t;
  makeleaves(t, names.size(), leaflevel, {}, names);
  int rounds = 0;
  EXPECT_TRUE(pairgroup3(s, t, NoConstraint, rounds));
  for (auto& n : t.nodes) n->numrep = bootn;
  QString out;
  writenexusnode(out, t.root, t.root->level, bootn);
  return out;
}

} // namespace

TEST_F(TreeFile, TwoRowsWithAndWithoutSupport)
{
  const TarrayDD s = square({{1, 0.5}, {0.5, 1}});
  EXPECT_EQ(treetext(s, {"A", "B"}, 0), "(B:0.5,A:0.5):0");
  EXPECT_EQ(treetext(s, {"A", "B"}, 100), "(B:0.5,A:0.5)100:0");
  // A decimal comma in the program changes nothing here.
  numberSettings().decimalSeparator = ',';
  EXPECT_EQ(treetext(square({{0, -0.25}, {-0.25, 0}}), {"A", "B"}, 0, 0), "(B:0.25,A:0.25):0");
  EXPECT_EQ(treefile::newicknumber(123456.7), "1.235E05");
  EXPECT_EQ(QString::fromUtf8(treefile::nexustext("(A:1,B:1):0")),
            "#NEXUS\r\nbegin trees;\r\n\r\nutree QARN_cluster=\r\n(A:1,B:1):0;\r\n\r\nend;\r\n");
}

TEST_F(TreeFile, AnyNameGivesAValidLabel)
{
  struct Case {
    const char* name;
    const char* label;
  };
  const Case cases[] = {{"r1", "r1"},           {"Ag-st", "Ag-st"},       {"A b", "'A b'"},
                        {"x,(y)", "'x,(y)'"},   {"it's", "'it''s'"},      {"Poa_prat", "'Poa_prat'"},
                        {"a:b;c", "'a:b;c'"},   {"[c]", "'[c]'"},         {"Åre", "Åre"}};
  for (const Case& c : cases) EXPECT_EQ(treefile::newickname(QString::fromUtf8(c.name)), QString::fromUtf8(c.label));
}

// The file of a small tree with awkward names, as R's ape::read.nexus read it back
// (readnexus.R): the labels arrive unchanged and the branch lengths as written.
TEST_F(TreeFile, ReadBackByApe)
{
  const QStringList names{"A b", "x,(y)", "c;d", "Poa_prat"};
  const TarrayDD s = square({{1, 0.8, 0.3, 0.2}, {0.8, 1, 0.35, 0.1}, {0.3, 0.35, 1, 0.6}, {0.2, 0.1, 0.6, 1}});
  const QString text = treetext(s, names, 10);
  const QString file = path("tree.nex");
  QString error;
  ASSERT_TRUE(treefile::writenexusfile(file, text, error));
  EXPECT_EQ(content(file), QByteArray(kTreeNex));
  QStringList read;
  for (const char* t : kApeTips) read << QString::fromUtf8(t);
  std::sort(read.begin(), read.end());
  QStringList want = names;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(read, want);
  for (const char* support : kApeNodeLabels) EXPECT_STREQ(support, "100");
  // ape's distances along the tree are sums of the branch lengths: twice the similarity lost
  // down to the pair's common node.
  EXPECT_NEAR(kApeDistAB, 2 * (1 - 0.8), 1e-12);
  EXPECT_NEAR(kApeDistAPoa, 2 * (1 - 0.2375), 1e-12);
}

TEST_F(TreeFile, AFileThatCannotBeCreatedSaysSo)
{
  QString error;
  EXPECT_FALSE(treefile::writenexusfile(path("no/such/folder/tree.nex"), "(A:1,B:1):0", error));
  EXPECT_TRUE(error.startsWith("Could not write tree.nex")) << error.toStdString();
}
