// The ARMA, simple smoothers and FIR filter windows through the menu: their labels, grids and
// option handling, and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/armaForm.h"
#include "analyses/timeseries/filterForm.h"
#include "analyses/timeseries/smoothForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/graphprefForm.h"

namespace {

// Drives three analysis windows from data typed into the main sheet. A test fills a column,
// selects its cells, opens the window through its menu item, changes widgets and reads back
// labels, grids and scripted messages. Values start in sheet row 3, so 15 of them occupy rows 3 to
// 17. The message list keeps growing until it is cleared, so tests clear it before a step whose
// messages they compare exactly. Every test ends with refusals(), which relies on column 4 still
// holding that test's numeric series.
class FilterWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // numberSettings() is shared by the whole program, and expected texts such as "-23.51" are
    // compared literally, so the separator is pinned here.
    numberSettings().decimalSeparator = '.';
  }
  // Runs the menu item on two unsuitable selections. The texts must come in that order: first the
  // message for two columns, then the one for a text column.
  void refusals(const char* item, const QStringList& texts)
  {
    column(5, QStringLiteral("two"), {"1", "2", "3", "4", "5", "6"});
    column(6, QStringLiteral("t"), {"a", "b", "c", "d", "e", "f"});
    // Row 1 of the column takes its type, above the data that starts in row 3.
    main->sheet.setcell(1, 6, QStringLiteral("String"));
    // Columns 4 to 5 make a selection of two. The second pair selects column 6 alone, so it passes
    // the column count and reaches the check for text.
    const struct {
      int c1, c2;
    } sel[] = {{4, 5}, {6, 6}};
    for (int k = 0; k < 2; ++k) {
      // Clearing in each pass makes the comparison below mean exactly one message per selection.
      scripted().clear();
      main->selectrange(3, sel[k].c1, 8, sel[k].c2);
      choose(item);
      EXPECT_EQ(scripted().messageTexts(), QStringList{texts[k]}) << item;
    }
  }
};

TEST_F(FilterWindows, ArmaFitIntervalsAndRefusals)
{
  column(4, QStringLiteral("x"), {"1", "-1", "2", "0", "1", "3", "2", "2.5", "1", "0.5", "-0.5", "-1", "0", "1.5", "2"});
  main->selectrange(3, 4, 17, 4);
  TarmaForm* f = menu<TarmaForm>("MenuItemArma");
  ASSERT_TRUE(f->isVisible());
  // The two figures fit AIC = 2k - 2 logL: 47.02 + 4 gives 51.02 with two parameters. After p is
  // set to 1, 47.06 + 2 gives 49.07 up to rounding, one parameter fewer.
  EXPECT_EQ(f->lhoodLabel->text(), "-23.51");
  EXPECT_EQ(f->akaLabel->text(), "51.02");
  EXPECT_EQ(f->lastNEdit->text(), "15");
  EXPECT_EQ(f->magLabel->text(), "-");
  f->pSpin->setValue(1);
  EXPECT_EQ(f->lhoodLabel->text(), "-23.53");
  EXPECT_EQ(f->akaLabel->text(), "49.07");
  EXPECT_EQ(f->Grid2->grid().cell(0, 0), "AR");
  EXPECT_TRUE(f->Grid2->grid().cell(1, 0).startsWith("-0.27"));
  // A header and 1001 points, so row 1001 is the last one.
  EXPECT_EQ(f->Grid3->grid().rows(), 1002);
  EXPECT_EQ(f->Grid3->grid().cell(1001, 0), "1");
  EXPECT_EQ(f->Grid1->grid().cell(0, 2), "Intervention");
  EXPECT_EQ(f->Grid1->grid().cell(15, 2), "0");
  // Labels and grids stay when only the drawing changes.
  f->residualCheck->setChecked(false);
  EXPECT_EQ(f->lhoodLabel->text(), "-23.53");

  // An intervention in the last three samples has no standard error.
  scripted().clear();
  // setText() emits neither textEdited nor editingFinished, so the test calls the handler itself
  // after changing the text. Last N = 13 leaves samples 14 and 15 outside the range.
  f->lastNEdit->setText("13");
  f->lastNEditChange();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->errLabel->text(), "Not computable");
  EXPECT_EQ(f->Grid3->grid().cell(2, 1), "Not computable");
  // Out-of-range edits are reset; a range touching neither end is refused.
  f->lastNEdit->setText("3");
  // The reset goes to the series length, 15, and not to the 13 entered before. No clearing happens
  // between the two bad edits, hence two messages below.
  f->lastNEditChange();
  EXPECT_EQ(f->lastNEdit->text(), "15");
  f->firstNedit->setText("abc");
  f->firstNeditChange();
  EXPECT_EQ(f->firstNedit->text(), "1");
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Invalid value", "Invalid value"}));
  scripted().clear();
  // 5 to 15 still touches the last sample and passes without a message; the edit to 12 then
  // detaches the range from both ends.
  f->firstNedit->setText("5");
  f->firstNeditChange();
  f->lastNEdit->setText("12");
  f->lastNEditChange();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Analyzed range must include one end point"});
  EXPECT_EQ(f->lhoodLabel->text(), "-");
  // 10 to 12 touches neither end, so whatever this edit reports is cleared. The reversed range 10
  // to 8 touches no end either, and the expected text shows that the order is checked first.
  f->firstNedit->setText("10");
  f->firstNeditChange();
  scripted().clear();
  f->lastNEdit->setText("8");
  f->lastNEditChange();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"First N must not be larger than Last N"});

  // A gap in the column.
  column(7, QStringLiteral("gap"), {"1", "2", "", "4", "5", "6", "7"});
  scripted().clear();
  main->selectrange(3, 7, 9, 7);
  choose("MenuItemArma");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values are not allowed in the series"});
  refusals("MenuItemArma", {"One column must be selected", "Text columns can not be tested"});
}

