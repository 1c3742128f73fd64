// Every p a window shows is a probability. Every window of the menus that shows a p value runs, as
// the menu starts it, on data that drive its statistic from no effect to a very strong one, on
// samples of the least size it takes and on samples of one value repeated. Every p it shows (a
// report's "p ...", a report table's column "p" or "Prob", the grid cells headed by a p or a
// probability) is a number in [0, 1] or words that say why there is none, and a stronger effect
// never gives a larger p. The windows come from the menu: one that shows a p is in the table or
// listed, with its reason, among those left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "shownp.h"
#include "widgets/formregistry.h"

namespace {

// How a window takes its data from the sheet, and what its effect is.
enum class Layout {
  Shift,       // two columns; the second shifted away from the first
  Paired,      // two columns of the same rows; the second shifted by a spread amount
  Related,     // x and y; y follows x more closely
  Three,       // x1, x2 and y; y follows x1 more closely
  Centre,      // one column; its values moved away from 0
  Skew,        // one column; its values skewed away from a normal shape
  Trend,       // one column in row order; a trend grows over the rows
  Concentrate, // one column of angles; the angles gather about one direction
  Turn,        // two columns of angles; the second turned away from the first
  AnglePairs,  // two columns of angles; the second follows the first more closely
  Groups,      // a group column and two measurements; the second group shifted
  Profile,     // two columns of counts; the second's profile moves away from the first's
  Survival,    // time and event of two groups; the second's times longer
  Table,       // a 2 x 2 table of counts (rows: groups); the first group's events more frequent
  Strata,      // three such tables one after the other
  Twoway,      // factors A and B and two measurements; the second level of A shifted
  Repeated,    // factors A and B, the subject and a measurement; the second level of A shifted
  Ancova,      // x and y of two groups; the second group's y shifted
  Columns,     // four columns of measurements (ranges only)
};

enum class Shape { Plain, Least, Ties };
const char* name(Shape s) { return s == Shape::Plain ? "20 values" : s == Shape::Least ? "least size" : "one value"; }

struct Row {
  const char* item;
  Layout layout;
  // The labels of the p values the effect drives (a report line or grid cell that names it);
  // empty: every p is checked for its range only.
  const char* effect;
  int least;   // the least sample size the window takes
  std::vector<PairGrid> pairs = {};
  const char* answer = nullptr;   // the answer to the question the menu command asks first
};

const std::vector<Row>& table()
{
  static const std::vector<Row> rows = {
      {"MenuItemOnesample", Layout::Centre, "", 3},
      {"MenuItemTwosample", Layout::Shift, "same mean|same med", 3},
      {"MenuItemTwosamplepaired", Layout::Paired, "", 3},
      {"MenuItemANOVA", Layout::Shift, "", 3, {{"Grid1", true}, {"Grid2"}, {"Grid3"}}},
      {"MenuItemOnewayrepmeas", Layout::Paired, "", 3, {{"Grid1", true}, {"Grid2"}}},
      {"MenuItemTwowaynorep", Layout::Paired, "", 3},
      {"MenuItemCorrelation", Layout::Related, "", 3},
      {"MenuItemNormality", Layout::Skew, "", 3},
      {"MenuItemContingency", Layout::Profile, "", 2},
      {"MenuItemSurvival", Layout::Survival, "", 2},
      {"MenuItemRiskodds", Layout::Table, "", 1},
      {"MenuItemMantelcochran", Layout::Strata, "", 1},
      {"MenuItemMANOVA", Layout::Groups, "", 3, {{"pairGrid"}}},
      {"MenuItemBoxM", Layout::Groups, "", 3},
      {"MenuItemOneANOSIM", Layout::Groups, "", 3, {{"pairGrid"}}},
      {"MenuItemOnePermanova", Layout::Groups, "", 3, {{"pairGrid"}}},
      {"MenuPairhotel", Layout::Groups, "", 3},
      {"MenuItemMultinorm", Layout::Related, "", 3},
      {"MenuItemLinmod", Layout::Related, "", 3},
      {"MenuItemMultiple", Layout::Three, "", 4},
      {"MenuItemPolynomial", Layout::Related, "", 3},
      {"MenuItemRuns", Layout::Trend, "", 3},
      {"MenuItemMannkendall", Layout::Trend, "", 3},
      {"MenuItemDivttest", Layout::Profile, "", 2},
      {"MenuItemDivcompare", Layout::Profile, "", 2},
      // Ten angles: the least size where Rayleigh's series fell below 0 for concentrated samples.
      {"MenuItemCircone", Layout::Concentrate, "uniform", 10},
      {"MenuItemCirctwo", Layout::Turn, "", 2},
      {"MenuItemCirccorr", Layout::AnglePairs, "", 3},
      {"MenuItemTwowayANOVA", Layout::Twoway, "", 2},
      {"MenuItemTwoANOSIM", Layout::Twoway, "", 2},
      {"MenuItemTwoPermanova", Layout::Twoway, "", 2},
      {"MenuItemTwowayrepmeas", Layout::Repeated, "", 2},
      {"MenuItemAncova", Layout::Ancova, "", 3},
      {"MenuItemIntraclass", Layout::Paired, "", 2},
      {"MenuItemMultipleprop", Layout::Profile, "", 2},
      {"MenuItemMantel", Layout::Columns, "", 4},
      {"MenuItemLinmultivar", Layout::Three, "", 4},
      {"MenuItemDeboor", Layout::Related, "", 4},
      {"MenuItemAutocorr", Layout::Trend, "", 4},
      {"MenuItemAutoassoc", Layout::Trend, "", 4},
      {"MenuItemCrosscorr", Layout::Related, "", 4},
      {"MenuItemMantelcorr", Layout::Columns, "", 4},
      {"MenuItemSpherical", Layout::AnglePairs, "", 3},
      {"MenuItemCorrlength", Layout::Related, "", 4},
      {"MenuItemSpatautocorr", Layout::Three, "", 4},
      {"MenuItemGenetic", Layout::Columns, "", 3},
      {"MenuItemLandlinreg3d", Layout::Columns, "", 4},
  };
  return rows;
}

// Windows that show a p (on the sheet of counts the menu check uses, or by their caption) and are
// not in the table, with the reason.
const std::map<QString, const char*>& leftout()
{
  static const std::map<QString, const char*> m = {
      {"MenuItemFandt", "computes from the parameters typed into it, not from the sheet"},
      {"MenuItemProportion", "computes from counts typed into it"},
      {"MenuItemCountratio", "computes from counts typed into it"},
      {"MenuItemtwowayANOSIMnorep", "takes one row for each pair of levels of two factors, a design of its own"},
      {"MenuItemSimper", "the shares of the groups' dissimilarity, no test"},
  };
  return m;
}

// The twenty values every sheet is made of: no two alike, mean 5.8, spread 0.9.
const std::vector<double> kValues = {4.3, 5.8, 5.1, 6.7, 4.9, 6.1, 5.5, 7.2, 5.0, 6.4,
                                     4.6, 5.3, 6.9, 5.7, 6.2, 4.8, 7.7, 5.9, 6.5, 5.2};

class PValues : public MainWindowTest {
protected:
  // Fills the sheet for the row with `effect` (0 none, 1 moderate, 2 strong) on `shape`, runs the
  // window and returns what it shows and the messages.
  Shown run(const Row& row, Shape shape, int effect, QStringList& messages)
  {
    DataSheet& d = main->sheet;
    const int n = shape == Shape::Least ? row.least : 20;
    // Value i of the first sample, and of a second unrelated to it.
    auto v = [&](int i) { return shape == Shape::Ties ? 5.0 : kValues[static_cast<std::size_t>(i % 20)]; };
    auto w = [&](int i) { return v((3 * i + 1) % n + (n < 20 ? 7 : 0)); };
    const double shift[] = {0, 0.7, 6};   // in spreads of the values
    const double s = shift[effect];
    auto num = [](double x) { return QString::number(x, 'g', 12); };
    d.setsize(std::max(4 * n + 10, d.rowcount()), std::max(12, d.colcount()));
    for (int r = 1; r < d.rowcount(); ++r)
      for (int c = 1; c < d.colcount(); ++c) d.setcell(r, c, QString());
    auto head = [&](int c, const char* h) { d.setcell(2, c, QString::fromLatin1(h)); };
    int rows = n, cols = 2;
    switch (row.layout) {
    case Layout::Shift:
    case Layout::Paired:
      head(4, "A");
      head(5, "B");
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(v(i)));
        // Paired: the differences of the same rows spread about the shift.
        const double b = row.layout == Layout::Shift ? v(n - 1 - i) : v(i) + 0.3 * (v(n - 1 - i) - v(i));
        d.setcell(3 + i, 5, num(b + 0.9 * s));
      }
      break;
    case Layout::Related:
    case Layout::Three: {
      const double follow[] = {0, 0.6, 0.98};
      const double f = follow[effect];
      cols = row.layout == Layout::Three ? 3 : 2;
      for (int c = 0; c < cols; ++c) d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(v(i)));
        if (cols == 3) d.setcell(3 + i, 5, num(v((7 * i + 3) % n)));
        d.setcell(3 + i, 3 + cols, num(f * v(i) + (1 - f) * w(i)));
      }
      break;
    }
    case Layout::AnglePairs: {
      const double follow[] = {0, 0.6, 0.98};
      const double f = follow[effect];
      head(4, "a");
      head(5, "b");
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(std::fmod(v(i) * 60, 360)));
        d.setcell(3 + i, 5, num(std::fmod((f * v(i) + (1 - f) * w(i)) * 60, 360)));
      }
      break;
    }
    case Layout::Centre:
    case Layout::Skew:
    case Layout::Trend:
      cols = 1;
      head(4, "x");
      for (int i = 0; i < n; ++i) {
        double x = v(i) - 5.8;
        if (row.layout == Layout::Centre) x += 0.9 * s;
        if (row.layout == Layout::Skew) x = std::exp(s * x / 2) + (effect ? 0 : x);
        if (row.layout == Layout::Trend) x = w(i) + 0.45 * s * i;
        d.setcell(3 + i, 4, num(x));
      }
      break;
    case Layout::Concentrate: {
      cols = 1;
      head(4, "angle");
      const double spread[] = {1, 0.5, 0.05};   // of the circle
      for (int i = 0; i < n; ++i) d.setcell(3 + i, 4, num(std::fmod(360 + 360.0 * spread[effect] * (i + v(i) / 10) / n, 360)));
      break;
    }
    case Layout::Turn:
      head(4, "A");
      head(5, "B");
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(std::fmod(v(i) * 15, 360)));
        d.setcell(3 + i, 5, num(std::fmod(v(n - 1 - i) * 15 + 25 * s, 360)));
      }
      break;
    case Layout::Groups:
      rows = 2 * n;
      cols = 3;
      d.setcell(1, 4, QStringLiteral("Group"));
      head(4, "group");
      head(5, "x");
      head(6, "y");
      for (int g = 0; g < 2; ++g)
        for (int i = 0; i < n; ++i) {
          const int r = 3 + g * n + i;
          d.setcell(r, 4, QString::number(g + 1));
          const int k = g ? n - 1 - i : i;
          d.setcell(r, 5, num(v(k) + g * 0.9 * s));
          d.setcell(r, 6, num(w(k) + g * 0.9 * s));
        }
      break;
    case Layout::Profile:
      head(4, "A");
      head(5, "B");
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(std::round(v(i) * 10)));
        d.setcell(3 + i, 5, num(std::round(v(i) * 10 * (1 + s * (i == 0 ? 3 : 0)))));
      }
      break;
    case Layout::Survival:
      cols = 4;
      head(4, "time1");
      head(5, "event1");
      head(6, "time2");
      head(7, "event2");
      for (int i = 0; i < n; ++i) {
        d.setcell(3 + i, 4, num(v(i)));
        d.setcell(3 + i, 5, QStringLiteral("1"));
        d.setcell(3 + i, 6, num(v(n - 1 - i) + 0.9 * s));
        d.setcell(3 + i, 7, QStringLiteral("1"));
      }
      break;
    case Layout::Twoway:
    case Layout::Repeated: {
      const int factors = row.layout == Layout::Twoway ? 2 : 3;
      rows = 4 * n;
      cols = factors + (factors == 2 ? 2 : 1);
      for (int f = 0; f < factors; ++f) {
        d.setcell(1, 4 + f, QStringLiteral("Group"));
        d.setcell(2, 4 + f, f == 0 ? QStringLiteral("A") : f == 1 ? QStringLiteral("B") : QStringLiteral("subject"));
      }
      d.setcell(2, 4 + factors, QStringLiteral("x"));
      if (factors == 2) d.setcell(2, 5 + factors, QStringLiteral("y"));
      int r = 3;
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          for (int i = 0; i < n; ++i, ++r) {
            d.setcell(r, 4, QString::number(a + 1));
            d.setcell(r, 5, QString::number(b + 1));
            if (factors == 3) d.setcell(r, 6, QString::number(i + 1));
            const int k = (i + 5 * b + 3 * a) % n;
            d.setcell(r, 4 + factors, num(v(k) + a * 0.9 * s));
            if (factors == 2) d.setcell(r, 5 + factors, num(w(k) + a * 0.9 * s));
          }
      break;
    }
    case Layout::Ancova:
      cols = 4;
      for (int g = 0; g < 2; ++g) {
        d.setcell(2, 4 + 2 * g, QStringLiteral("x%1").arg(g + 1));
        d.setcell(2, 5 + 2 * g, QStringLiteral("y%1").arg(g + 1));
        for (int i = 0; i < n; ++i) {
          const int k = g ? n - 1 - i : i;
          d.setcell(3 + i, 4 + 2 * g, num(v(k)));
          d.setcell(3 + i, 5 + 2 * g, num(2 * v(k) + 0.3 * w(k) + g * 0.9 * s));
        }
      }
      break;
    case Layout::Columns:
      cols = 4;
      for (int c = 0; c < 4; ++c) {
        d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
        for (int i = 0; i < n; ++i) d.setcell(3 + i, 4 + c, num(v((i * (2 * c + 1) + c) % n)));
      }
      break;
    case Layout::Table:
    case Layout::Strata: {
      const int strata = row.layout == Layout::Table ? 1 : 3;
      rows = 2 * strata;
      head(4, "events");
      head(5, "others");
      const int size = shape == Shape::Least ? 4 : 40;
      for (int t = 0; t < strata; ++t)
        for (int g = 0; g < 2; ++g) {
          // The first group's events: half, more, nearly all; the ties shape has no others at all.
          const int events = shape == Shape::Ties ? size : g ? size / 2 : std::min(size, size / 2 + static_cast<int>(s * size / 12));
          d.setcell(3 + 2 * t + g, 4, QString::number(events + t));
          d.setcell(3 + 2 * t + g, 5, QString::number(size - events + t));
        }
      break;
    }
    }
    main->selectrange(3, 4, 2 + rows, 3 + cols);
    scripted().clear();
    if (row.answer) scripted().inputAnswers.push_back(QString::fromLatin1(row.answer));
    setrandomseed(-2);
    seedPlatformRandom(7);
    choose(row.item);
    settle();
    Shown shown = shownby(main);
    messages = scripted().messageTexts();
    for (QWidget* w : openforms())
      if (w != main) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
    return shown;
  }
};

