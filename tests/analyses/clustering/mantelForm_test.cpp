// The Mantel test window through the menu: "Compute", the partial test with a geographical
// block, the busy state and every refusal.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/clustering/mantelForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/ReportView.h"

#include "clustering/permanova.inc"

namespace {

// Drives the Mantel window from sheet to report: a fixture fills the sheet with stacked blocks of
// ten rows, one per matrix, and selects them, a menu command opens the window on that selection,
// and a click on the compute button starts the calculation. Results arrive in the background, so a
// test waits before reading the report or the result. Refusals are read from the scripted dialogs,
// whose message list accumulates until it is cleared.
class MantelWindow : public MainWindowTest {
protected:
  // Group column 4; block 1 (two columns) in rows 3..12, block 2 (three) in rows 13..22 and, with
  // `geo`, latitude and longitude in rows 23..32; data columns 5..7.
  void blocks(bool geo)
  {
    DataSheet& s = main->sheet;
    // Only ever grows the sheet; 40 rows are enough for the last geographical row, 32.
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 12));
    s.setcell(1, 4, QStringLiteral("Group"));
    const int n = geo ? 30 : 20;
    for (int i = 0; i < n; ++i) s.setcell(3 + i, 4, i < 10 ? "species" : i < 20 ? "env" : "place");
    for (int i = 0; i < 10; ++i) {
      // 17 significant digits let a double survive the trip through text, which the 1e-10
      // tolerances on R rely on. Block 1 leaves column 7 unfilled.
      for (int j = 0; j < 2; ++j) s.setcell(3 + i, 5 + j, QString::number(kMantel1[2 * i + j], 'g', 17));
      for (int j = 0; j < 3; ++j) s.setcell(13 + i, 5 + j, QString::number(kMantel2[3 * i + j], 'g', 17));
      if (geo)
        for (int j = 0; j < 2; ++j) s.setcell(23 + i, 5 + j, QString::number(kMantelGeo[2 * i + j], 'g', 17));
    }
    // Ends at row 22 without the geographical block and at row 32 with it, so the selection alone
    // decides between two and three groups.
    main->selectrange(3, 4, 2 + n, 7);
  }
};

TEST_F(MantelWindow, ComputesOnlyOnCompute)
{
  setrandomseed(-2);
  blocks(false);
  auto* f = menu<TmantelForm>("MenuItemMantel");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(f->HTMLText1->plainText().isEmpty());
  EXPECT_EQ(f->recomputeButton->text(), "Compute");
  // Two groups give no third matrix, so its measure and label are disabled.
  EXPECT_FALSE(f->corrCombo3->isEnabled());
  EXPECT_FALSE(f->Label2->isEnabled());
  EXPECT_EQ(f->corrCombo1->count(), 26);
  EXPECT_EQ(f->corrCombo3->count(), 25);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_NEAR(f->result().R, kMantelR12, 1e-10);
  const QString report = f->HTMLText1->plainText();
  for (const char* part : {"Mantel test", "9999", "Correlation R:", "0.5716", "p (uncorr; onetailed):"})
    EXPECT_TRUE(report.contains(QString::fromLatin1(part))) << part << "\n" << report.toStdString();

  // Busy while permuting; then a negative count.
  f->NEdit->setText("3000000");
  f->recomputeButton->click();
  // These checks must come before the wait, while the 3000000 permutations are still running;
  // closing is refused during that time.
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->close());
  f->waitForResults();
  EXPECT_TRUE(f->HTMLText1->plainText().contains("3000000"));
  f->NEdit->setText("-2");
  f->recomputeButton->click();
  // The list was not cleared in this test, so equality also shows that the earlier runs raised no
  // message.
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of permutations can not be negative"});
}

TEST_F(MantelWindow, PartialTestWithGeographicalBlockAndMatrixErrors)
{
  setrandomseed(-2);
  blocks(true);
  auto* f = menu<TmantelForm>("MenuItemMantel");
  EXPECT_TRUE(f->corrCombo3->isEnabled());
  EXPECT_TRUE(f->Label2->isEnabled());
  f->corrCombo3->setCurrentText("Geographical distance");
  f->NEdit->setText("99");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_NEAR(f->result().R, kMantelPartial, 1e-10);
  EXPECT_TRUE(f->HTMLText1->plainText().contains("Partial correlation R:"));

  // Matrix 2 as a user-supplied distance: three columns cannot hold ten objects.
  f->corrCombo2->setCurrentText("User-supplied distance");
  f->recomputeButton->click();
  // Read without waiting: this refusal is raised during the click itself. The result of the
  // previous run stays in place.
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"Error computing matrix 2: A user-supplied matrix needs at least as many columns as rows"});
  EXPECT_NEAR(f->result().R, kMantelPartial, 1e-10);

  // Matrices 1 and 3 alike: the partial correlation is not computable.
  scripted().clear();
  f->corrCombo2->setCurrentText("Euclidean");
  f->corrCombo3->setCurrentText("Euclidean");
  DataSheet& s = main->sheet;
  // Copies block 1 (rows 3..12) over block 3 (rows 23..32). With r13 = 1 the divisor of the
  // partial correlation, sqrt((1 - r13²)(1 - r23²)), is zero.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 2; ++j) s.setcell(23 + i, 5 + j, s.cell(3 + i, 5 + j));
  choose("MenuItemMantel");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->HTMLText1->plainText().count("not computable"), 2);

  // A block without spread.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 3; ++j) s.setcell(13 + i, 5 + j, QStringLiteral("1"));
  // With every value 1 all distances in matrix 2 are 0, so their variance, a divisor of the
  // correlation, is 0 too.
  choose("MenuItemMantel");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Matrix 2 has no spread, the correlation can not be computed"});
}

TEST_F(MantelWindow, Refusals)
{
  // Five rows in groups of 2, 2 and 1 are also unequal, so the first case fixes that the row count
  // is checked first. The others have at least six rows and break one rule each: four groups,
  // sizes 4 and 2, and interleaved groups of three.
  struct Case {
    QStringList groups;
    const char* message;
  } cases[] = {
      {{"a", "a", "b", "b", "c"}, "At least 6 rows required"},
      {{"a", "a", "b", "b", "c", "c", "d", "d"}, "Two or three groups required"},
      {{"a", "a", "a", "a", "b", "b"}, "The groups must have equal numbers of rows"},
      {{"a", "b", "a", "b", "a", "b"}, "The groups must be consecutive blocks of rows"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList x;
    for (int i = 0; i < c.groups.size(); ++i) x << QString::number(i * i);
    column(4, QStringLiteral("G"), c.groups);
    column(5, QStringLiteral("x"), x);
    main->selectrange(3, 4, 2 + static_cast<int>(c.groups.size()), 5);
    choose("MenuItemMantel");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(findorcreateform<TmantelForm>(main)->isVisible());
  }
  // No group column.
  scripted().clear();
  // Six rows of the data column alone: enough rows, so only the group column is lacking.
  main->selectrange(3, 5, 8, 5);
  choose("MenuItemMantel");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"One group column required"});
}

} // namespace
