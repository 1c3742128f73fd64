// "XY with error bars", "Bubble plot", "Pie chart" and "Stacked chart" as the user meets them:
// the menu command, an option change, and a refused second selection that leaves the window with
// its graph.
#include "messagerule.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "plotsheet.h"
#include "plots/bubbleplotForm.h"
#include "plots/graphXYerrorForm.h"
#include "plots/piechart.h"
#include "plots/piechartForm.h"
#include "plots/stackedchartForm.h"
#include "widgets/GraphView.h"
#include "widgets/graphprefForm.h"

class ChartWindows : public PlotSheet {
protected:
  void SetUp() override
  {
    PlotSheet::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    column(4, QStringLiteral("site"), {"a", "b", "a"});
    column(5, QStringLiteral("x"), {"1", "2", "3"});
    column(6, QStringLiteral("y"), {"4", "6", "5"});
    column(7, QStringLiteral("ex"), {"0.5", "0", "1"});
    column(8, QStringLiteral("ey"), {"1", "?", "2"});
    column(9, QStringLiteral("long"), {"1", "2", "3", "4"});
    column(10, QStringLiteral("empty"), {});
    column(11, QStringLiteral("more"), {"1", "2"});
  }
};

TEST_F(ChartWindows, ErrorBars)
{
  main->selectcolumns({4});
  auto* w = menu<TgraphXYerrorForm>("XYGraphError");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No data selected")});
  EXPECT_FALSE(w->isVisible());
  scripted().clear();

  main->selectcolumns({4, 5, 6, 7, 8});
  menu<TgraphXYerrorForm>("XYGraphError");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("XY graph with error bars"));
  EXPECT_EQ(countkind(w->graph(), otype::Horibarline), 2);
  EXPECT_EQ(countkind(w->graph(), otype::Vertbarline), 2);
  w->flipCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Horibarline), 2);
  EXPECT_TRUE(w->graph()->flipaxes);
  w->lineRadioButton->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polyline), 1);
  w->labelsCheck->setChecked(true);
  EXPECT_TRUE(ofkind(w->graph(), otype::Txt)[0]->visible);

  // Three columns are refused; the window keeps its graph and its options redraw it.
  main->selectcolumns({5, 6, 7});
  menu<TgraphXYerrorForm>("XYGraphError");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Multiple of four columns required (x, y, x err, y err)")});
  EXPECT_TRUE(w->isVisible());
  w->mstCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Line), 2);
  EXPECT_EQ(countkind(w->graph(), otype::Vertbarline), 2);
  scripted().clear();

  // Columns of unequal length close the window.
  QPointer<TgraphXYerrorForm> open = w;
  main->selectcolumns({5, 6, 7, 9});
  menu<TgraphXYerrorForm>("XYGraphError");
  EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{QStringLiteral("Columns of different lengths")});
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
}

TEST_F(ChartWindows, BubblePlot)
{
  main->selectcolumns({5, 6, 7});
  auto* w = menu<TbubbleplotForm>("Bubble");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Bubble plot"));
  EXPECT_EQ(w->graph()->xlabeltext, QStringLiteral("x"));
  ASSERT_EQ(countkind(w->graph(), otype::Bubble), 3);
  EXPECT_NEAR(ofkind(w->graph(), otype::Bubble)[0]->r, 0.01, 1e-12); // slider 0: z 1 times 0.01
  w->bubbleComboTrackBar->setValue(50);
  EXPECT_NEAR(ofkind(w->graph(), otype::Bubble)[0]->r, 1, 1e-12);
  w->colorCheck->setChecked(true);
  EXPECT_FALSE(w->subtractCheck->isEnabled());
  EXPECT_TRUE(w->graph()->colorscale);
  EXPECT_EQ(ofkind(w->graph(), otype::Bubble)[0]->r, 50);
  w->colorCheck->setChecked(false);
  EXPECT_TRUE(w->subtractCheck->isEnabled());
  EXPECT_FALSE(w->graph()->colorscale);

  main->selectcolumns({5, 6});
  menu<TbubbleplotForm>("Bubble");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("3 columns required")});
  EXPECT_TRUE(w->isVisible());
  w->subtractCheck->setChecked(true);
  EXPECT_EQ(ofkind(w->graph(), otype::Bubble)[0]->r, 1); // 1 - 0 from the kept rows
  EXPECT_EQ(countkind(w->graph(), otype::Bubble), 3);
}

