// The graph preferences dialog on a graph of its own: live edits, equal axes, log axes.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <cmath>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "graphics/graphics.h"
#include "numerics/numbers.h"
#include "widgets/graphprefForm.h"
#include "widgets/GraphView.h"

TEST(GraphPreferences, EqualAxesWidensOneRange)
{
  struct Case { int w, h; double xs, xe, ys, ye; };
  const Case cases[] = {{520, 340, -5, 15, 0, 10}, {320, 540, 0, 10, -5, 15}};
  for (const Case& c : cases) {
    QWidget window;
    GraphView view(&window);
    view.resize(c.w, c.h);
    grcontextP g = view.graph();
    g->xscalestart = 0;
    g->xscaleend = 10;
    g->yscalestart = 0;
    g->yscaleend = 10;
    view.redraw();
    TgraphprefForm* pref = view.preferences();
    pref->init();
    pref->equalButton->click();
    EXPECT_DOUBLE_EQ(g->xscalestart, c.xs);
    EXPECT_DOUBLE_EQ(g->xscaleend, c.xe);
    EXPECT_DOUBLE_EQ(g->yscalestart, c.ys);
    EXPECT_DOUBLE_EQ(g->yscaleend, c.ye);
    EXPECT_EQ(pref->xstartEdit->text().toDouble(), c.xs);
  }
  // Across nearly all the numbers, where end - start exceeds the doubles: the other axis widens
  // to match, and the graph still draws.
  QWidget window;
  GraphView view(&window);
  view.resize(520, 340);
  grcontextP g = view.graph();
  g->xscalestart = -1e308;
  g->xscaleend = 1e308;
  g->yscalestart = -1;
  g->yscaleend = 1;
  view.redraw();
  TgraphprefForm* pref = view.preferences();
  pref->init();
  pref->equalButton->click();
  EXPECT_EQ(g->xscaleend, 1e308);
  EXPECT_DOUBLE_EQ(g->yscaleend, 5e307);
  EXPECT_DOUBLE_EQ(g->yscalestart, -5e307);
  EXPECT_TRUE(grcannotdraw(g).isEmpty());
}

TEST(GraphPreferences, OpeningChangesNothingAndLogRescales)
{
  QWidget window;
  GraphView view(&window);
  view.resize(400, 300);
  grcontextP g = view.graph();
  gradddot(g, 1, 3, 2, 0xFF000000u);
  gradddot(g, 37, 7, 2, 0xFF000000u);
  g->xscalestart = 0;
  g->xscaleend = 50;
  g->yscalestart = 0;
  g->yscaleend = 10;
  g->font = QStringLiteral("No Such Font Family");
  g->symbolsize = 2.5;
  view.redraw();
  TgraphprefForm* pref = view.preferences();
  pref->init();
  EXPECT_EQ(g->font, QStringLiteral("No Such Font Family"));
  EXPECT_EQ(g->symbolsize, 2.5);
  EXPECT_EQ(pref->symbolsizeSpin->value(), 5);
  EXPECT_EQ(g->xscaleend, 50);
  EXPECT_FALSE(pref->basketButton->isEnabled());
  pref->symbolsizeSpin->setValue(3);
  EXPECT_EQ(g->symbolsize, 1.5);
  // Log x: the x range from 0 is scaled anew with nice limits; y keeps the range it had.
  pref->logxCheck->setChecked(true);
  EXPECT_TRUE(g->logx);
  EXPECT_DOUBLE_EQ(g->yscalestart, 0);
  EXPECT_DOUBLE_EQ(g->yscaleend, 10);
  EXPECT_DOUBLE_EQ(g->xscalestart, 0);
  EXPECT_DOUBLE_EQ(g->xscaleend, 2);
  // The height box sizes the owning window so that the paint box gets the height asked for.
  window.resize(500, 400);
  view.setGeometry(0, 0, 450, 380);
  pref->heightNumberBox->setValue(310);
  EXPECT_EQ(window.height(), 330);
}

