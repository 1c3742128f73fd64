// The multiple, multivariate and multivariate multiple regression windows and the generalized
// linear model window through the menu on mtcars: results, option changes, the input query of the
// multivariate multiple regression answered by the scripted dialogs, its merged section rows, and
// refusals that leave an open window showing its last good results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>

#include "ScriptedDialogs.h"
#include "analyses/regression/glimForm.h"
#include "analyses/regression/linmultimultiForm.h"
#include "analyses/regression/linmultipleForm.h"
#include "analyses/regression/linmultivarForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "regression/missing_peer.h"
#include "regression/multireg_peer.h"

namespace {

QString g(double x, int digits) { return QString::fromStdString(formatgeneral(x, digits)); }

template <std::size_t N>
QStringList texts(const double (&v)[N])
{
  QStringList out;
  for (double x : v) out << QString::number(x, 'g', 17);
  return out;
}

class MultiregWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
  }
  // Sheet columns from 4 on, each a named vector of mtcars or of the GLM data.
  void columns(const std::vector<std::pair<QString, QStringList>>& cols)
  {
    int c = 4;
    for (const auto& [name, values] : cols) column(c++, name, values);
  }
  int rows(int n) const { return 2 + n; }
};

TEST_F(MultiregWindow, MultipleRegression)
{
  columns({{"mpg", texts(kMpg)}, {"wt", texts(kWt)}, {"hp", texts(kHp)}, {"disp", texts(kDisp)}, {"flat", QStringList(32, "4")}});
  main->selectrange(3, 4, rows(32), 7);
  auto* f = menu<TlinmultipleForm>("MenuItemMultiple");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Multiple linear regression (1 dependent, n independent)");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->stat_HTMLText->report().contains("<b><i>F</i></b>:<ind x=\"140\">" + g(kMultF, 5)));
  const CellGrid& grid = f->Grid1->grid();
  EXPECT_EQ(grid.cell(2, 0), "wt");
  EXPECT_EQ(grid.cell(2, 1), g(kMultCoef[4], 5));
  EXPECT_EQ(grid.cell(2, 5), g(kMultSimpleR2[0], 5));
  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tCoeff.\tStd.err.\tt\tp\tR^2"));

  // A constant independent and a single column are refused; the window keeps its results.
  main->selectrange(3, 4, rows(32), 8);
  menu<TlinmultipleForm>("MenuItemMultiple");
  EXPECT_EQ(scripted().messageTexts().last(), "Matrix not invertible - multiple regression failed");
  main->selectrange(3, 4, rows(32), 4);
  menu<TlinmultipleForm>("MenuItemMultiple");
  EXPECT_EQ(scripted().messageTexts().last(), "At least two columns required: the dependent and one independent");
  EXPECT_EQ(f->Grid1->grid().rows(), 5);
  EXPECT_EQ(f->Grid1->grid().cell(2, 1), g(kMultCoef[4], 5));
  EXPECT_EQ(f->results().n, 32);
}

