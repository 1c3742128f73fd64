// "Box-Cox" through the menu: the exponent found and shown, the log-likelihood of a typed
// exponent, the refusals of the edit, the shift warning, and the transformation with its undo.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "app/boxcoxForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"

namespace {

// Each test fills columns from sheet row 3 down, selects a block, opens the window through the
// menu and drives it with real key and mouse events, then reads the results back from the sheet.
class BoxcoxWindow : public MainWindowTest {
protected:
  TboxcoxForm* open() { return menu<TboxcoxForm>("MenuItemBoxcox"); }
  // Types an exponent as the user does and confirms it.
  void type(TboxcoxForm* f, const QString& text)
  {
    // Without the clear, the typed keys would be added to the exponent already shown; Return then
    // commits the entry.
    f->lambdaEdit->clear();
    QTest::keyClicks(f->lambdaEdit, text);
    QTest::keyClick(f->lambdaEdit, Qt::Key_Return);
  }
  // Both row bounds are inclusive, and cells come back as raw text, so empty and "?" cells can be
  // compared too.
  QStringList cells(int c, int top, int bottom)
  {
    QStringList v;
    for (int r = top; r <= bottom; ++r) v << main->sheet.cell(r, c);
    return v;
  }
};

TEST_F(BoxcoxWindow, FindsTheExponentAndTransformsWithTheTypedOne)
{
  column(4, "A", {"1", "2", "4", "8"});
  column(5, "B", {"", "3", "?", "5"});
  main->undosave(true);
  // The arguments are top row, left column, bottom row, right column: rows 3 to 6 of columns 4 and
  // 5.
  main->selectrange(3, 4, 6, 5);
  TboxcoxForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Box-Cox transformation");
  EXPECT_TRUE(scripted().messages.empty()) << "all values positive: no shift";
  // The exponent as shown, and the log-likelihood of exactly that.
  const TarrayD v{0, 1, 2, 4, 8, 3, 5};
  double lambda = 0, minimum = 0;
  // The values start at index 1 behind a filler 0, column A before column B, with the empty and
  // "?" cells left out, hence a count of 6.
  ASSERT_TRUE(boxcox::optimizelambda(v, 6, lambda, minimum));
  EXPECT_EQ(f->lambdaEdit->text().toStdString(), formatgeneral(lambda, 6));
  double shown = 0;
  ASSERT_TRUE(parsenumber(f->lambdaEdit->text().toStdString(), shown));
  // The window must hold the rounded number it displays, not the optimizer's full-precision one.
  EXPECT_EQ(f->lambdaval, shown);
  EXPECT_EQ(f->loglikeLabel->text().toStdString(), formatgeneral(-boxcox::func(v, 6, shown), 6));

  type(f, "0");
  EXPECT_EQ(f->lambdaval, 0);
  EXPECT_EQ(f->loglikeLabel->text().toStdString(), formatgeneral(-boxcox::func(v, 6, 0), 6));
  QTest::mouseClick(f->computeButton, Qt::LeftButton);
  // Exponent 0 means the natural logarithm: 2 gives 0.693.
  EXPECT_EQ(cells(4, 3, 6), (QStringList{"0", "0.693147180559945", "1.38629436111989", "2.07944154167984"}));
  EXPECT_EQ(cells(5, 3, 6), (QStringList{"", "1.09861228866811", "?", "1.6094379124341"}));
  EXPECT_TRUE(main->dirtyflag);
  EXPECT_FALSE(f->isVisible()) << "closed after Transform";
  choose("undoMenuItem");
  EXPECT_EQ(cells(4, 3, 6), (QStringList{"1", "2", "4", "8"}));
}

TEST_F(BoxcoxWindow, TypedExponents)
{
  column(4, "A", {"1", "2", "4", "8"});
  main->selectrange(3, 4, 6, 4);
  TboxcoxForm* f = open();
  const QString label = f->loglikeLabel->text();
  const double before = f->lambdaval;
  const struct {
    const char* text;
    const char* message;
  } refused[] = {{"5", "Lambda must be between -4 and 4"}, {"abc", "Invalid numerical value"}};
  for (const auto& c : refused) {
    // Messages accumulate, so each refusal needs a cleared list to match exactly one text.
    scripted().clear();
    type(f, QString::fromLatin1(c.text));
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(f->lambdaval, before);
    EXPECT_EQ(f->loglikeLabel->text(), label);
  }
  scripted().clear();
  type(f, "4");
  EXPECT_EQ(f->lambdaval, 4);
  EXPECT_EQ(f->loglikeLabel->text(), "not computable") << "the edge of the range has no likelihood";
  // A lone minus sign is taken as 0 without a message, while the label keeps its text from
  // exponent 4.
  type(f, "-");
  EXPECT_EQ(f->lambdaval, 0);
  EXPECT_EQ(f->loglikeLabel->text(), "not computable") << "the label stays";
  type(f, "1");
  QTest::mouseClick(f->computeButton, Qt::LeftButton);
  // Exponent 1 gives (x - 1) / 1, so 8 becomes 7.
  EXPECT_EQ(cells(4, 3, 6), (QStringList{"0", "1", "3", "7"}));
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(BoxcoxWindow, ShiftWarningAndRefusals)
{
  column(4, "A", {"-1", "0", "3"});
  main->selectrange(3, 4, 5, 4);
  TboxcoxForm* f = open();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Adding 2 to avoid zero or negative input values"});
  type(f, "1");
  QTest::mouseClick(f->computeButton, Qt::LeftButton);
  // The shift stays in the result: -1, 0, 3 become 1, 2, 5, and exponent 1 then subtracts 1.
  EXPECT_EQ(cells(4, 3, 5), (QStringList{"0", "1", "4"}));

  scripted().clear();
  // Only one of the three selected cells holds a value, which is too few.
  column(6, "C", {"7"});
  main->selectrange(3, 6, 5, 6);
  TboxcoxForm* g = open();
  EXPECT_FALSE(g->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two values required"});
  EXPECT_EQ(main->sheet.cell(3, 6), "7");
}

} // namespace