// The range edits show the viewport in the axes' general format, from the start of their text: no
// single-precision noise ("-0.300000004470348"), no tail of a long number ("80.977443609023"),
// and a number within a hundred-thousandth of the axis's length of the viewport's. A number being
// typed stays as typed; a reversed range typed there makes the graph say why it is not drawn.
TEST(GraphPreferences, RangeEditsShowTheViewportAsTheAxesWriteIt)
{
  struct Case {
    const char* name;
    std::function<void(grcontextP)> set;
    const char *xs, *xe;  // texts expected, or empty for any faithful one
  };
  const Case cases[] = {
      {"autoscaled", [](grcontextP g) {
         gradddot(g, -0.25, 1, 2, 0xFF000000u);
         gradddot(g, 0.28, 2, 2, 0xFF000000u);
         grautoscale(g, true, true);
       }, "-0.3", "0.3"},
      {"one scale, as pies are drawn", [](grcontextP g) {
         g->onescale = true;
         g->xscalestart = -180;
         g->xscaleend = 580;
         g->yscalestart = -180;
         g->yscaleend = 201.95488721804512;
       }, "", ""},
      {"narrow far from zero", [](grcontextP g) {
         g->xscalestart = 1000.0001;
         g->xscaleend = 1000.0002;
       }, "1000.0001", "1000.0002"},
      {"tiny", [](grcontextP g) {
         g->xscalestart = 1e-300;
         g->xscaleend = 3.5e-300;
       }, "1E-300", "3.5E-300"},
      {"across nearly all numbers", [](grcontextP g) {
         g->xscalestart = -1e308;
         g->xscaleend = 1e308;
       }, "-1E308", "1E308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    GraphView view(&window);
    view.resize(400, 300);
    grcontextP g = view.graph();
    TgraphprefForm* pref = view.preferences();
    c.set(g);
    view.redraw();
    pref->init();
    const struct {
      QLineEdit* edit;
      double value, start, end;
    } edits[] = {{pref->xstartEdit, g->xscalestart, g->xscalestart, g->xscaleend},
                 {pref->xendEdit, g->xscaleend, g->xscalestart, g->xscaleend},
                 {pref->ystartEdit, g->yscalestart, g->yscalestart, g->yscaleend},
                 {pref->yendEdit, g->yscaleend, g->yscalestart, g->yscaleend}};
    for (const auto& e : edits) {
      SCOPED_TRACE(e.edit->objectName().toStdString() + " " + e.edit->text().toStdString());
      EXPECT_EQ(e.edit->cursorPosition(), 0);
      EXPECT_LE(e.edit->text().size(), 10);
      double v = 0;
      ASSERT_TRUE(parsenumber(e.edit->text().toStdString(), v));
      EXPECT_LE(std::fabs(v - e.value), 1e-5 * (e.end / 2 - e.start / 2) * 2);
    }
    if (*c.xs) {
      EXPECT_EQ(pref->xstartEdit->text(), QString::fromLatin1(c.xs));
    }
    if (*c.xe) {
      EXPECT_EQ(pref->xendEdit->text(), QString::fromLatin1(c.xe));
    }
  }

  QWidget window;
  GraphView view(&window);
  view.resize(400, 300);
  grcontextP g = view.graph();
  gradddot(g, 1, 1, 2, 0xFF000000u);
  g->xscaleend = 10;
  view.redraw();
  TgraphprefForm* pref = view.preferences();
  pref->init();
  pref->xendEdit->setText(QStringLiteral("1.50"));
  EXPECT_EQ(g->xscaleend, 1.5);
  EXPECT_EQ(pref->xendEdit->text(), QStringLiteral("1.50"));
  pref->xstartEdit->setText(QStringLiteral("2"));
  EXPECT_EQ(g->xscalestart, 2);
  EXPECT_FALSE(grcannotdraw(g).isEmpty());
  int ink = 0;
  for (int y = 0; y < g->bitmap.height(); ++y)
    for (int x = 0; x < g->bitmap.width(); ++x) ink += g->bitmap.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 100);
  pref->xstartEdit->setText(QStringLiteral("0"));
  EXPECT_TRUE(grcannotdraw(g).isEmpty());
}
