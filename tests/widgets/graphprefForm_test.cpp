// The graph preferences dialog on a graph of its own: live edits, equal axes, log axes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "graphics/graphics.h"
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
  // Log x: nice limits on x, the plain extent on y.
  pref->logxCheck->setChecked(true);
  EXPECT_TRUE(g->logx);
  EXPECT_DOUBLE_EQ(g->yscalestart, 3);
  EXPECT_DOUBLE_EQ(g->yscaleend, 7);
  EXPECT_DOUBLE_EQ(g->xscalestart, 0);
  EXPECT_DOUBLE_EQ(g->xscaleend, 2);
  // The height box sizes the owning window so that the paint box gets the height asked for.
  window.resize(500, 400);
  view.setGeometry(0, 0, 450, 380);
  pref->heightNumberBox->setValue(310);
  EXPECT_EQ(window.height(), 330);
}
