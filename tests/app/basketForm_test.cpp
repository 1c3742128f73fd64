// The graphics basket as the user meets it: "Put in basket" from a graph window, the basket
// window from the menu, Show, Show merged, Delete, Save and Load, and the merge window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "app/basketForm.h"
#include "app/basketmergeForm.h"
#include "graphics/graphics.h"
#include "mainwindowtest.h"
#include "plots/graphForm.h"
#include "scratchfiles.h"
#include "widgets/GraphView.h"
#include "widgets/formregistry.h"
#include "widgets/graphprefForm.h"

namespace {

class Basket : public MainWindowTest, public ScratchFiles {
protected:
  Basket() : MainWindowTest(true) {}
  void SetUp() override
  {
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    installGraphPreferences();
    MainWindowTest::SetUp();
    basket = new TbasketForm(main);   // as at start-up; goes with the main window
  }

  // A graph of Dot objects at the given x (y = x / 10), viewport and name as given.
  static grcontextP graphof(const QString& name, std::initializer_list<double> xs, double x0, double x1)
  {
    grcontextP g = grcreate(QImage(200, 200, QImage::Format_ARGB32_Premultiplied), nullptr);
    g->name = name;
    for (double x : xs) {
      grobject& o = gradd(g, otype::Dot);
      o.x1 = x;
      o.y1 = x / 10;
      o.visible = true;
    }
    g->xscalestart = x0;
    g->xscaleend = x1;
    g->yscalestart = -1;
    g->yscaleend = 30;
    g->xlabeltext = QStringLiteral("label");
    grsetscale(g);
    grdraw(g);
    return g;
  }
  void addgraph(const QString& name, std::initializer_list<double> xs, double x0, double x1)
  {
    grcontextP g = graphof(name, xs, x0, x1);
    basket->add(g);
    grfree(g);
  }
  QStringList names() const
  {
    QStringList s;
    for (int i = 0; i < basket->BitmapSelector1->count(); ++i) s << basket->BitmapSelector1->item(i)->text();
    EXPECT_EQ(s.size(), static_cast<qsizetype>(basket->basket.size()));
    for (std::size_t i = 0; i < basket->basket.size() && i < static_cast<std::size_t>(s.size()); ++i)
      EXPECT_EQ(basket->basket[i]->name, s[static_cast<qsizetype>(i)]);
    return s;
  }
  TbasketmergeForm* mergewindow() const
  {
    for (QWidget* w : openforms())
      if (auto* m = dynamic_cast<TbasketmergeForm*>(w)) return m;
    return nullptr;
  }

  TbasketForm* basket = nullptr;
};

} // namespace

TEST_F(Basket, PutInBasketFromTheGraphWindowKeepsACopy)
{
  column(4, QStringLiteral("A"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  main->selectcolumns({4});
  choose("Graph");
  auto* w = findorcreateform<TgraphForm>(main);
  w->graphsetButton->click();
  auto* pref = w->PaintBox1->preferences();
  ASSERT_TRUE(pref->basketButton->isEnabled());

  // Cancel changes nothing; OK renames the graph and hands over a copy.
  scripted().inputAnswers.push_back(QString());
  pref->basketButton->click();
  EXPECT_TRUE(basket->basket.empty());
  scripted().inputAnswers.push_back(QStringLiteral("My graph"));
  pref->basketButton->click();
  EXPECT_EQ(scripted().questions.last(), QStringLiteral("Name of graphic:"));
  EXPECT_EQ(w->graph()->name, QStringLiteral("My graph"));
  ASSERT_EQ(names(), QStringList{QStringLiteral("My graph")});
  grcontextP copy = basket->basket[0];
  EXPECT_NE(copy, w->graph());
  EXPECT_EQ(copy->grobjects.size(), w->graph()->grobjects.size());
  EXPECT_FALSE(copy->thumbnail.isNull());
  EXPECT_FALSE(basket->BitmapSelector1->item(0)->icon().isNull());
  // Later changes of the graph do not reach the copy; an empty name is a name too.
  const std::size_t n = copy->grobjects.size();
  w->graph()->grobjects.clear();
  EXPECT_EQ(basket->basket[0]->grobjects.size(), n);
  scripted().inputAnswers.push_back(QStringLiteral(""));
  pref->basketButton->click();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("My graph"), QString()}));

  // The menu shows the start-up window; closing only hides it, the basket stays.
  EXPECT_FALSE(basket->isVisible());
  choose("MenuItemBasket");
  EXPECT_TRUE(basket->isVisible());
  EXPECT_EQ(basket->windowTitle(), QStringLiteral("Graphic basket"));
  basket->closeButton->click();
  EXPECT_FALSE(basket->isVisible());
  EXPECT_EQ(basketForm, basket);
  EXPECT_EQ(basket->basket.size(), 2u);
}