TEST_F(MultiregWindow, MultivariateRegressionKeepsItsListWithItsResults)
{
  columns({{"wt", texts(kWt)}, {"mpg", texts(kMpg)}, {"hp", texts(kHp)}, {"qsec", texts(kQsec)}, {"flat", QStringList(32, "4")}});
  main->selectrange(3, 4, rows(32), 7);
  auto* f = menu<TlinmultivarForm>("MenuItemLinmultivar");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->PageControl1->tabText(f->PageControl1->currentIndex()), "Statistics");
  ASSERT_EQ(f->varCombo->count(), 3);
  EXPECT_EQ(f->varCombo->itemText(2), "qsec");
  EXPECT_EQ(f->slopeLabel->text(), g(kVarLines[0], 5));
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "mpg");
  EXPECT_TRUE(f->stat_HTMLText->report().contains("<b><i>p</i>(regr):</b><ind x=\"100\">" + g(kVarWilks[4], 4)));
  const QString report = f->stat_HTMLText->report();
  f->varCombo->setCurrentIndex(1);
  EXPECT_EQ(f->slopeLabel->text(), g(kVarLines[6], 5));
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "hp");
  EXPECT_EQ(f->stat_HTMLText->report(), report);
  f->gridCombo->setCurrentIndex(1);
  EXPECT_EQ(f->Grid1->grid().rows(), 33);
  EXPECT_EQ(f->Grid1->grid().cell(0, 0), "wt");

  // A new selection with constant x is refused: the list and the results stay those of the
  // last good selection, so every entry still shows its own line.
  column(9, "mpg2", texts(kMpg));
  main->selectrange(3, 8, rows(32), 9);
  menu<TlinmultivarForm>("MenuItemLinmultivar");
  EXPECT_EQ(scripted().messageTexts().last(), "Zero variance on X");
  ASSERT_EQ(f->varCombo->count(), 3);
  f->varCombo->setCurrentIndex(2);
  EXPECT_EQ(f->slopeLabel->text(), g(kVarLines[12], 5));
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "qsec");
  EXPECT_EQ(f->stat_HTMLText->report(), report);
}

