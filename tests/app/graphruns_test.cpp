// The score graphs of the ordination windows drawn once with the markers and row labels held as
// runs and once as objects of their own: the pictures, exports, stored bytes and drawn texts agree.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>

#include <map>
#include <set>

#include "graphics/grbasket.h"
#include "graphics/grdraw.h"
#include "ScriptedDialogs.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"

namespace {

struct ForcedRuns {
  explicit ForcedRuns(int mode) { grforceruns(mode); }
  ~ForcedRuns() { grforceruns(0); }
};

// What one graph shows and stores.
struct Seen {
  QByteArray stored, svg, pdf;
  QImage bitmap;
  QStringList texts;
  std::vector<QRectF> boxes;
  bool runs = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen look(grcontextP g)
{
  Seen s;
  for (const auto& o : g->grobjects) s.runs = s.runs || o->otyp == otype::Run;
  s.stored = grbasketbytes({g});
  s.bitmap = g->bitmap.copy();
  for (const grdrawntext& t : g->drawntexts) {
    s.texts << t.text;
    s.boxes.push_back(t.box);
  }
  s.svg = exportof(g, false);
  s.pdf = exportof(g, true);
  return s;
}

class GraphRuns : public MainWindowTest {
protected:
  // 30 rows: names, colours and symbols of their own, two groups, four positive variables.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    const char* colours[] = {"red", "blue", "green"};
    const char* symbols[] = {"Square", "Dot", "Triangle", "Image 2", "Star"};
    for (int i = 0; i < 30; ++i) {
      const int r = 3 + i;
      s.setcell(r, 1, QString::fromLatin1(colours[i % 3]));
      s.setcell(r, 2, QString::fromLatin1(symbols[i % 5]));
      s.setcell(r, 3, QStringLiteral("row %1").arg(i + 1));
      s.setcell(r, 4, i < 15 ? QStringLiteral("a") : QStringLiteral("b"));
      for (int j = 0; j < 4; ++j)
        s.setcell(r, 5 + j, QString::number(1 + ((i * 7 + j * 13) % 17) + 0.25 * j * (i % 4), 'g', 17));
    }
  }

  // The graphs of the window `item` opens on the selection, once as it opens and once with its
  // overlays and labels ticked; by graph name and step.
  std::map<QString, Seen> graphs(const char* item, int firstcol, int lastcol)
  {
    std::map<QString, Seen> out;
    seedPlatformRandom(5);
    main->selectrange(3, firstcol, 32, lastcol);
    const auto before = openforms();
    const std::set<QWidget*> earlier(before.begin(), before.end());
    choose(item);
    AnalysisForm* form = nullptr;
    for (QWidget* w : openforms())
      if (!earlier.count(w))
        if (auto* f = qobject_cast<AnalysisForm*>(w)) form = f;
    if (!form) {
      ADD_FAILURE() << item << " opened no window";
      return out;
    }
    idle(form);
    // Non-metric MDS computes on its button.
    if (auto* b = form->findChild<QPushButton*>(QStringLiteral("recomputeButton"))) {
      b->click();
      idle(form);
    }
    const auto collect = [&](const QString& step) {
      for (GraphView* v : form->findChildren<GraphView*>())
        if (v->graph() && !v->graph()->grobjects.empty()) out[step + v->objectName()] = look(v->graph());
    };
    collect(QStringLiteral("opened "));
    for (const char* name : {"labelsCheck", "xlabelsCheck", "biplotCheck", "ellipseCheck", "convexCheck", "mstCheck",
                             "grouplabelsCheck", "logCheck", "loglogCheck", "flipCheck"})
      for (QCheckBox* c : form->findChildren<QCheckBox*>(QString::fromLatin1(name)))
        if (c->isEnabled() && !c->isChecked()) {
          c->click();
          idle(form);
        }
    collect(QStringLiteral("ticked "));
    form->close();
    settle();
    return out;
  }
};

} // namespace

TEST_F(GraphRuns, ScoreGraphsLookTheSameWithRunsOnAndOff)
{
  // The windows that add rows' markers and labels with the shared adders, on the group column and
  // the variables or on variables alone. (CCA, PLS and factor analysis need sheets of their own.)
  struct Window {
    const char* item;
    int firstcol, lastcol;
  };
  for (const Window& w : {Window{"MenuItemPCA", 4, 8}, Window{"MenuItemCA", 4, 8}, Window{"MenuItemPCoA", 4, 8},
                          Window{"MenuItemNMDS", 4, 8}, Window{"XYGraph", 5, 6}, Window{"MenuItemLinmod", 5, 6},
                          Window{"Normalprob", 5, 5}, Window{"MenuItemPolar", 5, 6}}) {
    const char* item = w.item;
    SCOPED_TRACE(item);
    std::map<QString, Seen> plain, runs;
    {
      ForcedRuns off(-1);
      plain = graphs(item, w.firstcol, w.lastcol);
    }
    {
      ForcedRuns on(1);
      runs = graphs(item, w.firstcol, w.lastcol);
    }
    ASSERT_EQ(plain.size(), runs.size());
    int withruns = 0;
    for (auto& [name, seen] : plain) {
      SCOPED_TRACE(name.toStdString());
      ASSERT_TRUE(runs.count(name));
      Seen& r = runs[name];
      EXPECT_FALSE(seen.runs);
      withruns += r.runs;
      r.runs = false;
      EXPECT_TRUE(seen.stored == r.stored);
      EXPECT_TRUE(seen.bitmap == r.bitmap);
      EXPECT_EQ(seen.texts, r.texts);
      EXPECT_TRUE(seen.boxes == r.boxes);
      EXPECT_TRUE(seen.svg == r.svg);
      EXPECT_TRUE(seen.pdf == r.pdf);
    }
    // Every one of these windows draws the rows' markers through the run adder.
    EXPECT_GT(withruns, 0) << plain.size() << " graphs; " << scripted().messageTexts().join(" / ").toStdString();
  }
}