// Words that tell why a p is not computed.
const QRegularExpression reason(QStringLiteral(
    R"(identical|all values|are equal|values equal|zero (error|variance|spread|sum|standard)|no (spread|variation|differences)|singular|constant|can ?not|not computable|too few|at least|n/a|-{2,})"),
    QRegularExpression::CaseInsensitiveOption);

TEST_F(PValues, EveryPIsAProbabilityThatFallsAsTheEffectGrows)
{
  for (const Row& row : table())
    for (Shape shape : {Shape::Plain, Shape::Least, Shape::Ties}) {
      // The p's the effect drives, in the order shown, at each effect.
      std::vector<std::vector<std::pair<double, QString>>> driven(3);
      for (int effect = 0; effect < 3; ++effect) {
        const QString where = QStringLiteral("%1 on %2, effect %3").arg(QLatin1String(row.item), QLatin1String(name(shape))).arg(effect);
        SCOPED_TRACE(where.toStdString());
        QStringList messages;
        const Shown shown = run(row, shape, effect, messages);
        bool explained = !messages.isEmpty();
        for (const QString& line : shown.reports) explained |= reason.match(line).hasMatch();
        QStringList faults;
        for (const ShownP& p : shownps(shown, row.pairs)) {
          bool ok = false;
          const double x = p.text.toDouble(&ok);
          if (!ok && !explained && !reason.match(p.text).hasMatch()) faults << QStringLiteral("p not a number, and nothing says why: ") + p.where;
          if (ok && !(x >= 0 && x <= 1)) faults << QStringLiteral("p %1 outside [0, 1]: ").arg(p.text) + p.where;
          if (ok && *row.effect && QRegularExpression(QString::fromLatin1(row.effect)).match(p.where).hasMatch())
            driven[static_cast<std::size_t>(effect)].push_back({x, p.where});
        }
        for (const QString& line : shown.reports)
          if (nonfinite.match(line).hasMatch()) faults << QStringLiteral("shows a value that is not finite: ") + line;
        for (const ShownCell& k : shown.cells)
          if (nonfinite.match(k.text).hasMatch()) faults << QStringLiteral("grid shows a value that is not finite: ") + k.text;
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString() << "\nmessages: "
                                      << messages.join(QStringLiteral("; ")).toStdString() << "\nreports:\n"
                                      << shown.reports.join(QStringLiteral("\n")).toStdString();
      }
      if (!*row.effect || shape == Shape::Ties) continue;
      SCOPED_TRACE(QStringLiteral("%1 on %2").arg(QLatin1String(row.item), QLatin1String(name(shape))).toStdString());
      EXPECT_FALSE(driven[0].empty()) << "no p of the effect shown";
      for (int effect = 1; effect < 3; ++effect) {
        const auto& weaker = driven[static_cast<std::size_t>(effect - 1)];
        const auto& stronger = driven[static_cast<std::size_t>(effect)];
        EXPECT_EQ(weaker.size(), stronger.size());
        for (std::size_t k = 0; k < std::min(weaker.size(), stronger.size()); ++k)
          EXPECT_LE(stronger[k].first, weaker[k].first + 1e-12)
              << "effect " << effect << ": " << stronger[k].second.toStdString() << "\nweaker: " << weaker[k].second.toStdString();
      }
    }
}