TEST_F(ChartWindows, PieChart)
{
  main->selectcolumns({5, 6});
  auto* w = menu<TpiechartForm>("MenuItemPiechart");
  // The names of the columns are laid out for the picture's size, once the window has its own.
  QApplication::processEvents();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Pie chart"));
  grcontextP g = w->graph();
  EXPECT_FALSE(g->axes);
  EXPECT_FALSE(g->frame);
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(countkind(g, otype::Sector), 6);
  EXPECT_EQ(countkind(g, otype::TxtCenter), 2);
  ASSERT_EQ(w->explodeCombo->count(), 4);
  EXPECT_EQ(w->explodeCombo->itemText(0), QStringLiteral("None"));
  // The pies stay round at every window size, for one pie as for two or five.
  expectonescale(w);

  // Settings made in "Graph settings" survive an option change.
  w->graph()->axes = true;
  w->explodeCombo->setCurrentIndex(2);
  EXPECT_TRUE(w->graph()->axes);
  int out = 0;
  for (const grobject* s : ofkind(w->graph(), otype::Sector))
    if (s->y1r != 0) ++out;
  EXPECT_EQ(out, 2); // position 2 of both pies
  w->legendCheck->setChecked(false);
  EXPECT_FALSE(w->graph()->legend);

  main->selectcolumns({5, 6, 7, 8, 9, 11});
  menu<TpiechartForm>("MenuItemPiechart");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Max 5 columns")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->explodeCombo->count(), 4);
  w->doughCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Bubble), 2);
  EXPECT_EQ(countkind(w->graph(), otype::Sector), 6);

  // A new run keeps the graph settings too.
  main->selectcolumns({9});
  menu<TpiechartForm>("MenuItemPiechart");
  EXPECT_TRUE(w->graph()->axes);
  EXPECT_EQ(countkind(w->graph(), otype::Sector), 4);
  EXPECT_EQ(countkind(w->graph(), otype::TxtCenter), 0);
  EXPECT_EQ(w->explodeCombo->count(), 5);
  expectonescale(w);
  main->selectcolumns({5, 6, 7, 9, 11});
  menu<TpiechartForm>("MenuItemPiechart");
  EXPECT_EQ(countkind(w->graph(), otype::TxtCenter), 5);
  expectonescale(w);
}

