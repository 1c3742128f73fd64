#pragma once
// The main window of the plot window tests, drawing with the fixed font, and counts of the graph
// objects a window built.

#include <QAction>
#include <QApplication>

#include <cmath>

#include "ScriptedDialogs.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/PlotWindow.h"

class PlotSheet : public MainWindowTest {
protected:
  void SetUp() override
  {
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    MainWindowTest::SetUp();
  }
};

// A plot whose viewport must be drawn to one scale across and up (round pies, an equilateral
// triangle) keeps it in a wide, a tall, a small and a large window: over the whole viewport the
// two scales differ by less than a pixel, and the bitmap is the paint box's size.
inline void expectonescale(PlotWindow* w)
{
  for (const QSize size : {QSize(1400, 480), QSize(560, 1100), QSize(300, 250), QSize(1000, 800)}) {
    w->resize(size);
    QApplication::processEvents();
    const grcontextP g = w->graph();
    const double across = g->xscaleend - g->xscalestart, up = g->yscaleend - g->yscalestart;
    EXPECT_LT(std::fabs(g->scalex - g->scaley) * std::max(across, up), 1.0)
        << size.width() << " x " << size.height() << ": " << g->scalex << " and " << g->scaley << " pixels a unit";
    EXPECT_EQ(g->bitmap.size(), w->PaintBox1->size());
    EXPECT_GT(g->scalex, 0);
  }
}