TEST_F(FilterWindows, SmoothersOptionsLambdaAndGraphSettings)
{
  column(4, QStringLiteral("x"), {"1", "2", "3", "10", "5"});
  main->selectrange(3, 4, 7, 4);
  TsmoothForm* f = menu<TsmoothForm>("MenuItemSmooth");
  ASSERT_TRUE(f->isVisible());
  // Moving averages over three samples, with the window cut at the ends: (1+2)/2 = 1.5, (2+3+10)/3
  // = 5, (10+5)/2 = 7.5.
  const char* average[] = {"1.5", "2", "5", "6", "7.5"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f->Grid1->grid().cell(i, 0), average[i]);
  EXPECT_FALSE(f->alphaSpin->isEnabled());
  EXPECT_FALSE(f->lambdaLabel->isEnabled());
  EXPECT_EQ(f->lambdaEdit->text(), "0.9");
  f->filtertypeCombo->setCurrentIndex(2);
  // Medians of the same windows: 2, 3, 10 gives 3 and 3, 10, 5 gives 5. The two-value windows at
  // the ends give the mean of both.
  const char* med[] = {"1.5", "2", "3", "5", "7.5"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f->Grid1->grid().cell(i, 0), med[i]);
  f->filtertypeCombo->setCurrentIndex(3);
  EXPECT_TRUE(f->alphaSpin->isEnabled());
  EXPECT_FALSE(f->avnSpin->isEnabled());

  // An invalid lambda keeps the last valid one for later computations.
  f->filtertypeCombo->setCurrentIndex(6);
  EXPECT_TRUE(f->lambdaEdit->isEnabled());
  scripted().clear();
  f->lambdaEdit->setText("x1");
  f->lambdaEditChange();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Illegal value for lambda"});
  EXPECT_DOUBLE_EQ(f->lambdaValue(), 0.9);
  // Changing the width recomputes while the edit still reads "x1", so finite results need the kept
  // 0.9. The output counts from 1.
  f->avnSpin->setValue(5);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(std::isfinite(f->output()[static_cast<std::size_t>(i)]));

  // A redraw while the graph's settings are open keeps that dialog.
  f->PaintBox1->showPreferences();
  // QPointer turns null when the dialog is deleted. It therefore tells a dialog that survived the
  // redraw from one that was replaced, and shows below that the first redraw after closing has
  // released it.
  QPointer<TgraphprefForm> pref = f->PaintBox1->preferences();
  ASSERT_TRUE(pref && pref->isVisible());
  f->origCheck->setChecked(true);
  EXPECT_TRUE(pref);
  EXPECT_EQ(f->PaintBox1->preferences(), pref.data());
  pref->close();
  f->flipCheck->setChecked(true);
  EXPECT_FALSE(pref);

  scripted().clear();
  // Two cells, one short of the minimum.
  main->selectrange(3, 4, 4, 4);
  choose("MenuItemSmooth");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 values must be given"});
  refusals("MenuItemSmooth", {"One column must be selected", "Text columns can not be tested"});
}