// A test's caption in the menu: a window so named shows a p even where the sheet of counts does not
// reach it.
const QRegularExpression testcaption(QStringLiteral(
    R"(test|ANOVA|ANCOVA|chi\^2|Correlation|proportion|ratios of counts|survival|Box's M|MANOVA|ANOSIM|PERMANOVA|Hotelling|Mantel|Risk|Normality|Circular|Spherical)"),
    QRegularExpression::CaseInsensitiveOption);

// Every window that shows a p is in the table or left out with its reason: each window of the
// menus not in the table runs on a sheet of four columns of measurements, and one that shows a p
// there, or whose caption names a test, must be.
TEST_F(PValues, EveryWindowThatShowsAPIsCovered)
{
  std::set<QString> covered;
  for (const Row& r : table()) covered.insert(QString::fromLatin1(r.item));
  const QStringList items = windowitems();
  QStringList missing, unknown, twice;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (!items.contains(item) || covered.count(item) || leftout().count(item)) continue;
    bool shows = testcaption.match(QString::fromLatin1(e.path)).hasMatch();
    if (!shows) {
      DataSheet& d = main->sheet;
      d.setsize(std::max(30, d.rowcount()), std::max(12, d.colcount()));
      for (int r = 1; r < d.rowcount(); ++r)
        for (int c = 1; c < d.colcount(); ++c) d.setcell(r, c, QString());
      for (int c = 0; c < 4; ++c) {
        d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
        for (int i = 0; i < 20; ++i) d.setcell(3 + i, 4 + c, QString::number(kValues[static_cast<std::size_t>((i * (2 * c + 1) + c) % 20)]));
      }
      main->selectrange(3, 4, 22, 7);
      scripted().clear();
      setrandomseed(-2);
      seedPlatformRandom(7);
      choose(e.field);
      settle();
      shows = !shownps(shownby(main)).empty();
      for (QWidget* w : openforms())
        if (w != main) delete w;
      QApplication::processEvents();
      main->dirtyflag = false;
    }
    if (shows) missing << item + QStringLiteral(" (") + QString::fromLatin1(e.path) + QStringLiteral(")");
  }
  for (const QString& item : covered) {
    if (!items.contains(item)) unknown << item;
    if (leftout().count(item)) twice << item;
  }
  for (const auto& [item, why] : leftout())
    if (!items.contains(item)) unknown << item;
  EXPECT_TRUE(missing.isEmpty()) << "windows that show a p, neither in the table nor left out: " << missing.join(", ").toStdString();
  EXPECT_TRUE(unknown.isEmpty()) << "not a window of the menus: " << unknown.join(", ").toStdString();
  EXPECT_TRUE(twice.isEmpty()) << "in the table and left out: " << twice.join(", ").toStdString();
}

} // namespace
