// The two-sample and paired tests windows through the menu: the background task with its busy
// state, Recompute of one tab, refusals, and pairing by sheet row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/twosamplepairedForm.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/formregistry.h"
#include "windowtestsheet.h"

namespace {

class TwoSampleWindow : public UnivariateSheet {
protected:
  TtwosampleForm* run() { return menu<TtwosampleForm>("MenuItemTwosample"); }
  TtwosamplepairedForm* runpaired() { return menu<TtwosamplepairedForm>("MenuItemTwosamplepaired"); }
};

TEST_F(TwoSampleWindow, TwoColumnsComputeInTheBackgroundWhileTheWindowIsBusy)
{
  numberSettings().decimalSeparator = '.';
  main->selectcolumns({5, 6});
  TtwosampleForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Two-sample tests"));
  ASSERT_EQ(form->TabControl1->count(), 8);
  EXPECT_EQ(form->TabControl1->tabText(7), QStringLiteral("Coeff of variation"));
  // Busy until the task publishes: the indicator runs, Close and Recompute are disabled, closing
  // asks whether to stop and a second menu command is refused; every tab the run fills, Mood's
  // test too, says "Computing ..." until the results come.
  EXPECT_TRUE(form->busy());
  EXPECT_FALSE(form->AniIndicator1->isHidden());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->ks_computeButton->isEnabled());
  EXPECT_FALSE(form->ks_permEdit->isEnabled());
  EXPECT_TRUE(form->copyButton->isEnabled());
  EXPECT_EQ(form->mood_HTMLText->report(), QStringLiteral("Computing ..."));
  EXPECT_EQ(form->t_HTMLText->report(), QStringLiteral("Computing ..."));
  EXPECT_FALSE(form->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  EXPECT_TRUE(form->isVisible());
  main->selectcolumns({8, 9});
  run(); // ignored while busy
  form->waitForResults();

  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->AniIndicator1->isHidden());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_TRUE(form->ks_computeButton->isEnabled());
  EXPECT_TRUE(form->mood_HTMLText->report().startsWith("<b>Tests for equal medians</b><br><br><i><b>length</b></i>"));
  const QString t = form->t_HTMLText->report();
  EXPECT_TRUE(t.startsWith("<b>Tests for equal means</b><br><br><i><b>length</b></i><ind x=\"200\"><i><b>width</b></i><br>"
                           "<b>N:</b><ind x=\"100\">9<ind x=\"200\"><b>N:</b><ind x=\"310\">10<br>"))
      << t.toStdString();
  EXPECT_TRUE(t.contains("<b>Exact permutation:</b>"));
  for (ReportView* v : {form->F_HTMLText, form->mann_HTMLText, form->ks_HTMLText, form->ad_HTMLText, form->es_HTMLText, form->cvar_HTMLText})
    EXPECT_TRUE(v->report().contains("<i><b>length</b></i>")) << v->objectName().toStdString();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Recompute on the Kolmogorov-Smirnov tab redraws only that tab.
  const QString ad = form->ad_HTMLText->report(), mann = form->mann_HTMLText->report();
  form->ks_permEdit->setText("99");
  form->ks_computeButton->click();
  EXPECT_TRUE(form->busy());
  form->waitForResults();
  EXPECT_EQ(form->ad_HTMLText->report(), ad);
  EXPECT_EQ(form->mann_HTMLText->report(), mann);
  EXPECT_TRUE(form->ks_HTMLText->report().contains("<b><i>D</i> :</b>"));

  // Copy on the Mood tab: the plain text of its report.
  form->TabControl1->setCurrentIndex(3);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->mood_HTMLText->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().contains("\r\n"));

  EXPECT_TRUE(form->close());
}

