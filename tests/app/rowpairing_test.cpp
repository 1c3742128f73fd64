// The windows that pair two columns pair them by sheet row, and the plots of several columns place
// each value at its own row. x fills rows 1..40 and y rows 2..41:
// spans of equal length that start one row apart, which once paired every x with the y of the
// next row. Each window must show exactly what it shows when both spans cover rows 1..41, the
// rows holding only one value marked missing with "?".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <vector>

#include "numerics/random.h"
#include "ScriptedDialogs.h"
#include "graphics/grcontext.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

constexpr int count = 40;

// The value of column j in sheet data row r (1-based): increasing times from 7 to 284 (also
// angles), values between 5 and 85 (also plunges), positive errors.
QString value(int j, int r)
{
  switch (j % 2) {
  case 0: return QString::number(7 * r + (r * r) % 5);
  default: return QString::number(std::round(4500 + 4000 * std::sin(0.9 * r + j)) / 100);
  }
}

// Everything the open windows show: texts, and where their graphs draw what.
QString showntext()
{
  QString s;
  for (QWidget* w : openforms()) {
    for (auto* g : w->findChildren<ResultGrid*>()) s += g->text() + '\n';
    for (auto* r : w->findChildren<ReportView*>()) s += r->report() + '\n';
    for (auto* l : w->findChildren<QLabel*>()) s += l->text() + '\n';
    for (auto* e : w->findChildren<QLineEdit*>()) s += e->text() + '\n';
    for (auto* v : w->findChildren<GraphView*>()) {
      grcontextP g = v->graph();
      if (!g) continue;
      s += g->title + g->xlabeltext + g->ylabeltext + g->xlabelstringlist.join(' ') + '\n';
      grforeachobject(*g, [&s](const grobject& object) {
        const grobject* const o = &object;
        s += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 ").arg(static_cast<int>(o->otyp)).arg(o->x1).arg(o->y1).arg(o->x2).arg(o->y2).arg(o->Color).arg(o->symbol).arg(o->text);
        for (std::size_t k = 0; k < o->pointlistx.size(); ++k) s += QStringLiteral("%1,%2 ").arg(o->pointlistx[k]).arg(o->pointlisty[k]);
        s += '\n';
      });
    }
  }
  return s + scripted().messageTexts().join('\n');
}

class RowPairing : public MainWindowTest {
protected:
  // columns columns, the odd ones (y, y error) one row lower; padded: both spans cover rows
  // 1..count + 1, "?" where a column has no value. Rows 5 and 9 are red, to follow the attributes.
  QString run(const char* item, int columns, bool padded, const std::function<void()>& then)
  {
    for (int j = 0; j < columns; ++j) {
      const int c = 4 + j, shift = j % 2;
      main->sheet.setcell(2, c, QStringLiteral("c%1").arg(j + 1));
      for (int r = 1; r <= count + 1; ++r) {
        const bool filled = r > shift && r <= count + shift;
        if (filled || padded) main->sheet.setcell(2 + r, c, filled ? value(j, r) : QStringLiteral("?"));
      }
    }
    main->sheet.setcell(2 + 5, 1, QStringLiteral("Red"));
    main->sheet.setcell(2 + 9, 1, QStringLiteral("Red"));
    main->selectrange(3, 4, 3 + count, 3 + columns);
    choose(item);
    settle();
    if (then) then();
    settle();
    const QString shown = showntext();
    TearDown();
    SetUp();
    return shown;
  }
};

void click(const char* button)
{
  for (QWidget* w : openforms())
    if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button))) {
      b->click();
      return;
    }
  ADD_FAILURE() << button;
}

template <class T>
T* child(const char* name)
{
  for (QWidget* w : openforms())
    if (auto* c = w->findChild<T*>(QString::fromLatin1(name))) return c;
  ADD_FAILURE() << name;
  return nullptr;
}

TEST_F(RowPairing, WindowsPairTwoColumnsBySheetRow)
{
  const struct {
    const char* item;
    int columns = 2;
    std::function<void()> then = {};
  } cases[] = {
      {"MenuItemSpectral"},
      {"MenuItemRedfit", 2, [] { click("computeButton"); }},
      {"MenuItemWaveletUnequal"},
      {"MenuItemCrosscorr"},
      {"MenuItemNeighbour"},
      {"MenuItemRipley"},
      {"MenuItemCorrlength"},
      {"MenuItemMST"},
      {"MenuItemPointalign"},
      {"MenuItemKerneldens2d", 2, [] { click("computeButton"); }},
      {"MenuItemCirccorr"},
      {"MenuItemSpherical"},
      {"MenuItemLinmod"},
      {"MenuItemGlim"},
      {"MenuItemPolynomial"},
      {"MenuItemNonlinear"},
      {"MenuItemSinusoidal"},
      {"MenuItemDeboor"},
      {"MenuItemTwosamplepaired"},
      {"XYGraph"},
      {"XYGraphError", 4},
      {"MenuItemPolar"},
      // One column below the other: each value keeps its own row's place, label, symbol and colour.
      {"Graph", 2, [] { child<QCheckBox>("xlabelsCheck")->setChecked(true); }},
      {"MenuItemPiechart", 2, [] { child<QCheckBox>("rowlabelsCheck")->setChecked(true); }},
      {"Boxplot", 2, [] { child<QComboBox>("typeComboBox")->setCurrentIndex(3); }},   // jitter plot, no jitter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The same draws for both runs: the paired tests' Monte Carlo takes the platform generator,
    // seeded from the clock, whose p of about 1e-5 differs by a hit from run to run.
    seedPlatformRandom(7);
    const QString padded = run(c.item, c.columns, true, c.then);
    seedPlatformRandom(7);
    const QString shifted = run(c.item, c.columns, false, c.then);
    EXPECT_FALSE(padded.trimmed().isEmpty());
    EXPECT_EQ(shifted.toStdString(), padded.toStdString());
  }
}

} // namespace
