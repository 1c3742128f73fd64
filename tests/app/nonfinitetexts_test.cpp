// No window shows NaN or infinity as a value. Each window runs through the menu on a small sheet
// that once made it show "NAN", "INF" or "-INF"; every text it then shows (grid cells, reports,
// labels, edits, the texts of its graphs, and the messages) must be free of them, and the
// undefined values must read "not computable".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <vector>

#include "ScriptedDialogs.h"
#include "graphics/grcontext.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

using Rows = std::vector<std::vector<const char*>>;

// Sheets, from row 3 and column 4.
const Rows onevalue = {{"5"}};
const Rows constant = {{"1"}, {"1"}, {"1"}};
const Rows zeromean = {{"-1"}, {"1"}, {"-2"}, {"2"}};
const Rows huge = {{"1E308", "-1E308", "1E308"}, {"-1E308", "1E308", "1E308"}, {"1E308", "1E308", "-1E308"}, {"1E308", "-1E308", "-1E308"}};
const Rows near1em200 = {{"1E-200", "3E-200", "2E-200"}, {"2E-200", "1E-200", "5E-200"}, {"4E-200", "2E-200", "1E-200"}, {"3E-200", "6E-200", "2E-200"}};
// x and y of two groups of three rows, two complete pairs each.
const Rows twopairs = {{"1", "1", "1", "2"}, {"2", "", "", "7"}, {"5", "3", "3", "5"}};

// Every text the open windows show, and the messages.
QStringList showntexts()
{
  QStringList out;
  for (QWidget* w : openforms()) {
    for (auto* g : w->findChildren<ResultGrid*>()) out << g->text();
    for (auto* r : w->findChildren<ReportView*>()) out << r->report();
    for (auto* l : w->findChildren<QLabel*>()) out << l->text();
    for (auto* e : w->findChildren<QLineEdit*>()) out << e->text();
    for (auto* v : w->findChildren<GraphView*>()) {
      grcontextP g = v->graph();
      if (!g) continue;
      out << g->title << g->xlabeltext << g->ylabeltext << g->xlabelstringlist << g->ylabelstringlist << g->legendstringlist;
      grforeachobject(*g, [&out](const grobject& o) { out << o.text; });
    }
  }
  out << scripted().messageTexts();
  return out;
}

template <class T>
T* child(const char* name)
{
  for (QWidget* w : openforms())
    if (auto* c = w->findChild<T*>(QString::fromLatin1(name))) return c;
  return nullptr;
}

void click(const char* button)
{
  auto* b = child<QPushButton>(button);
  ASSERT_NE(b, nullptr) << button;
  b->click();
}

void check(const char* box)
{
  auto* c = child<QCheckBox>(box);
  ASSERT_NE(c, nullptr) << box;
  c->setChecked(true);
}

class NonFiniteTexts : public MainWindowTest {
protected:
  void put(const Rows& rows)
  {
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < rows[i].size(); ++j) {
        const int r = 3 + static_cast<int>(i), c = 4 + static_cast<int>(j);
        if (i == 0) main->sheet.setcell(2, c, QStringLiteral("v%1").arg(j + 1));
        main->sheet.setcell(r, c, QString::fromLatin1(rows[i][j]));
      }
    main->selectrange(3, 4, 2 + static_cast<int>(rows.size()), 3 + static_cast<int>(rows[0].size()));
  }
};

TEST_F(NonFiniteTexts, UndefinedResultsReadNotComputableInEveryWindow)
{
  const struct {
    const char* item;
    const Rows& sheet;
    std::function<void()> then;   // the window's own step to its results
    bool undefined = true;        // some value is undefined on this sheet
  } cases[] = {
      {"MenuItemChangepoint", onevalue, [] { click("computeButton"); }},
      {"MenuItemUnisummary", zeromean, [] { check("bootCheck"); }},   // coefficient of variation, bootstrap columns
      {"MenuItemCorrelation", near1em200, {}, false},   // summed at a scale, every r and p is computable
      {"MenuItemRangeConf", onevalue,
       [] {
         child<QLineEdit>("x1Edit")->setText(QStringLiteral("-1E308"));
         child<QLineEdit>("x2Edit")->setText(QStringLiteral("1E308"));
         click("computeButton");
       }},
      {"MenuItemSimilarity", huge, {}},
      {"MenuItemMantelcorr", huge, {}},
      {"Histogram", huge, {}},
      {"MenuItemDetrend", huge, {}, false},   // scaled by a power of two, every axis is computable
      {"Normalprob", huge, {}, false},   // the same for the probability plot's correlation
      {"MenuItemLandlinreg", huge, {}},
      {"MenuItemTwowaynorep", huge, {}},
      {"MenuItemDeboor", near1em200, {}, false},   // the residuals over their errors: every chi^2 is computable
      {"MenuItemANOVA", near1em200, {}},
      // Which bootstrap limits come out undefined here depends on the resampling.
      {"MenuItemDivfamily", near1em200, [] { check("bootCheck"); }, false},
      {"MenuItemMarkov", constant, [] { check("embedCheck"); }},
      {"MenuItemAncova", twopairs, {}},   // the test of equal slopes has no residual
  };
  const QRegularExpression nonfinite(QStringLiteral("(?<![A-Za-z])-?(nan|inf)(?![A-Za-z])"),
                                     QRegularExpression::CaseInsensitiveOption);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    put(c.sheet);
    choose(c.item);
    settle();
    if (c.then) c.then();
    settle();
    const QStringList texts = showntexts();
    for (const QString& t : texts) EXPECT_FALSE(t.contains(nonfinite)) << t.toStdString();
    if (c.undefined) {
      const QString all = texts.join(QLatin1Char('\n'));
      EXPECT_TRUE(all.contains(QStringLiteral("not computable"))) << all.toStdString();
    }
    TearDown();
    SetUp();
  }
}

} // namespace
