// Graph settings changed in the preferences dialog while a window's task makes its picture: the
// picture that arrives keeps them and is drawn with them, in a window whose task makes a new graph
// (the radar chart) and in one that draws into its own graph (the network plot).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <functional>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "plots/networkForm.h"
#include "plots/radarForm.h"
#include "widgets/GraphView.h"
#include "widgets/PlotWindow.h"
#include "widgets/graphprefForm.h"

namespace {

class GraphSettingsDuringARun : public MainWindowTest {
protected:
  GraphSettingsDuringARun() : MainWindowTest(true) {}
};

template <class T>
PlotWindow* plotwindow(TmainForm* main)
{
  return findorcreateform<T>(main);
}

TEST_F(GraphSettingsDuringARun, ThePictureThatArrivesKeepsThem)
{
  for (int c = 4; c < 8; ++c) {
    main->sheet.setcell(2, c, QStringLiteral("v%1").arg(c));
    for (int r = 3; r < 15; ++r) main->sheet.setcell(r, c, QString::number((r * 7 + c * 13) % 11 + 1));
  }
  const struct {
    const char* item;
    std::function<PlotWindow*(TmainForm*)> window;
  } cases[] = {
      {"MenuItemRadar", plotwindow<TradarForm>},
      {"MenuItemNetwork", plotwindow<TnetworkForm>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    main->selectrange(3, 4, 14, 7);
    PlotWindow* form = c.window(main);
    choose(c.item);
    form->waitForResults();
    settle();
    GraphView* view = form->PaintBox1;
    view->showPreferences();
    TgraphprefForm* prefs = view->preferences();
    const bool grid = view->graph()->grid, frame = view->graph()->frame;
    // A new run; the dialog changes the graph before the results are shown.
    choose(c.item);
    ASSERT_TRUE(form->busy());
    prefs->gridCheck->setChecked(!grid);
    prefs->frameCheck->setChecked(!frame);
    form->waitForResults();
    settle();
    const grcontextP g = view->graph();
    EXPECT_EQ(g->grid, !grid);
    EXPECT_EQ(g->frame, !frame);
    EXPECT_EQ(prefs->gridCheck->isChecked(), g->grid);
    const QImage shown = g->bitmap.copy();
    view->redraw();
    EXPECT_TRUE(g->bitmap == shown) << "the picture shown is drawn with the settings";
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }
}

} // namespace
