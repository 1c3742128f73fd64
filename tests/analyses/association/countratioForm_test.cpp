// The count ratio window through the menu: defaults, two computations continuing the stream,
// Copy, a refusal in the report, the window kept as it is by the menu command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/association/countratioForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"

namespace {

// Runs the count ratio window the way a user would: open it from the menu, press Compute and Copy,
// and read the result back from the report view. One window serves the whole test, so the steps
// build on each other. The second computation needs the random stream the first one advanced, and
// the last checks need the refusal left by the bad count.
class CountRatioWindow : public MainWindowTest {};

TEST_F(CountRatioWindow, ComputesTwiceCopiesAndRefuses)
{
  TcountratioForm* form = menu<TcountratioForm>("MenuItemCountratio");
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Confidence interval on count ratio"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Confidence interval for ratio (a+c)/(b+c)"));
  EXPECT_EQ(form->aEdit->text(), QStringLiteral("50"));
  form->computeButton->click();
  const QString first = form->p_HTMLText->report();
  EXPECT_TRUE(first.startsWith("<b><i>r</i> :</b><ind x=\"40\">1<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">150<br><br>"));
  // The counts are unchanged; only the random stream has moved on, so the bootstrap-based limits
  // differ from the first report.
  form->computeButton->click();
  EXPECT_NE(form->p_HTMLText->report(), first);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->p_HTMLText->plainText());

  form->cEdit->setText("-1");
  form->computeButton->click();
  EXPECT_EQ(form->p_HTMLText->report(), QStringLiteral("Invalid value for c<br>"));
  // Calling the menu command again must neither recompute nor restore the defaults.
  menu<TcountratioForm>("MenuItemCountratio");
  EXPECT_EQ(form->p_HTMLText->report(), QStringLiteral("Invalid value for c<br>"));
  EXPECT_EQ(form->cEdit->text(), QStringLiteral("-1"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
