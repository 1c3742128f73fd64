// The correlation window through the menu on R's iris measurements: the coefficients, table
// formats, permutation p, the plot tab, Copy and Help; a constant column; refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/association/correlationForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "association/correlation.inc"

namespace {

QString g5(double x) { return QString::fromStdString(formatgeneral(x, 5, '.', 2)); }

// Columns 4..7: iris's four measurements (150 rows from row 3); column 8 "const" holds 2.5 in
// every row.
class CorrelationWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    main->sheet.setsize(160, main->sheet.colcount());
    const char* names[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    for (int c = 0; c < 4; ++c) {
      QStringList values;
      for (int r = 0; r < 150; ++r) values << QString::number(kIris[static_cast<std::size_t>(r * 4 + c)], 'g', 15);
      column(4 + c, QString::fromLatin1(names[c]), values);
    }
    column(8, QStringLiteral("const"), QStringList(150, QStringLiteral("2.5")));
  }
  TcorrelationForm* run() { return menudone<TcorrelationForm>("MenuItemCorrelation"); }
  // Chooses a statistic or an option that recomputes the table, and waits for it.
  static void recompute(TcorrelationForm* f, QRadioButton* option)
  {
    option->setChecked(true);
    f->waitForResults();
  }
  static QString cell(TcorrelationForm* f, int r, int c) { return f->corrGrid->grid().cell(r, c); }
};

TEST_F(CorrelationWindow, IrisTableFormatsPermutationAndPlot)
{
  main->selectrange(3, 4, 152, 7);
  TcorrelationForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Correlation");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(cell(form, 0, 1), "Sepal.Length");
  EXPECT_EQ(cell(form, 4, 0), "Petal.Width");
  // r below the diagonal, p above, as cor.test gives them (pairs (2,1), (3,1), (3,2), ...).
  EXPECT_EQ(cell(form, 2, 1), g5(kIrisPearsonR[0]));
  EXPECT_EQ(cell(form, 1, 2), g5(kIrisPearsonP[0]));
  EXPECT_EQ(cell(form, 3, 1), g5(kIrisPearsonR[1]));
  EXPECT_EQ(cell(form, 1, 1), "");

  recompute(form, form->spearmanRSRadio);
  EXPECT_EQ(cell(form, 4, 3), g5(kIrisSpearmanR[5]));
  form->pRadio->setChecked(true);
  EXPECT_EQ(cell(form, 4, 3), cell(form, 3, 4));
  form->bonfCheck->setChecked(true);
  EXPECT_EQ(cell(form, 2, 1), g5(std::min(1.0, 6 * kIrisSpearmanP[0])));
  form->bonfCheck->setChecked(false);

  // Permutation p: computed when the format is chosen; the strong pairs reach the floor.
  recompute(form, form->pearsonRadio);
  recompute(form, form->permutRadio);
  EXPECT_TRUE(form->table().haveperm);
  EXPECT_EQ(cell(form, 3, 1), "0.0001");
  EXPECT_EQ(cell(form, 1, 3), "0.0001");
  const double weak = cell(form, 2, 1).toDouble();
  EXPECT_GT(weak, 0.05);
  EXPECT_LT(weak, 0.3);
  recompute(form, form->partialRadio);
  EXPECT_EQ(cell(form, 2, 1), "NA") << "no permutation p for partial correlation";
  form->bonfCheck->setChecked(true);
  EXPECT_EQ(cell(form, 4, 1), "NA");

  form->TabControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tSepal.Length\tSepal.Width\tPetal.Length\tPetal.Width\r\n"));

  // The plot: 4 diagonal cells and 12 others; with the lower triangle off 10.
  form->stat_and_pRadio->setChecked(true);
  recompute(form, form->pearsonRadio);
  form->TabControl1->setCurrentIndex(1);
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Colcircle), 16);
  form->lowerCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Colcircle), 10);
  form->ellipseCheck->setChecked(true);
  EXPECT_EQ(countkind(g, otype::Colcircle), 0);
  EXPECT_EQ(countkind(g, otype::Line), 4);
  form->ppinkRadio->setChecked(true);
  EXPECT_GE(countkind(g, otype::Rec), 4);
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());

  QString page;
  AnalysisForm::setHelpHook([&](QWidget*, const QString& p) { page = p; });
  form->helpButton->click();
  AnalysisForm::setHelpHook(nullptr);
  EXPECT_EQ(page, "qarnhelp/correlation.htm");
}

TEST_F(CorrelationWindow, ConstantColumnIsNotComputable)
{
  main->selectrange(3, 7, 152, 8);
  TcorrelationForm* form = run();
  EXPECT_EQ(cell(form, 2, 1), "NA");
  EXPECT_EQ(cell(form, 1, 2), "NA");
  recompute(form, form->kendallRadio);
  EXPECT_EQ(cell(form, 2, 1), "NA");
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Colcircle), 2) << "only the diagonal";
}

TEST_F(CorrelationWindow, PartialWithAMissingCellSaysItWasImputed)
{
  main->sheet.setcell(5, 5, QString());
  main->selectrange(3, 4, 152, 7);
  TcorrelationForm* form = run();
  EXPECT_TRUE(form->noteLabel->text().isEmpty());
  recompute(form, form->partialRadio);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(form->noteLabel->text().isEmpty());
  EXPECT_NE(cell(form, 2, 1), "NA");
}

TEST_F(CorrelationWindow, RefusedSelections)
{
  main->selectrange(3, 4, 4, 7);
  TcorrelationForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 rows and 2 columns required"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  main->selectrange(3, 4, 152, 7);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString shown = form->corrGrid->text();
  main->selectrange(3, 4, 152, 4);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 rows and 2 columns required"});
  EXPECT_EQ(form->corrGrid->text(), shown);
  // The table shown keeps its data: a statistic chosen now is computed from it.
  recompute(form, form->kendallRadio);
  EXPECT_NE(form->corrGrid->text(), shown);
  recompute(form, form->pearsonRadio);
  EXPECT_EQ(form->corrGrid->text(), shown);

  // A pair with too few complete cases: its message, and the table shown stays.
  scripted().clear();
  for (int r = 3; r <= 150; ++r) main->sheet.setcell(r, 5, QString());
  main->selectrange(3, 4, 152, 5);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Some pair of columns contains too many missing values"});
  EXPECT_EQ(form->corrGrid->text(), shown);
  EXPECT_FALSE(form->busy());
}

} // namespace
