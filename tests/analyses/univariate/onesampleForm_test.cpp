// The one-sample tests window through the menu: nothing computed on opening, each tab computes on
// its own, Copy of every tab, refusals of the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/univariate/onesampleForm.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "windowtestsheet.h"

namespace {

class OneSampleWindow : public UnivariateSheet {
protected:
  TonesampleForm* run() { return menu<TonesampleForm>("MenuItemOnesample"); }
};

TEST_F(OneSampleWindow, OpensEmptyThenEachTabComputesAndCopies)
{
  // The group column beside "length" is ignored; the missing cell is left out (9 values).
  main->selectcolumns({4, 5});
  TonesampleForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("One-sample tests"));
  EXPECT_EQ(form->TabControl1->currentIndex(), 0);
  EXPECT_EQ(form->binomEdit->text(), QStringLiteral("0.5"));
  EXPECT_TRUE(form->t_HTMLText->report().isEmpty());
  EXPECT_TRUE(form->binom_HTMLText->report().isEmpty());

  form->meanEdit->setText("5");
  form->tcomputeButton->click();
  EXPECT_TRUE(form->t_HTMLText->report().startsWith("<b>Given mean:</b><ind x=\"120\">5<br><b>Sample mean:</b><ind x=\"120\">5.6111<br>"))
      << form->t_HTMLText->report().toStdString();
  EXPECT_TRUE(form->wilcox_HTMLText->report().isEmpty()) << "the other tabs wait for their own Compute";

  form->TabControl1->setCurrentIndex(1);
  form->medianEdit->setText("abc");
  form->wilcox_computeButton->click();
  EXPECT_EQ(form->wilcox_HTMLText->report(), QStringLiteral("Invalid value for median<br>"));

  form->TabControl1->setCurrentIndex(3);
  form->binom_computeButton->click();
  EXPECT_TRUE(form->binom_HTMLText->report().contains("<b><i>N</i> </b>:<ind x=\"150\">9<br>"));
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->binom_HTMLText->plainText());
  EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
  form->binomEdit->setText("1");
  form->binom_computeButton->click();
  EXPECT_EQ(form->binom_HTMLText->report(), QStringLiteral("Invalid value for proportion<br>"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // A new reading clears three reports and resets the proportion; the binomial report stays.
  form->binomEdit->setText("0.25");
  run();
  EXPECT_TRUE(form->t_HTMLText->report().isEmpty());
  EXPECT_EQ(form->binomEdit->text(), QStringLiteral("0.5"));
  EXPECT_EQ(form->binom_HTMLText->report(), QStringLiteral("Invalid value for proportion<br>"));
}

TEST_F(OneSampleWindow, RefusalsKeepTheSampleShown)
{
  main->selectcolumns({5, 6});
  TonesampleForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"One column must be selected"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  column(10, "one", {"", "7", ""});
  main->selectcolumns({10});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More than one value must be given"});
  EXPECT_FALSE(form->isVisible());

  // An open window keeps computing on the sample it read last.
  main->selectcolumns({6});
  run();
  scripted().clear();
  main->selectcolumns({10});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More than one value must be given"});
  form->meanEdit->setText("0");
  form->tcomputeButton->click();
  EXPECT_TRUE(form->t_HTMLText->report().contains("<b>Sample mean:</b><ind x=\"120\">3.67<br>"))
      << form->t_HTMLText->report().toStdString();
}

} // namespace
