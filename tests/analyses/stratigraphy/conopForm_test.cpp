// The constrained optimization and the two range interval windows through the menu: refusals and
// warnings of the selection, option fall-backs, a run with its grid and graphs, a close attempt
// during the annealing, the report texts and the grid and plot of the distribution-free intervals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <set>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/conopForm.h"
#include "analyses/stratigraphy/rangeconfForm.h"
#include "analyses/stratigraphy/rangefreeForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

// The tests write small tables into the sheet, open a window from the menu and check its messages,
// fields, grids, graphs and copied text. The optimization tests share one table layout and one
// opener; the two range interval tests open their own windows, one of them without any selection.
// An optimization runs on after the button click, so its results are read only after waiting for
// it, whereas the interval windows are read at once.
class ConopWindow : public MainWindowTest {
protected:
  // Sections S1.. as rows, taxa as (FAD, LAD) column pairs named A, Alad, B, Blad, ...
  void put(const std::vector<std::vector<QString>>& rows)
  {
    // Names go in row 2 and section labels in column 3, so the data start at row 3, column 4. The
    // table must not be empty, and its rows must be as long as the first.
    DataSheet& s = main->sheet;
    const int n = static_cast<int>(rows[0].size());
    for (int c = 0; c < n; ++c)
      s.setcell(2, 4 + c, QString(QChar('A' + c / 2)) + (c % 2 ? QStringLiteral("lad") : QString()));
    for (int g = 0; g < static_cast<int>(rows.size()); ++g) {
      s.setcell(3 + g, 3, QStringLiteral("S%1").arg(g + 1));
      for (int c = 0; c < n; ++c) s.setcell(3 + g, 4 + c, rows[static_cast<std::size_t>(g)][static_cast<std::size_t>(c)]);
    }
    // Three sections of three taxa select rows 3 to 5 and columns 4 to 9. Cells left by an
    // earlier, larger table fall outside the selection.
    main->selectrange(3, 4, 2 + static_cast<int>(rows.size()), 3 + n);
  }
  TconopForm* open() { return menu<TconopForm>("MenuItemCONOP"); }
};

// Three taxa in three sections; the zeros in the last row mean that taxon C was not observed
// there.
const std::vector<std::vector<QString>> kSections = {
    {"1", "4", "2", "6", "5", "8"},
    {"1", "3", "4", "7", "2", "9"},
    {"2", "6", "1", "5", "0", "0"},
};

} // namespace

TEST_F(ConopWindow, RefusalsAndWarnings)
{
  struct Case {
    std::vector<std::vector<QString>> rows;
    QString message;
  };
  // Each table breaks one rule: an odd column count, a section of zeros, a taxon whose last
  // appearance is zero throughout, and a first appearance at 5 above a last one at 2.
  const std::vector<Case> cases = {
      {{{"1", "2", "3"}}, "The columns must come in pairs: the first and the last appearance of each taxon"},
      {{{"1", "2", "3", "4"}, {"0", "0", "0", "0"}}, "Section S2 holds no observed event"},
      {{{"1", "2", "3", "0"}, {"1", "2", "3", "0"}}, "The last appearance of taxon B is observed in no section"},
      {{{"5", "2", "3", "4"}}, "In section S1 the first appearance of taxon A lies above its last appearance"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    put(c.rows);
    TconopForm* f = open();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_FALSE(f->isVisible());
  }
  // More than 20 sections only warns.
  std::vector<std::vector<QString>> many(21, {"1", "2"});
  many[0] = {"1", "2"};
  scripted().clear();
  put(many);
  TconopForm* f = open();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"21 sections - will be slow!"});
  // Unlike the refusals above, the message does not keep the window from opening.
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->sectionCombo->count(), 21);
}

TEST_F(ConopWindow, RunFillsGridAndGraphsAndRefusesToClose)
{
  // The annealing draws from this generator, so a fixed seed makes the run repeatable.
  seedPlatformRandom(5);
  put(kSections);
  TconopForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->coolEdit->text(), "0.95");
  EXPECT_EQ(f->tempLabel->text(), "-");
  f->coolstepsEdit->setText("60");
  // Closing while the annealing runs asks first; kept, the window shows the run when it ends.
  f->goButton->click();
  // The click returns while the annealing is still going, which is what lets the test try to close
  // the window.
  ASSERT_TRUE(f->busy());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(f->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  // Drops the recorded question, so the check after the wait sees only messages from the rest of
  // the run.
  scripted().clear();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  // The label showed a lone dash before the run; a number must have replaced it.
  EXPECT_FALSE(f->penaltyLabel->text().startsWith('-'));
  EXPECT_EQ(f->run().histnum, 60);
  const CellGrid& g = f->rangeGrid->grid();
  // A header row and one row per taxon.
  ASSERT_EQ(g.rows(), 4);
  std::set<int> positions;
  for (int r = 1; r <= 3; ++r) {
    EXPECT_LT(g.cell(r, 1).toInt(), g.cell(r, 2).toInt());
    positions.insert(g.cell(r, 1).toInt());
    positions.insert(g.cell(r, 2).toInt());
  }
  // Three taxa give six events. A set drops duplicates, so equality with 1 to 6 proves that no two
  // events share a position.
  EXPECT_EQ(positions, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(g.cell(3, 0), "C");
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Line) + countkind(f->PaintBox1->graph(), otype::Polyline) > 0, true);
  EXPECT_EQ(f->PaintBox2->graph()->xlabelstringlist, (QStringList{"A", "B", "C"}));
  f->sectionCombo->setCurrentIndex(2);  // taxon C is absent from S3: placed at level 0
  EXPECT_GE(f->PaintBox2->graph()->grobjects.size(), 2u);
  EXPECT_TRUE(f->close());

  // Copy of the grid tab.
  f = open();
  f->goButton->click();
  f->waitForResults();
  // The copy button acts on the tab in front, so the grid's tab must be selected first.
  f->PageControl1->setCurrentIndex(2);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->rangeGrid->text());
}