TEST_F(MultiregWindow, MultivariateMultipleAsksForTheDependents)
{
  columns({{"mpg", texts(kMpg)}, {"qsec", texts(kQsec)}, {"wt", texts(kWt)}, {"hp", texts(kHp)}, {"disp", texts(kDisp)}});
  main->selectrange(3, 4, rows(32), 8);
  scripted().inputAnswers = {QStringLiteral("2")};
  auto* f = menu<TlinmultimultiForm>("MenuItemLinmultimulti");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().questions, QStringList{"Number of dependent vars:"});
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->lambdaLabel->text(), g(kMMOverall[0], 4));
  EXPECT_EQ(f->FLabel->text(), g(kMMOverall[1], 4));
  EXPECT_EQ(f->df1Label->text(), "6");
  EXPECT_EQ(f->pregLabel->text(), g(kMMOverall[4], 4));
  // The section rows span the whole grid, centred and bold.
  EXPECT_EQ(f->Grid1->mergedRows(), (QList<int>{0, 5, 9}));
  for (int r : {0, 5, 9}) {
    EXPECT_EQ(f->Grid1->columnSpan(r, 0), 7) << r;
    const QModelIndex i = f->Grid1->model()->index(r, 0);
    EXPECT_TRUE(f->Grid1->model()->data(i, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(f->Grid1->model()->data(i, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
  }
  EXPECT_EQ(f->Grid1->columnSpan(1, 0), 1);
  EXPECT_EQ(f->Grid1->grid().cell(2, 1), g(kMMDrop[0], 4));
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Tests on independent variables\t\t\t\t\t\t\r\n"));

  // Refused answers: none of them sizes anything, and the window keeps its results.
  struct Case {
    QString answer;
    QString message;
  };
  const Case cases[] = {
      {"0", "The number of dependent variables must be from 1 to 4"},
      {"5", "The number of dependent variables must be from 1 to 4"},
      {"-3", "The number of dependent variables must be from 1 to 4"},
      {"two", "'two' is not a valid integer value"},
      {"", ""},
      {QString(), ""},   // cancelled
  };
  for (const Case& c : cases) {
    scripted().clear();
    scripted().inputAnswers = {c.answer};
    menu<TlinmultimultiForm>("MenuItemLinmultimulti");
    EXPECT_EQ(scripted().messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.answer.toStdString();
    EXPECT_EQ(f->lambdaLabel->text(), g(kMMOverall[0], 4));
    EXPECT_EQ(f->Grid1->grid().rows(), 3 + 2 * 5 + 6);
  }

  // One dependent and four independents: the sections move and stay merged.
  scripted().clear();
  scripted().inputAnswers = {QStringLiteral("1")};
  menu<TlinmultimultiForm>("MenuItemLinmultimulti");
  EXPECT_EQ(f->Grid1->mergedRows(), (QList<int>{0, 6, 9}));
  EXPECT_EQ(f->Grid1->columnSpan(6, 0), 7);
  EXPECT_EQ(f->Grid1->columnSpan(5, 0), 1);
  EXPECT_EQ(f->df1Label->text(), "4");
}

// airquality's 153 days with their "?" cells (Ozone 37, Solar.R 7) through the three windows:
// the rows of unknown Ozone are left out and the report says so (R: missing_peer.R).
TEST_F(MultiregWindow, MissingResponsesThroughTheMenu)
{
  auto air = [](const double (&v)[153]) {
    QStringList out;
    for (double x : v) out << (x == -1 ? QStringLiteral("?") : QString::number(x, 'g', 17));
    return out;
  };
  main->sheet.setsize(std::max(main->sheet.rowcount(), rows(153) + 1), main->sheet.colcount());
  columns({{"Ozone", air(kAirOzone)}, {"Temp", air(kAirTemp)}, {"Solar.R", air(kAirSolar)}, {"Wind", air(kAirWind)}});
  const QString missing = QStringLiteral("37 rows left out, 5 independent cells filled");

  // Multiple: Ozone on Temp, Solar.R and Wind.
  main->selectrange(3, 4, rows(153), 7);
  auto* m = menu<TlinmultipleForm>("MenuItemMultiple");
  ASSERT_TRUE(m->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const QString report = m->stat_HTMLText->report();
  EXPECT_TRUE(report.contains("<b><i>N</i>:</b><ind x=\"140\">116<br><b>Missing values:</b><ind x=\"140\">" + missing + "<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Multiple <i>R</i><sup>2</sup>:</b><ind x=\"140\">" + g(kAirMultR2, 5) + "<br>"));
  EXPECT_TRUE(report.contains("<b>df1, df2</b>:<ind x=\"140\">3, 112<br>"));
  EXPECT_EQ(m->Grid1->grid().cell(3, 0), "Solar.R");
  EXPECT_EQ(m->Grid1->grid().cell(3, 1), g(kAirMultCoef[4], 5));

  // Multivariate: Ozone and Temp on Solar.R, the first column selected.
  columns({{"Solar.R", air(kAirSolar)}, {"Ozone", air(kAirOzone)}, {"Temp", air(kAirTemp)}, {"Wind", air(kAirWind)}});
  main->selectrange(3, 4, rows(153), 6);
  auto* v = menu<TlinmultivarForm>("MenuItemLinmultivar");
  ASSERT_TRUE(v->isVisible());
  EXPECT_TRUE(v->stat_HTMLText->report().contains("<b>Missing values:</b><ind x=\"100\">" + missing + "<br>"));
  EXPECT_EQ(v->slopeLabel->text(), g(kAirVarLines[0], 5));
  EXPECT_TRUE(v->stat_HTMLText->report().contains(QStringLiteral("<b>Wilks\u00b4 lambda:</b><ind x=\"100\">") + g(kAirVarWilks[0], 4)));

  // Multivariate multiple: Ozone and Temp on Solar.R and Wind.
  columns({{"Ozone", air(kAirOzone)}, {"Temp", air(kAirTemp)}, {"Solar.R", air(kAirSolar)}, {"Wind", air(kAirWind)}});
  main->selectrange(3, 4, rows(153), 7);
  scripted().inputAnswers = {QStringLiteral("2")};
  auto* mm = menu<TlinmultimultiForm>("MenuItemLinmultimulti");
  ASSERT_TRUE(mm->isVisible());
  EXPECT_EQ(mm->lambdaLabel->text(), g(kAirMMOverall[0], 4));
  EXPECT_TRUE(mm->missingLabel->isVisibleTo(mm));
  EXPECT_EQ(mm->missingLabel->text(), "Missing values: " + missing);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MultiregWindow, GeneralizedLinearModel)
{
  QStringList bad = texts(kGlimYprop);
  bad[3] = "1.5";
  columns({{"x", texts(kGlimX)}, {"y", texts(kGlimYpos)}, {"count", texts(kGlimYcount)}, {"prop", texts(kGlimYprop)}, {"bad", bad}});
  // A first fit that fails keeps the window hidden.
  auto* f = findorcreateform<TglimForm>(main);
  f->distribCombo->setCurrentIndex(glim::Binomial);
  EXPECT_EQ(f->linkCombo->currentIndex(), glim::Identity);   // nothing selected yet: nothing switched
  main->selectcolumns({4, 8});
  menu<TglimForm>("MenuItemGlim");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Binomial distribution requires values between 0 and 1 inclusive"});
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->linkCombo->currentIndex(), glim::Logit);

  // Proportions: the binomial fit with the logit link.
  scripted().clear();
  main->selectcolumns({4, 7});
  menu<TglimForm>("MenuItemGlim");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const double* binomial = &kGlimCases[60];
  EXPECT_NEAR(f->results().a, binomial[3], 2e-4 * std::abs(binomial[3]));
  EXPECT_TRUE(f->stats_HTMLText->report().contains("Binomial distribution, logit link<br><br>"));
  EXPECT_TRUE(f->stats_HTMLText->report().contains(" (assumed)"));
  EXPECT_TRUE(f->PaintBox1->graph()->title.startsWith("y = exp("));
  // Another link under Binomial goes back to logit.
  f->linkCombo->setCurrentIndex(glim::Log);
  EXPECT_EQ(f->linkCombo->currentIndex(), glim::Logit);

  // Positive values: Normal, then Gamma with the reciprocal link, as R's glm.
  main->selectcolumns({4, 5});
  f->distribCombo->setCurrentIndex(glim::Normal);
  f->linkCombo->setCurrentIndex(glim::Identity);
  menu<TglimForm>("MenuItemGlim");
  EXPECT_TRUE(f->stats_HTMLText->report().contains("Normal distribution, identity link"));
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "x");
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "y");
  f->flipCheck->setChecked(true);
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "y");
  f->linkCombo->setCurrentIndex(glim::Reciprocal);
  f->distribCombo->setCurrentIndex(glim::Gamma);
  const double* gammainv = &kGlimCases[30];
  EXPECT_NEAR(f->results().a, gammainv[3], 2e-4 * std::abs(gammainv[3]));
  EXPECT_TRUE(f->PaintBox1->graph()->title.startsWith("y = 1/("));

  // A refused refit keeps the last good fit on show.
  const QString report = f->stats_HTMLText->report();
  f->distribCombo->setCurrentIndex(glim::Binomial);
  EXPECT_EQ(scripted().messageTexts().last(), "Binomial distribution requires values between 0 and 1 inclusive");
  EXPECT_EQ(f->stats_HTMLText->report(), report);
  EXPECT_TRUE(f->isVisible());

  // Refusals of the selection.
  main->selectcolumns({4, 5, 6});
  menu<TglimForm>("MenuItemGlim");
  EXPECT_EQ(scripted().messageTexts().last(), "Two columns not selected");
  column(9, "const", QStringList(12, "2"));
  column(10, "y2", texts(kGlimYpos));
  main->selectrange(3, 9, 14, 10);
  menu<TglimForm>("MenuItemGlim");
  EXPECT_EQ(scripted().messageTexts().last(), "All x values are identical");
  // A text column has no values to pair.
  main->sheet.setcell(1, 10, QStringLiteral("String"));
  main->selectrange(3, 4, 14, 4);
  main->selectcolumns({4, 10});
  menu<TglimForm>("MenuItemGlim");
  EXPECT_EQ(scripted().messageTexts().last(), "At least 3 value pairs must be given");
  EXPECT_EQ(f->stats_HTMLText->report(), report);
}

} // namespace
