// The single proportion window through the menu: defaults, compute, Copy, a refusal in the report,
// and the report cleared by the menu command while the edits stay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/association/proportionForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"

namespace {

// These checks drive the window as a user would: the menu opens it, the fields are filled, and the
// buttons are clicked. One form pointer serves the whole test, because choosing the menu command
// again reuses the window. Refusals are read from the report, so the test can end by requiring
// that no message box appeared.
class ProportionWindow : public MainWindowTest {};

TEST_F(ProportionWindow, ComputesRefusesAndClearsOnTheMenu)
{
  TproportionForm* form = menu<TproportionForm>("MenuItemProportion");
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Single proportion"));
  EXPECT_EQ(form->hypEdit->text(), QStringLiteral("0.5"));
  form->tcomputeButton->click();
  EXPECT_EQ(form->p_HTMLText->report(), QStringLiteral("Invalid value for sample size N<br>"));

  form->obsEdit->setText("0.3");
  form->nEdit->setText("50");
  form->tcomputeButton->click();
  EXPECT_TRUE(form->p_HTMLText->report().contains("(0.1786 0.4461)"));
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->p_HTMLText->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().contains("0.0046777"));

  QString page;
  // The hook holds page by reference, so it has to be reset before page goes out of scope.
  AnalysisForm::setHelpHook([&](QWidget*, const QString& p) { page = p; });
  form->helpButton->click();
  AnalysisForm::setHelpHook(nullptr);
  EXPECT_EQ(page, QStringLiteral("qarnhelp/proportion.htm"));

  // The second menu command wipes the report but keeps the typed 50.
  menu<TproportionForm>("MenuItemProportion");
  EXPECT_TRUE(form->p_HTMLText->report().isEmpty());
  EXPECT_EQ(form->nEdit->text(), QStringLiteral("50"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
