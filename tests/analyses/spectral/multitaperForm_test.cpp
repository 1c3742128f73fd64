// The multitaper window through the menu: the curves and their exclusive check boxes, the
// critical levels, the taper count, the table and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/spectral/multitaperForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Feeds worksheet columns to the multitaper window and checks what it shows. The fixture fills the
// sheet with a sine series that has one gap, an exact straight line and a four-value series, and
// each test selects a range before calling run(). One test follows a successful result through the
// check boxes, the table and a change of tapers. The other checks that a refused first run leaves
// the window hidden, and that a later refusal or failure leaves the earlier results in place.
class MultitaperWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The table checks compare literal text such as "0.5", so the separator must not depend on the
    // locale.
    numberSettings().decimalSeparator = '.';
    QStringList y, line, few;
    for (int t = 1; t <= 100; ++t) y << QString::number(std::sin(2 * 3.14159265358979 * t / 8.0) + 0.3 * std::cos(t * 1.3), 'g', 17);
    y[20] = QString(); // dropped: 99 values
    // Steps of a quarter are exact in binary and in short decimal text, so detrending leaves no
    // rounding noise that could pass for variation.
    for (int t = 1; t <= 20; ++t) line << QString::number(2 - 0.25 * t);
    few << "1" << "4" << "2" << "5";
    // Data start at sheet row 3, so these 100 cells fill rows 3 to 102, the range the tests
    // select.
    column(4, QStringLiteral("y"), y);
    column(5, QStringLiteral("line"), line);
    column(6, QStringLiteral("few"), few);
  }
  // Callers read result() straight after this, with no waitForResults(), unlike after a taper
  // change.
  TmultitaperForm* run() { return menudone<TmultitaperForm>("MenuItemMultitaper"); }
};

TEST_F(MultitaperWindow, CurvesLevelsAndTapers)
{
  main->selectrange(3, 4, 102, 4);
  TmultitaperForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Multitaper spectral analysis");
  const multitaperwin::Result& r = form->result();
  EXPECT_EQ(r.klen, 256); // 99 values
  EXPECT_EQ(r.ntapers, 5);
  // The spectrum peaks at the sine's frequency 1/8, within the bandwidth 3/99.
  int best = 1;
  // The vectors count from 1 and hold nf + 1 = 129 frequencies from 0 to 0.5 in steps of 1/256, so
  // 1/8 sits at index 33.
  for (int i = 1; i <= r.nf + 1; ++i)
    if (r.spec[static_cast<std::size_t>(i)] > r.spec[static_cast<std::size_t>(best)]) best = i;
  EXPECT_NEAR(r.freqvec[static_cast<std::size_t>(best)], 0.125, 3.0 / 99);

  // Fetched once and read after every toggle, so the test relies on the window redrawing into this
  // same graph.
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  EXPECT_EQ(g->ylabeltext, "Power");
  form->simpleCheck->setChecked(true);
  form->smoothCheck->setChecked(true);
  EXPECT_EQ(countkind(g, otype::Polyline), 3);
  form->FvaluesCheck->setChecked(true);
  // Power curves and F values exclude each other, so ticking F clears all three power boxes. F and
  // degrees of freedom can be shown together, as the next steps check.
  EXPECT_FALSE(form->multitaperCheck->isChecked() || form->simpleCheck->isChecked() || form->smoothCheck->isChecked());
  EXPECT_EQ(g->ylabeltext, "F");
  auto levels = ofkind(g, otype::Line);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]->y1, 4.46);
  EXPECT_EQ(levels[1]->y1, 8.65);
  EXPECT_EQ(levels[0]->style, TStrokeDash::Dash);
  form->dofCheck->setChecked(true);
  EXPECT_EQ(g->ylabeltext, "F and DOF");
  form->FvaluesCheck->setChecked(false);
  EXPECT_EQ(g->ylabeltext, "Degrees of freedom");
  form->simpleCheck->setChecked(true);
  EXPECT_FALSE(form->dofCheck->isChecked());
  EXPECT_EQ(g->ylabeltext, "Power");
  form->simpleCheck->setChecked(false); // nothing to draw
  EXPECT_EQ(countkind(g, otype::Polyline), 0);
  EXPECT_EQ(g->ylabeltext, "F and DOF");

  const CellGrid& grid = form->Grid1->grid();
  // One header row plus 129 frequencies, so grid row i shows vector index i.
  EXPECT_EQ(grid.rows(), 130);
  EXPECT_EQ(grid.cell(0, 1), "Multitaper");
  EXPECT_EQ(grid.cell(1, 0), "0");
  EXPECT_EQ(grid.cell(129, 0), "0.5");
  EXPECT_EQ(grid.cell(3, 4), QString::fromStdString(formatgeneral(r.naive_spec2[3], 5)));

  // Copied out as plain numbers because r is a reference and the recompute below may change what
  // it refers to.
  const double five = r.spec[static_cast<std::size_t>(best)];
  const double pgram = r.naive_spec2[static_cast<std::size_t>(best)];
  form->taper3Radio->setChecked(true);
  form->waitForResults();
  EXPECT_EQ(form->result().ntapers, 3);
  EXPECT_EQ(form->result().p95, 6.94);
  EXPECT_NE(form->result().spec[static_cast<std::size_t>(best)], five);
  // The periodogram uses no tapers, so it must stay exactly equal while the multitaper estimate
  // changes.
  EXPECT_EQ(form->result().naive_spec2[static_cast<std::size_t>(best)], pgram);
  EXPECT_TRUE(form->close());
}

TEST_F(MultitaperWindow, Refusals)
{
  struct Case {
    int from, to, col1, col2;
    const char* message;
  };
  const Case cases[] = {{3, 102, 4, 5, "One column must be selected"},
                        {3, 3, 4, 4, "More than one value must be given"},
                        {3, 22, 5, 5, "The series is a straight line (no variation after detrending)"},
                        {3, 6, 6, 6, "At least 5 values must be given for 5 tapers"}}; // the last: four values
  TmultitaperForm* form = nullptr;
  for (const Case& c : cases) {
    // Messages accumulate, and the comparison below expects exactly one from this case.
    scripted().clear();
    main->selectrange(c.from, c.col1, c.to, c.col2);
    form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(form->isVisible());
  }
  scripted().clear();
  main->selectrange(3, 4, 102, 4);
  run();
  // form still comes from the last refused case, so this holds only if the menu item reuses one
  // window.
  ASSERT_TRUE(form->isVisible());
  const QString table = form->Grid1->text();
  main->selectrange(3, 5, 22, 5);
  run();
  EXPECT_EQ(form->Grid1->text(), table);
  EXPECT_EQ(form->result().klen, 256);

  // Four values with three tapers: the tapers do not converge (bandwidth 3/4); one message, and
  // the window keeps its results.
  scripted().clear();
  // This recomputes the loaded 99-value series first, so the three tapers checked at the end
  // belong to that kept result and not to the failed run.
  form->taper3Radio->setChecked(true);
  form->waitForResults();
  main->selectrange(3, 6, 6, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Error in dpsstapers: a taper did not converge"});
  EXPECT_EQ(form->result().klen, 256);
  EXPECT_EQ(form->result().ntapers, 3);
  EXPECT_TRUE(form->close());
}

} // namespace