// A window whose first run is stopped shows no results; any Recompute then computes every tab on
// the samples it was opened with.
TEST_F(TwoSampleWindow, RecomputeAfterAStoppedFirstRunComputesEveryTab)
{
  main->selectcolumns({5, 6});
  auto* form = findorcreateform<TtwosampleForm>(main);
  const Stop stop = cancelatfirststep(form, [&] { choose("MenuItemTwosample"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->F_HTMLText->report(), QStringLiteral("Results will appear here"));
  for (QPushButton* b : {form->F_computeButton, form->computeButton}) {
    SCOPED_TRACE(b->objectName().toStdString());
    scripted().clear();
    ASSERT_TRUE(b->isEnabled());
    b->click();
    EXPECT_TRUE(form->busy()) << "Recompute computes";
    form->waitForResults();
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    for (ReportView* r : {form->t_HTMLText, form->F_HTMLText, form->mann_HTMLText, form->cvar_HTMLText}) {
      EXPECT_FALSE(r->report().contains(QStringLiteral("Cancelled")));
      EXPECT_FALSE(r->report().contains(QStringLiteral("Results will appear here")));
    }
  }
}

TEST_F(TwoSampleWindow, OneColumnSplitByGroupsAndRefusals)
{
  main->selectrange(3, 4, 12, 5);
  TtwosampleForm* form = run();
  form->waitForResults();
  EXPECT_TRUE(form->t_HTMLText->report().contains("<i><b>a</b></i><ind x=\"200\"><i><b>b</b></i><br><b>N:</b><ind x=\"100\">5<ind x=\"200\"><b>N:</b><ind x=\"310\">4<br>"));
  const QString shown = form->t_HTMLText->report();

  main->selectrange(3, 5, 12, 5);
  run();
  main->selectrange(3, 5, 12, 6);
  form->permEdit->setText("x1");
  run();
  form->permEdit->setText("9999");
  main->selectrange(3, 5, 4, 6);
  run();
  main->selectcolumns({5, 6, 8});
  run();
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Two columns or groups must be selected", "'x1' is not a valid integer value",
                                                    "At least 3 values required for each sample", "Two columns or groups must be selected"}));
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(form->t_HTMLText->report(), shown);
  // Recompute still works on the samples shown.
  scripted().clear();
  form->bootEdit->setText("-5");
  form->computeButton->click();
  form->waitForResults();
  EXPECT_TRUE(form->t_HTMLText->report().contains("<i><b>a</b></i>"));
  EXPECT_FALSE(form->t_HTMLText->report().contains("(bootstrap)"));
  form->bootEdit->setText("many");
  form->computeButton->click();
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'many' is not a valid integer value"});
}

// Samples near 1e200 showed t 0 and p 1 with "Error in betacf", near 1e-200 "Zero variance": the
// tests are those of the unit scale (t 6.2106, p 0.00080423 for these samples), the variances
// beyond the range of numbers not computable.
TEST_F(TwoSampleWindow, SamplesAtTheEndsOfTheRangeAreTested)
{
  numberSettings().decimalSeparator = '.';
  const char* a[] = {"1", "2", "3", "2.5"};
  const char* b[] = {"5", "6", "7", "5.5"};
  for (const char* exponent : {"e200", "e-200"}) {
    SCOPED_TRACE(exponent);
    for (int i = 0; i < 4; ++i) {
      main->sheet.setcell(3 + i, 20, QString::fromLatin1(a[i]) + exponent);
      main->sheet.setcell(3 + i, 21, QString::fromLatin1(b[i]) + exponent);
    }
    main->selectcolumns({20, 21});
    TtwosampleForm* form = run();
    form->waitForResults();
    const QString t = form->t_HTMLText->report(), F = form->F_HTMLText->report();
    EXPECT_TRUE(t.contains("<b><i>t</i> :</b><ind x=\"100\">6.2106<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">0.00080423"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("<b>Variance:</b><ind x=\"100\">not computable")) << t.toStdString();
    EXPECT_TRUE(F.contains("<b><i>F</i> :</b><ind x=\"100\">1<ind")) << F.toStdString();
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
    EXPECT_TRUE(form->close());
  }
}

TEST_F(TwoSampleWindow, PairedTestsPairBySheetRowInTheBackground)
{
  numberSettings().decimalSeparator = '.';
  // length has no value in row r5: that row is left out of the pairs.
  main->selectcolumns({5, 6});
  TtwosamplepairedForm* form = runpaired();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Two-sample paired tests"));
  EXPECT_TRUE(form->busy());
  EXPECT_FALSE(form->AniIndicator1->isHidden());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->close());
  form->waitForResults();
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->AniIndicator1->isHidden());
  const QString r = form->HTMLText1->report();
  EXPECT_TRUE(r.startsWith("<i><b>length</b></i><ind x=\"200\"><i><b>width</b></i><br><b>N:</b><ind x=\"100\">9<br>")) << r.toStdString();
  EXPECT_TRUE(r.contains("<b>Rows left out (one value missing):</b><ind x=\"310\">1<br>"));
  EXPECT_TRUE(r.contains("<b><font color=\"claBrown\">Sign test</font></b>"));
  EXPECT_TRUE(r.contains("<b>Monte Carlo (n=99999):</b>"));
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->HTMLText1->plainText());

  main->selectcolumns({5});
  runpaired();
  main->sheet.setcell(3, 10, "2.3");
  main->sheet.setcell(4, 10, "3.1");
  main->selectcolumns({6, 10});
  runpaired();
  main->sheet.setcell(14, 10, "1");
  main->selectcolumns({5, 10});
  main->sheet.setcell(3, 10, "");
  main->sheet.setcell(4, 10, "");
  main->sheet.setcell(5, 10, "7");
  runpaired();
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"Two columns must be selected", "The samples are identical", "More than one value pair must be given"}));
  EXPECT_EQ(form->HTMLText1->report(), r);
  EXPECT_TRUE(form->close());
}

} // namespace
