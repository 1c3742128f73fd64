// The change-point window through the menu: gap filling of the selection, the settings' refusals,
// the run on its background task (progress, busy state, close refused, plot options during a run),
// and the three plots and the table of its results.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/changepointForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "curvefit/changepoint_peer.h"

namespace {

QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

class ChangepointWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: the two-change sequence (boundaries after rows 25 and 55) with the value of
  // row 10 of "a" and of row 1 of "b" left out; column 6 holds only missing values.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    const ChangepointCase& c = kChangepointCases[1];
    QStringList a, b;
    for (int i = 0; i < c.M; ++i) {
      a << (i == 9 ? QString() : QString::number(c.y[2 * i], 'g', 17));
      b << (i == 0 ? QString() : QString::number(c.y[2 * i + 1], 'g', 17));
    }
    column(4, "a", a);
    column(5, "b", b);
    column(6, "empty", {"?", "?", "?"});
    seedPlatformRandom(3);
  }
  TchangepointForm* run() { return menu<TchangepointForm>("MenuItemChangepoint"); }
  const ChangepointCase& data = kChangepointCases[1];
};

TEST_F(ChangepointWindow, RunsOnItsTaskAndShowsTheResults)
{
  main->selectcolumns({4, 5});
  TchangepointForm* f = run();
  ASSERT_TRUE(f->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(f->windowTitle(), "Change-point model");
  EXPECT_EQ(f->NsimEdit->text(), "100000");
  EXPECT_EQ(f->chpmaxEdit->text(), "10");
  EXPECT_EQ(f->varComboBox->count(), 2);
  EXPECT_EQ(f->varComboBox->currentText(), "a");
  EXPECT_EQ(f->nLabel->text(), "-");
  // The gaps are filled in the selection itself: a straight line inside, the nearest value at
  // the start.
  EXPECT_DOUBLE_EQ(f->data()->arr[10][1], (data.y[2 * 8] + data.y[2 * 10]) / 2);
  EXPECT_DOUBLE_EQ(f->data()->arr[1][2], data.y[3]);
  // Nothing to draw yet.
  f->historyRadio->setChecked(true);
  f->cpRadio->setChecked(true);
  EXPECT_TRUE(f->PaintBox1->graph()->grobjects.empty());

  std::vector<int> shown;
  QObject::connect(f->ProgressBar1, &QProgressBar::valueChanged, f, [&](int v) { shown.push_back(v); });
  f->NsimEdit->setText("50000");
  f->computeButton->click();
  ASSERT_TRUE(f->processing());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  EXPECT_FALSE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->NsimEdit->isEnabled());
  // Closing asks whether to stop; No keeps the run.
  EXPECT_FALSE(f->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  EXPECT_TRUE(f->isVisible());
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  ASSERT_FALSE(shown.empty());
  EXPECT_GE(shown.back(), 90);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  ASSERT_TRUE(f->computed);
  const changepoint::Result& r = *f->result();
  EXPECT_EQ(r.nupdated, 30000);
  EXPECT_EQ(f->nLabel->text(), g(r.avchp, 3));
  EXPECT_GT(r.histogram[25], 0.9 * r.nupdated);
  EXPECT_GT(r.histogram[55], 0.9 * r.nupdated);

  // Change points: one bar per position, the tallest at the two boundaries.
  grcontextP gr = f->PaintBox1->graph();
  const auto bars = ofkind(gr, otype::Rec);
  ASSERT_EQ(bars.size(), 80u);
  EXPECT_DOUBLE_EQ(bars[24]->x1, 24.5);
  EXPECT_DOUBLE_EQ(bars[24]->y2, 100.0 * r.histogram[25] / r.nupdated);
  EXPECT_EQ(gr->xlabeltext, "Position");
  EXPECT_EQ(gr->ylabeltext, "Change points (%)");
  f->flipCheck->setChecked(true);
  EXPECT_EQ(gr->xlabeltext, "Change points (%)");
  EXPECT_DOUBLE_EQ(ofkind(gr, otype::Rec)[24]->y1, 24.5);
  f->flipCheck->setChecked(false);

  // Av. model of "b": the 80 data points and the model line between them.
  f->modelRadio->setChecked(true);
  f->varComboBox->setCurrentIndex(1);
  EXPECT_EQ(gr->ylabeltext, "b");
  EXPECT_EQ(countkind(gr, otype::Rec), 0);
  EXPECT_EQ(countkind(gr, otype::Line), 79);
  EXPECT_EQ(static_cast<int>(gr->grobjects.size()), 79 + 80);

  // History: the trace every 10 iterations from iteration 1, and the line at the burn-in.
  f->historyRadio->setChecked(true);
  const auto trace = ofkind(gr, otype::Polyline);
  ASSERT_EQ(trace.size(), 1u);
  ASSERT_EQ(trace[0]->pointlistx.size(), 5000u);
  EXPECT_EQ(trace[0]->pointlistx[0], 1);
  EXPECT_EQ(trace[0]->pointlistx[1], 11);
  const auto lines = ofkind(gr, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->x1, 20000);
  EXPECT_EQ(lines[0]->Color, 0xFF0000FFu);

  // The table of the average model in the data's units.
  const CellGrid& grid = f->Grid1->grid();
  ASSERT_EQ(grid.rows(), 81);
  ASSERT_EQ(grid.cols(), 3);
  EXPECT_EQ(grid.cell(0, 1), "a");
  EXPECT_EQ(grid.cell(0, 2), "b");
  EXPECT_EQ(grid.cell(40, 2), g(r.model(2, 40), 5));

  // A second run: meanwhile the plot options redraw the results already shown, and the menu
  // does nothing.
  f->computeButton->click();
  ASSERT_TRUE(f->processing());
  f->cpRadio->setChecked(true);
  EXPECT_EQ(countkind(gr, otype::Rec), 80);
  EXPECT_EQ(f->result(), &r);
  main->selectcolumns({4});
  run();
  EXPECT_TRUE(f->computed);
  EXPECT_EQ(f->data()->numcolumns, 2);
  EXPECT_EQ(f->varComboBox->count(), 2);
  f->waitForResults();
  EXPECT_TRUE(f->computed);
  EXPECT_NE(f->result(), nullptr);
  EXPECT_NE(f->result(), &r);
  // A new selection on an idle window: the results of the old one are no longer drawn.
  run();
  EXPECT_FALSE(f->computed);
  EXPECT_EQ(f->data()->numcolumns, 1);
  EXPECT_TRUE(f->close());
}

TEST_F(ChangepointWindow, RefusesBadSettingsAndEmptyColumns)
{
  main->selectcolumns({4, 5, 6});
  TchangepointForm* f = run();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Column \"empty\" has no values"});

  main->selectcolumns({4, 5});
  run();
  ASSERT_TRUE(f->isVisible());
  struct Case {
    QString nsim, chpmax, message;
  };
  const Case cases[] = {
      {"49999", "10", "Number of simulations must be at least 50000"},
      {"many", "10", "'many' is not a valid integer value"},
      {"50000", "1.5", "'1.5' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    f->NsimEdit->setText(c.nsim);
    f->chpmaxEdit->setText(c.chpmax);
    f->computeButton->click();
    EXPECT_FALSE(f->processing());
    EXPECT_FALSE(f->ProgressBar1->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
  EXPECT_FALSE(f->computed);
  EXPECT_TRUE(f->close());
}

} // namespace
