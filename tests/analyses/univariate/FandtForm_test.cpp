// The tests from parameters through the menu: compute, a refusal, Copy, and the window kept as it
// is when the menu command comes again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/univariate/FandtForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"

namespace {

// Drives the parameter test window from its menu command through entry, Compute and Copy, reading
// results back from the report view. One form pointer is used throughout, so the second menu
// command must leave that same window with its entries and report intact.
class FandtWindow : public MainWindowTest {};

TEST_F(FandtWindow, ComputesCopiesAndKeepsItsEdits)
{
  TFandtForm* form = menu<TFandtForm>("MenuItemFandt");
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("F and t tests from entered parameters"));
  EXPECT_TRUE(form->mean1Edit->text().isEmpty());
  form->computeButton->click();
  EXPECT_EQ(form->p_HTMLText->report(), QStringLiteral("Invalid value for mean 1<br>"));

  const char* values[] = {"10", "4", "10", "12", "9", "15"};
  // The order matches values index by index: mean, variance and size of sample 1, then of sample
  // 2.
  QLineEdit* edits[] = {form->mean1Edit, form->var1Edit, form->N1Edit, form->mean2Edit, form->var2Edit, form->N2Edit};
  for (int i = 0; i < 6; ++i) edits[i]->setText(QString::fromLatin1(values[i]));
  form->computeButton->click();
  EXPECT_TRUE(form->p_HTMLText->report().contains(">0.077816<"));
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->p_HTMLText->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().contains("0.057448"));

  menu<TFandtForm>("MenuItemFandt");
  EXPECT_EQ(form->N2Edit->text(), QStringLiteral("15"));
  EXPECT_TRUE(form->p_HTMLText->report().contains(">0.077816<"));

  // A size must be written as a whole number, so 10.0 is refused. The refusal replaces the report
  // and opens no message box.
  form->N1Edit->setText("10.0");
  form->computeButton->click();
  EXPECT_EQ(form->p_HTMLText->report(), QStringLiteral("Invalid value for sample 1 size N<br>"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