TEST_F(Basket, ShowDeleteAndShowMerged)
{
  addgraph(QStringLiteral("low"), {0, 0.5, 1}, 5, 7);
  addgraph(QStringLiteral("high"), {100, 150, 200}, 90, 210);
  addgraph(QStringLiteral("third"), {3}, 0, 10);

  // Nothing selected: Show and Delete do nothing.
  basket->BitmapSelector1->setCurrentRow(-1);
  basket->showButton->click();
  basket->deleteButton->click();
  EXPECT_EQ(mergewindow(), nullptr);
  EXPECT_EQ(names().size(), 3);

  // Show: the entry's objects in its stored viewport, without its labels.
  basket->BitmapSelector1->setCurrentRow(0);
  basket->showButton->click();
  TbasketmergeForm* m = mergewindow();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->windowTitle(), QStringLiteral("Merged basket graphics"));
  grcontextP g = m->graph();
  EXPECT_EQ(g->grobjects.size(), 3u);
  EXPECT_EQ(g->xscalestart, 5);
  EXPECT_EQ(g->xscaleend, 7);
  EXPECT_EQ(g->yscalestart, -1);
  EXPECT_EQ(g->yscaleend, 30);
  EXPECT_TRUE(g->xlabeltext.isEmpty());

  // Resizing keeps the viewport and draws at the new size.
  m->resize(m->width() + 100, m->height() + 60);
  m->PaintBox1->resize(m->PaintBox1->width() + 100, m->PaintBox1->height() + 60);
  QApplication::processEvents();
  EXPECT_EQ(m->graph()->bitmap.size(), m->PaintBox1->size());
  EXPECT_EQ(m->graph()->xscalestart, 5);

  // Delete the first: "Show" then shows the graph that took its index.
  basket->BitmapSelector1->setCurrentRow(0);
  basket->deleteButton->click();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("high"), QStringLiteral("third")}));
  basket->BitmapSelector1->setCurrentRow(0);
  basket->showButton->click();
  EXPECT_EQ(mergewindow(), m);   // one merge window at most
  EXPECT_EQ(m->graph()->xscalestart, 90);
  EXPECT_EQ(m->graph()->grobjects[0]->x1, 100);

  // Show merged: all objects, on common axes with nice limits.
  addgraph(QStringLiteral("low again"), {0, 0.5, 1}, 5, 7);
  basket->mergeButton->click();
  g = m->graph();
  EXPECT_EQ(g->grobjects.size(), 7u);
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 300);
  // The basket's copies are untouched by the merge.
  EXPECT_EQ(basket->basket[0]->grobjects.size(), 3u);
}

TEST_F(Basket, ShowMergedOfAnEmptyBasket)
{
  basket->mergeButton->click();
  TbasketmergeForm* m = mergewindow();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->graph()->grobjects.empty());
  EXPECT_EQ(m->graph()->xscalestart, 0);
  EXPECT_EQ(m->graph()->xscaleend, 1);
  EXPECT_EQ(m->graph()->yscalestart, 0);
  EXPECT_EQ(m->graph()->yscaleend, 1);
  // Closing frees it.
  m->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mergewindow(), nullptr);
}

TEST_F(Basket, SaveAndLoadAppend)
{
  addgraph(QStringLiteral("one"), {1, 2}, 0, 3);
  addgraph(QStringLiteral("zwei ü"), {4}, 0, 5);
  const QString file = path(QStringLiteral("basket.bsk"));

  // Cancelled dialogs do nothing.
  basket->saveButton->click();
  EXPECT_FALSE(QFile::exists(file));
  scripted().fileNames.push_back(file);
  basket->saveButton->click();
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(scripted().messages.empty());

  // An existing file is replaced only when the user says so.
  const QByteArray saved = content(file);
  basket->BitmapSelector1->setCurrentRow(1);
  basket->deleteButton->click();
  scripted().fileNames.push_back(file);
  scripted().confirmAnswers.push_back(false);
  basket->saveButton->click();
  EXPECT_EQ(scripted().questions.size(), 1);
  EXPECT_EQ(content(file), saved);

  // Loading appends, twice over.
  for (int i = 0; i < 2; ++i) {
    scripted().fileNames.push_back(file);
    basket->loadButton->click();
  }
  EXPECT_EQ(names(), (QStringList{QStringLiteral("one"), QStringLiteral("one"), QStringLiteral("zwei ü"),
                                  QStringLiteral("one"), QStringLiteral("zwei ü")}));
  EXPECT_EQ(basket->basket[2]->grobjects[0]->x1, 4);
  EXPECT_FALSE(basket->BitmapSelector1->item(2)->icon().isNull());
  EXPECT_TRUE(scripted().messages.empty());

  // A failed write and a damaged file each say so once; graphs read before the damage stay.
  scripted().fileNames.push_back(path(QStringLiteral("no/folder/x.bsk")));
  basket->saveButton->click();
  ASSERT_EQ(scripted().messages.size(), 1u);
  scripted().clear();
  const QString cut = put(QStringLiteral("cut.bsk"), saved.left(saved.size() - 3));
  scripted().fileNames.push_back(cut);
  basket->loadButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Stream read error")});
  EXPECT_EQ(names().size(), 6);
  EXPECT_EQ(names().last(), QStringLiteral("one"));
}