// "Size (pixels)" makes the picture the size asked for, the pies round in its middle; a small
// window draws what fits; the names of the columns stand clear above the pies at every size,
// exploded or not, in a small font or a large one (set in the graph settings).
TEST_F(ChartWindows, PieAtEverySize)
{
  main->selectcolumns({9});
  auto* w = menu<TpiechartForm>("MenuItemPiechart");
  expectaskedsize(w, QSize(1200, 300));
  expectnotblank(w);
  main->selectcolumns({5, 6, 7, 9, 11});
  menu<TpiechartForm>("MenuItemPiechart");
  expectaskedsize(w, QSize(1200, 300));
  expectnotblank(w);
  TgraphprefForm* pref = w->PaintBox1->preferences();
  pref->init();
  for (const bool explode : {false, true})
    for (const int font : {11, 24})
      for (const QSize size : {QSize(300, 250), QSize(540, 400), QSize(700, 330), QSize(1000, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << ", font " << font << (explode ? ", exploded" : ""));
        w->explodeCheck->setChecked(explode);
        pref->FontSizePicker1->setValue(font);
        w->resize(size);
        QApplication::processEvents();
        const grcontextP g = w->graph();
        const double h = QFontMetricsF(grfont(g->font, g->fontsize)).height();
        auto row = [g](double y) { return g->height - (y - g->yscalestart) * g->scaley + 70; };
        const std::vector<const grobject*> titles = ofkind(g, otype::TxtCenter);
        // Left out only where they would take more than half the pies' size.
        if (size.width() >= 1000 || (size.width() >= 540 && font == 11)) {
          EXPECT_EQ(titles.size(), 5u);
        }
        for (const grobject* t : titles) {
          EXPECT_LE(row(t->y1) + h / 2, row(explode ? 115 : 100) - 2);
          EXPECT_GE(row(t->y1) - h / 2, 70 - 1e-9);
          // Cut to the pies' pitch, so that the names stay apart.
          EXPECT_LE(QFontMetricsF(grfont(g->font, g->fontsize)).horizontalAdvance(t->text), 400 * g->scalex - 5) << t->text.toStdString();
        }
      }
}

// Row labels of a pie at the window's default size stand beside the pies, in the margins where
// need be, whole inside the picture, clear of every wedge and of each other: measured from the SVG
// export, with the font's own widths.
TEST_F(ChartWindows, PieRowLabelsClear)
{
  const QStringList names = {"Core A 0-10 cm", "Core A 10-20 cm", "Core B 0-10 cm", "Core B 10-20 cm", "Core C 0-10 cm", "Core C 10-20 cm"};
  for (int r = 0; r < names.size(); ++r) main->sheet.setcell(r + 3, 3, names[r]);
  column(12, QStringLiteral("first"), {"40", "5", "5", "5", "40", "5"});
  column(13, QStringLiteral("second"), {"3", "3", "60", "3", "3", "28"});
  // One pie at the default size; two side by side need a wider window for twelve such labels.
  const struct {
    std::vector<int> cols;
    QSize size; // empty: the window's own
  } cases[] = {{{12}, {}}, {{12, 13}, {900, 500}}};
  for (const auto& [cols, size] : cases) {
    const int pies = static_cast<int>(cols.size());
    main->selectcolumns(cols);
    auto* w = menu<TpiechartForm>("MenuItemPiechart");
    w->rowlabelsCheck->setChecked(true);
    if (!size.isEmpty()) w->resize(size);
    QApplication::processEvents();
    const grcontextP g = w->graph();
    SCOPED_TRACE(testing::Message() << pies << " pies at " << g->bitmap.width() << " x " << g->bitmap.height());
    const QFontMetricsF fm(grfont(g->font, g->fontsize));
    const QString svg = QString::fromUtf8(exportof(g, false));
    static const QRegularExpression text(QStringLiteral("<text x=\"([^\"]+)\" y=\"([^\"]+)\"[^>]*?(text-anchor=\"(end|middle)\")?>([^<]*)</text>"));
    std::vector<QRectF> boxes;
    for (auto m = text.globalMatch(svg); m.hasNext();) {
      const auto t = m.next();
      const QString s = t.captured(5);
      if (!names.contains(s.trimmed()) || s == s.trimmed()) continue; // the legend's names carry no spaces
      const double x = t.captured(1).toDouble(), baseline = t.captured(2).toDouble(), wd = fm.horizontalAdvance(s);
      const double left = t.captured(4) == QStringLiteral("end") ? x - wd : t.captured(4) == QStringLiteral("middle") ? x - wd / 2 : x;
      boxes.emplace_back(left, baseline - fm.ascent(), wd, fm.ascent() + fm.descent());
    }
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(names.size() * pies));
    const QRectF picture(0, 0, g->bitmap.width(), g->bitmap.height());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const QRectF& b = boxes[i];
      EXPECT_TRUE(picture.contains(b)) << i;
      for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(b.intersects(boxes[j])) << i << " and " << j;
      // The wedges fill a disc of radius 100 about each pie's centre.
      for (int k = 0; k < pies; ++k) {
        const double cx = (k * 400.0 - g->xscalestart) * g->scalex + 60, cy = g->height - (0 - g->yscalestart) * g->scaley + 70;
        const double nx = std::clamp(cx, b.left(), b.right()), ny = std::clamp(cy, b.top(), b.bottom());
        EXPECT_GT(std::hypot(nx - cx, ny - cy), 100 * g->scalex) << i << " on pie " << k + 1;
      }
    }
  }
}

TEST_F(ChartWindows, StackedChart)
{
  main->selectcolumns({5, 6});
  auto* w = menu<TstackedchartForm>("Stackedchart");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Stacked chart"));
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 6);
  EXPECT_EQ(w->graph()->legendstringlist, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  w->typeComboBox->setCurrentIndex(1);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 2);
  w->percCheck->setChecked(true);
  EXPECT_EQ(w->graph()->yscaleend, 100.01);

  main->selectcolumns({10});
  menu<TstackedchartForm>("Stackedchart");
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(w->isVisible());
  w->flipCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 2);
  EXPECT_EQ(w->graph()->xscaleend, 100.01);

  // One column: its name is the title; the graph settings live on over the new run.
  w->graph()->grid = true;
  main->selectcolumns({9});
  menu<TstackedchartForm>("Stackedchart");
  EXPECT_TRUE(w->graph()->grid);
  EXPECT_FALSE(w->graph()->legend);
  EXPECT_EQ(w->graph()->title, QStringLiteral("long"));
}