TEST_F(ConopWindow, OptionFallBacks)
{
  // Each field gets a value the window rejects, and the run goes on with the replacement named in
  // its message instead of stopping.
  put(kSections);
  TconopForm* f = open();
  f->coolstepsEdit->setText("1");
  f->trialsEdit->setText("x");
  f->tempEdit->setText("0");
  f->coolEdit->setText("95");
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"Invalid cooling steps, using 300", "Invalid trials per step, using 100",
                         "Invalid initial temperature, using 400", "Invalid cooling ratio, using 0.95"}));
  ASSERT_TRUE(f->computed());
  // The history holds the temperature after each step's cooling, so its first entry is already 400
  // * 0.95 = 380.
  EXPECT_NEAR(f->run().Thistory[1], 400 * 0.95, 1e-9);
  EXPECT_EQ(f->run().histnum, 300);
  // A ratio of 1 is accepted: no cooling.
  scripted().clear();
  f->coolstepsEdit->setText("10");
  f->trialsEdit->setText("5");
  f->tempEdit->setText("7");
  f->coolEdit->setText("1");
  f->goButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // With a ratio of 1 the tenth entry still equals the starting 7, which also shows that the
  // fields are read afresh at each click.
  EXPECT_EQ(f->run().Thistory[10], 7);
}

TEST_F(ConopWindow, RangeConfidenceReport)
{
  auto* f = menu<TrangeconfForm>("MenuItemRangeConf");
  ASSERT_TRUE(f->isVisible());
  f->computeButton->click();
  // The fields are left as they open; the text matches the report for 5 horizons between 0 and 1.
  EXPECT_TRUE(f->p_HTMLText->report().startsWith("<b>Oldest occurrence</b><br>80% conf: (-0.49535, 0)<br>"));
  f->copyButton->click();
  // The copied text begins without the bold tag that opens the report, so it is plain text.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Oldest occurrence"));
  struct Case {
    const char *n, *x1, *x2, *report;
  };
  // One field is wrong in each case, and the message must replace the whole report. The 5.5 shows
  // that the number of horizons has to be whole.
  const Case cases[] = {{"1", "0", "1", "Invalid value for number of horizons<br>"},
                        {"5.5", "0", "1", "Invalid value for number of horizons<br>"},
                        {"5", "a", "1", "Invalid value for oldest occurrence date<br>"},
                        {"5", "0", "", "Invalid value for youngest occurrence date<br>"}};
  for (const Case& c : cases) {
    f->NEdit->setText(c.n);
    f->x1Edit->setText(c.x1);
    f->x2Edit->setText(c.x2);
    f->computeButton->click();
    EXPECT_EQ(f->p_HTMLText->report(), c.report);
  }
  // An oldest datum above the youngest opens the intervals the other way.
  f->NEdit->setText("2");
  f->x1Edit->setText("1");
  f->x2Edit->setText("0");
  f->computeButton->click();
  // For 2 horizons at 80% the extension is 4 times the range. The range here runs from 1 down to
  // 0, so the bound lies at 1 + 4 = 5 and is printed first.
  EXPECT_TRUE(f->p_HTMLText->report().contains("80% conf: (5, 1)"));
}

TEST_F(ConopWindow, DistributionFreeIntervals)
{
  DataSheet& s = main->sheet;
  // The question mark is skipped, leaving seven levels whose gaps are 1, 2, 3, 4, 5 and 6; the gap
  // of 3 spans the missing cell.
  const QStringList tri{"0", "1", "3", "?", "6", "10", "15", "21"};
  for (int r = 0; r < tri.size(); ++r) {
    s.setcell(3 + r, 4, tri[r]);
    s.setcell(3 + r, 5, QString::number(r + 1));
  }
  s.setcell(2, 4, "tri");
  s.setcell(2, 5, "even");
  main->selectrange(3, 4, 10, 5);
  auto* f = menu<TrangefreeForm>("MenuItemRangeFree");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const CellGrid& g = f->stringgrid1->grid();
  EXPECT_EQ(g.cell(0, 2), "tri");
  EXPECT_EQ(g.cell(2, 2), "6");
  // Every gap in this column is 1, so the 5 is a rank among the seven gaps and not a gap length.
  EXPECT_EQ(g.cell(9, 3), "5");  // eight levels 1..8: seven gaps
  // An asterisk stands where no upper bound exists at this confidence.
  EXPECT_EQ(g.cell(10, 3), "*");
  // One line per tick and extension: four ticks and two lines per column with an upper bound.
  const int withbound = countkind(f->PaintBox1->graph(), otype::Line);
  // One dot per level: seven in the first column, eight in the second, none for the missing cell.
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Dot) + 0, 15);
  f->Radio80->setChecked(true);
  // So few gaps give no upper bound at 80%, so the lines that need one disappear.
  EXPECT_LT(countkind(f->PaintBox1->graph(), otype::Line), withbound);
  const QString before = f->stringgrid1->text();
  // A column with five levels is refused and the grid stays as it was.
  s.setcell(2, 6, "short");
  for (int r = 0; r < 5; ++r) s.setcell(3 + r, 6, QString::number(r));
  // The first two columns are still good; one short column is enough to refuse the whole
  // selection.
  main->selectrange(3, 4, 10, 6);
  menu<TrangefreeForm>("MenuItemRangeFree");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 6 levels must be given in each column"});
  EXPECT_EQ(f->stringgrid1->text(), before);
}
