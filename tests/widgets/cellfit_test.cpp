// Numbers in cells too narrow for them keep their exponent and integer digits: they give up
// significant digits, rounded, or show "###"; other text is cut with "…". Result grids draw them
// so and show the whole number in a tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <cmath>
#include <QStyle>

#include "celltooltip.h"
#include "widgets/ResultGrid.h"
#include "widgets/cellfit.h"

namespace {

TEST(CellFit, NumbersGiveUpDigitsNeverTheirExponent)
{
  const QFontMetricsF fm(QApplication::font());
  // Each number in a cell as wide as the text expected, so the expectation holds in any font.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"1.23456789e-05", "1.2346e-05"},
      {"-3.14159265358979e-12", "-3.14e-12"},
      {"5.627132E201", "5.63E201"},
      {"5.627132E201", "6E201"},
      {"9.99e5", "1e6"},                       // rounding carries into the exponent
      {"1.5E+007", "2E+007"},                  // the exponent written as it was
      {"2.71828e-300", "3e-300"},
      {"123.456789", "123.46"},                // fewer decimals first
      {"-1234.5678", "-1235"},
      {"2,718281828", "2,718"},                // the decimal mark the cell has
      {"123456789", "1.23E8"},                 // integer digits are never cut: an exponent instead
      {"0.000012345678", "1.235E-5"},          // more digits than 0.00001 in that room
      {"0.96", "1.0"},
      {"1.000000000e-05", "1e-05"},
      {"1.5e-3", "1.5e-3"},                    // fits as it is
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const QString shown = QString::fromUtf8(k.shown);
    EXPECT_EQ(fitcelltext(QString::fromUtf8(k.text), fm, fm.horizontalAdvance(shown)), shown);
  }
}

// A narrow cell shows only digits the number was given, at most the 17 a double holds, and tries
// every exact form, plainly and with an exponent, before "###".
TEST(CellFit, NarrowCellsShowOnlyDigitsTheyWereGiven)
{
  const QFontMetricsF fm(QApplication::font());
  const struct {
    const char* text;
    const char* room;   // the cell is as wide as this text
    const char* shown;
  } cases[] = {
      {"0.30000000000000000000000001", "0.2999999999999999888977698", "0.3"},
      {"0.1000000000000000055511151231257827", "0.10000000000000000555", "0.1"},
      {"12345678901234567890123", "1.23457E22", "1.23457E22"},
      {"0.5E-3", "5E-4", "5E-4"},
      {"-0.5E-3", "-5E-4", "-5E-4"},
      {"1.5E-3", "0.002", "0.002"},     // as many digits plainly as with an exponent: plainly
      {"2.675", "2.68", "2.68"},        // the typed digits rounded, not the binary 2.67499...
      {"0.000", "0.0", "0.0"},
      {"1.500000", "1.5000", "1.5000"}, // zeros typed are digits given
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(fitcelltext(QString::fromUtf8(k.text), fm, fm.horizontalAdvance(QString::fromUtf8(k.room))), QString::fromUtf8(k.shown));
  }
}

TEST(CellFit, WhatCannotBeShortenedShowsHashesOrIsCut)
{
  const QFontMetricsF fm(QApplication::font());
  const auto hashes = [&](qreal width) {
    return QString(std::max(int(width / fm.horizontalAdvance(QLatin1Char('#'))), 1), QLatin1Char('#'));
  };
  const struct {
    const char* text;
    const char* room;   // the cell is this text's width less a pixel
    bool numbers;
    bool hashed;        // "###" rather than a text cut with "…"
  } cases[] = {
      {"123456789", "1E8", true, true},
      {"-0.5", "-1", true, true},          // 0 or -1 would be another number
      {"1e400", "1e40", true, true},       // beyond the doubles: no digit can be trusted
      {"1e-400", "1e-40", true, true},     // below them, read as zero
      {"12345", "1E4", true, true},
      {"Procrustes size", "Procrustes", true, false},
      {"1,234.5", "1,234", true, false},   // grouped digits are no number here
      {"123456789", "12345", false, false}, // a name made of digits, in a text column
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const QString text = QString::fromUtf8(k.text);
    const qreal width = fm.horizontalAdvance(QString::fromUtf8(k.room)) - 1;
    const QString shown = fitcelltext(text, fm, width, k.numbers);
    if (k.hashed) {
      EXPECT_EQ(shown, hashes(width));
    } else {
      EXPECT_EQ(shown, fm.elidedText(text, Qt::ElideRight, width));
      EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    }
  }
}

// A result grid draws a number that does not fit as its shorter form: the cell shows the same
// pixels as a cell that holds that form, and its tooltip the whole number.
TEST(CellFit, ResultGridsDrawTheShortFormAndTellTheWholeNumber)
{
  for (bool painter : {false, true}) {
    SCOPED_TRACE(painter ? "with a cell painter" : "plain");
    ResultGrid view;
    if (painter) view.setCellPainter([](QPainter*, const QRect&, int, int) { return false; });
    CellGrid& g = view.grid();
    {
      CellGridUpdate update(g);
      g.setSize(2, 3);
      g.setCell(1, 1, QStringLiteral("5.627132E201"));
      g.setCell(1, 2, QStringLiteral("5.63E201"));
    }
    const QFontMetricsF fm(view.font());
    // Room for the short form, less than a digit more: the style's margins either side and the
    // grid line.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int width = int(std::ceil(fm.horizontalAdvance(QStringLiteral("5.63E201")))) + 2 * margin + 1 + 2;
    view.setColumnWidth(0, width);
    view.setColumnWidth(1, width);
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    view.selectionModel()->clearCurrentIndex();   // no focus frame on either cell
    const QModelIndex whole = view.model()->index(0, 0), shortform = view.model()->index(0, 1);
    const QImage drawn = view.viewport()->grab(view.visualRect(whole)).toImage();
    const QImage expected = view.viewport()->grab(view.visualRect(shortform)).toImage();
    EXPECT_TRUE(drawn == expected);
    EXPECT_EQ(celltooltip(&view, whole), "5.627132E201");
    EXPECT_EQ(celltooltip(&view, shortform), "") << "a number that fits needs no tooltip";
  }
}

} // namespace
