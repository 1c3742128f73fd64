// The combine errors window through the menu: mean and error, the range shown with 4 digits but
// used in full, the bin and range controls, and every refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/univariate/combineErrorsForm.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "mainwindowtest.h"

namespace {

class CombineErrorsWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "length", {"10", "12"});
    column(5, "sd", {"1", "2"});
    column(6, "mass", {"1.23456", "3.5", "", "4.25", "9.87654"});
    column(7, "sdmass", {"0.5", "1", "0", "0.8", "2"});
    column(8, "flat", {"5", "5", "5"});
    column(9, "sdflat", {"1", "1", "1"});
    column(10, "zero", {"1", "2"});
    column(11, "sdzero", {"1", "0"});
    column(12, "lone", {"", "", "3"});
    column(13, "sdlone", {"1", "2", ""});
  }
  TcombineErrorsForm* run() { return menu<TcombineErrorsForm>("MenuItemCombineErrors"); }
  // The bars of the histogram (layer 1) in one graph.
  int bars(TcombineErrorsForm* f) { return countkind(f->graph(), otype::Rec); }
};

TEST_F(CombineErrorsWindow, MeanErrorAndTheRangeInForce)
{
  main->selectcolumns({4, 5});
  TcombineErrorsForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Combine errors"));
  EXPECT_EQ(form->meanLabel->text(), QStringLiteral("10.4"));
  EXPECT_EQ(form->stdLabel->text(), QStringLiteral("0.89443"));
  EXPECT_EQ(form->graph()->xlabeltext, QStringLiteral("length"));
  EXPECT_EQ(form->graph()->ylabeltext, QStringLiteral("Frequency"));
  form->flipCheck->setChecked(true);
  EXPECT_EQ(form->graph()->xlabeltext, QStringLiteral("Frequency"));

  // The row with a missing value is left out, its zero deviation unseen; the limits show 4
  // digits and keep all of theirs.
  main->selectcolumns({6, 7});
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->startEdit->text(), QStringLiteral("1.235"));
  EXPECT_EQ(form->endEdit->text(), QStringLiteral("9.877"));
  EXPECT_EQ(form->startbin, 1.23456);
  EXPECT_EQ(form->endbin, 9.87654);
  const TarrayI counts = grhistcounts(TarrayD{0, 1.23456, 3.5, 4.25, 9.87654}, form->numbins, form->startbin, form->endbin);
  int total = 0;
  for (int k = 1; k <= form->numbins; ++k) total += counts[static_cast<std::size_t>(k)];
  EXPECT_EQ(total, 4) << "the largest value stays in the last bin";

  form->binsSpin->setValue(5);
  EXPECT_EQ(form->numbins, 5);
  // A typed limit is used as typed and left as typed.
  form->startEdit->setText("1.000001");
  EXPECT_EQ(form->startbin, 1.000001);
  EXPECT_EQ(form->startEdit->text(), QStringLiteral("1.000001"));
  form->startEdit->setText("abc");
  EXPECT_EQ(form->startbin, 1.000001);
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CombineErrorsWindow, RefusalsOfTheSelectionAndTheRange)
{
  main->selectcolumns({4});
  TcombineErrorsForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns required"});
  EXPECT_FALSE(form->isVisible());
  const struct {
    std::vector<int> columns;
    const char* message;
  } cases[] = {
      {{8, 9}, "No spread in data"},
      {{10, 11}, "Standard deviations must be positive"},
      {{12, 13}, "No row holds both a value and its standard deviation"},
      {{4, 5, 6}, "Two columns required"},
  };
  for (const auto& c : cases) {
    scripted().clear();
    main->selectcolumns(c.columns);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_FALSE(form->isVisible()) << c.message;
  }
  scripted().clear();
  main->selectrange(3, 4, 3, 5);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More than one value must be given"});

  // An open window keeps its picture; a start equal to the end is refused, one beyond it passed over.
  scripted().clear();
  main->selectcolumns({4, 5});
  run();
  ASSERT_TRUE(form->isVisible());
  main->selectcolumns({8, 9});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No spread in data"});
  EXPECT_EQ(form->meanLabel->text(), QStringLiteral("10.4"));
  scripted().clear();
  form->startEdit->setText("12");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No spread in data"});
  EXPECT_EQ(form->startbin, 10);
  form->startEdit->setText("13");
  EXPECT_EQ(form->startbin, 10);
  EXPECT_GT(bars(form), 0);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
}

} // namespace
