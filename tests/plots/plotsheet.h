#pragma once
// The main window of the plot window tests, drawing with the fixed font, and counts of the graph
// objects a window built.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cmath>

#include "ScriptedDialogs.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/PlotWindow.h"
#include "widgets/graphprefForm.h"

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

// "Size (pixels)" of the graph settings: the picture takes the size asked for, on screen and in
// every export, and the boxes keep it; inside it the viewport the plot set is drawn to one scale
// across and up, filling the picture one way and centred, the rest blank. A resize of the window
// afterwards gives the view its shape again.
inline void expectaskedsize(PlotWindow* w, QSize asked)
{
  SCOPED_TRACE(testing::Message() << asked.width() << " x " << asked.height());
  TgraphprefForm* pref = w->PaintBox1->preferences();
  pref->init();
  pref->show();
  pref->widthNumberBox->setValue(asked.width());
  pref->heightNumberBox->setValue(asked.height());
  QApplication::processEvents();
  const grcontextP g = w->graph();
  EXPECT_EQ(g->bitmap.size(), asked);
  EXPECT_EQ(w->PaintBox1->size(), asked);
  EXPECT_EQ(QSize(pref->widthNumberBox->value(), pref->heightNumberBox->value()), asked);
  EXPECT_NEAR(g->scalex, g->scaley, 1e-9 * g->scalex);
  const double across = (g->setx1 - g->setx0) * g->scalex / g->width, up = (g->sety1 - g->sety0) * g->scaley / g->height;
  EXPECT_NEAR(std::max(across, up), 1, 1e-9);
  EXPECT_NEAR(((g->setx0 + g->setx1) / 2 - g->xscalestart) * g->scalex + 60, asked.width() / 2.0, 0.5);
  EXPECT_NEAR(g->height - ((g->sety0 + g->sety1) / 2 - g->yscalestart) * g->scaley + 70, asked.height() / 2.0, 0.5);
  QTemporaryDir dir;
  QString error;
  const QString png = dir.filePath(QStringLiteral("g.png")), svg = dir.filePath(QStringLiteral("g.svg")),
                pdf = dir.filePath(QStringLiteral("g.pdf"));
  ASSERT_TRUE(grsavegraph(g, png, GrFormat::Png, error)) << error.toStdString();
  ASSERT_TRUE(grsavegraph(g, svg, GrFormat::Svg, error)) << error.toStdString();
  ASSERT_TRUE(grsavegraph(g, pdf, GrFormat::Pdf, error)) << error.toStdString();
  EXPECT_EQ(QImage(png).size(), asked);
  auto contents = [](const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray box = QByteArray::number(asked.width()) + ' ' + QByteArray::number(asked.height());
  EXPECT_TRUE(contents(svg).contains("viewBox=\"0 0 " + box + '"'));
  EXPECT_TRUE(contents(pdf).contains("/MediaBox [0 0 " + box + ']'));
  pref->hide();
  w->resize(w->size() + QSize(10, 10));
  QApplication::processEvents();
  EXPECT_NE(g->bitmap.size(), asked);
  EXPECT_EQ(g->bitmap.size(), w->PaintBox1->size());
}

// A small window never shows an empty canvas: it draws what fits, or the view says that it is too
// small for the graph.
inline void expectnotblank(PlotWindow* w)
{
  for (const QSize size : {QSize(250, 200), QSize(300, 250)}) {
    w->resize(size);
    QApplication::processEvents();
    const QImage shown = w->PaintBox1->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 160;
    EXPECT_GT(ink, 30) << size.width() << " x " << size.height() << ": a view of " << shown.width() << " x " << shown.height();
  }
}