TEST_F(FilterWindows, FirDesignCorrectionsApplyAndRefusal)
{
  QStringList values;
  // A slow sine of about 21 samples per period plus an alternation of period 2, frequency 0.5. An
  // upper edge of 0.1 lies between the two.
  for (int i = 1; i <= 40; ++i) values << QString::number(std::sin(i * 0.3) + (i % 2 ? 0.5 : -0.5));
  column(4, QStringLiteral("signal"), values);
  main->selectrange(3, 4, 42, 4);
  TfilterForm* f = menu<TfilterForm>("MenuItemFilter");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->tapsSpin->value(), 67);
  EXPECT_DOUBLE_EQ(f->transSpin->value(), 0.02);
  EXPECT_EQ(f->Grid1->grid().rows(), 2049);
  EXPECT_EQ(f->Grid1->grid().cell(0, 1), "Gain");
  // A corrected edge is written back, and the design is the one of the corrected value.
  f->toSpin->setValue(0.49);
  EXPECT_NEAR(f->toSpin->value(), 0.478, 1e-9);
  EXPECT_NEAR(f->design().endfreq, 0.478, 1e-6);
  f->filtertypeCombo->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(f->toSpin->value(), 0.5);
  f->filtertypeCombo->setCurrentIndex(0);
  f->toSpin->setValue(0.1);

  // Filtered data shows the input until the filter is applied.
  f->plotCombo->setCurrentIndex(3);
  EXPECT_EQ(f->Grid1->grid().cell(0, 1), "Filtered");
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), QString::fromStdString(formatgeneral(std::sin(0.3) + 0.5, 5)));
  f->applyButton->click();
  // Vectors from newvector() are used from index 1, while the QStringList counts from 0. The
  // expected series is filtered with the window's own coefficients, so this checks that the button
  // applies the current design.
  TarrayD input = newvector(40);
  for (int i = 1; i <= 40; ++i) input[static_cast<std::size_t>(i)] = values[i - 1].toDouble();
  const TarrayD expected = fir::filterData(input, f->design().h);
  for (int i = 1; i <= 40; ++i) EXPECT_NEAR(f->output()[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-9);
  f->plotCombo->setCurrentIndex(2);
  // A header and the 67 taps.
  EXPECT_EQ(f->Grid1->grid().rows(), 68);
  EXPECT_EQ(f->Grid1->grid().cell(0, 1), "Coeff.");

  // Five taps, the narrowest transition, bandpass: a stopband without grid points is refused.
  f->tapsSpin->setValue(5);
  f->transSpin->setValue(0.004);
  // Messages from the two spin changes are dropped, so the one compared below belongs to the
  // switch of filter type.
  scripted().clear();
  f->filtertypeCombo->setCurrentIndex(2);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"A band is too narrow for this order - widen it or raise the order"});
  EXPECT_EQ(static_cast<int>(f->design().h.size()), 5);

  scripted().clear();
  main->selectrange(3, 4, 4, 4);
  choose("MenuItemFilter");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 values must be given"});
  refusals("MenuItemFilter", {"One column must be selected", "Text columns can not be tested"});
}

} // namespace
