// Every window of the menus that can compute for more than a moment runs that computation as a
// background task which Cancel, Escape, closing and Exit stop within a second, early, midway or
// near its end, and a stopped run changes nothing the window shows, copies, saves or is set to. The windows come from the menu
// table: each one either has a fixture here (data and settings on which it computes for seconds)
// or is listed among those that compute at once on any plausible data, so a window added later
// must take its place in one of the two.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "ScriptedDialogs.h"
#include "workbench/sheetgrid.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

// A sheet's columns by kind: "n" counts 0..19, "x" normal values around 10, "t" the row number
// (a time or a level), "g2".."g5" a group column of that many groups in turn, "s" a short text.
using Kinds = std::vector<const char*>;

struct Fixture {
  const char* item;  // the menu item
  Kinds kinds;       // the columns (ignored when fill is given)
  int quickrows;     // rows of the first run, whose results are shown
  int longrows;      // rows of the stopped run, which takes seconds
  // Settings of the stopped run, typed while the window waits (replicate counts, options).
  std::function<void(AnalysisForm*)> prepare = {};
  // The stopped run starts with this button instead of the menu item on the larger selection.
  // With longrows > 0 as well, the menu item on the larger selection comes first, as a step of
  // its own (a window that computes on its button).
  const char* button = nullptr;
  // A sheet of its own: fills rows 3.. with `rows` rows and selects them.
  std::function<void(DataSheet&, int rows)> fill = {};
  // The answers to the question the menu command asks before it reads (a count, whether a column
  // is of another kind), queued before each choice of the menu item.
  std::function<void()> asks = {};
  // The percentage the progress of the long run reaches: less where its last phase reports none
  // (the drawing of a graph, the test after the permutations) or where it counts iterations of
  // which a run takes some (the fits from random starts). The stages are shares of it.
  int reaches = 100;
};

template <class T>
void settext(AnalysisForm* form, const char* name, const QString& text)
{
  auto* w = form->findChild<T*>(QString::fromLatin1(name));
  ASSERT_NE(w, nullptr) << name;
  w->setText(text);
}
[[maybe_unused]] std::function<void(AnalysisForm*)> edit(const char* name, const char* text)
{
  return [=](AnalysisForm* f) { settext<QLineEdit>(f, name, QString::fromLatin1(text)); };
}
// A count that takes effect only in the next run: typed, and run once on the quick selection, so
// that the results shown were computed with it (after a stopped run it goes back to theirs).
[[maybe_unused]] std::function<void(AnalysisForm*)> runwith(const char* name, const char* text, const char* button)
{
  return [=](AnalysisForm* f) {
    settext<QLineEdit>(f, name, QString::fromLatin1(text));
    auto* b = f->findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
    f->waitForResults();
  };
}
[[maybe_unused]] std::function<void(AnalysisForm*)> edits(std::vector<std::pair<const char*, const char*>> list)
{
  return [=](AnalysisForm* f) {
    for (const auto& [name, text] : list) settext<QLineEdit>(f, name, QString::fromLatin1(text));
  };
}

// The windows with a long computation, each with a fixture on which it takes seconds, and the
// windows that compute at once on any plausible data (a sheet of 10,000 rows), area by area.
using Fixtures = std::vector<Fixture>;
using AtOnce = std::vector<const char*>;

// A setting changed as the user does, and the run it starts waited for.
[[maybe_unused]] std::function<void(AnalysisForm*)> tick(const char* name)
{
  return [=](AnalysisForm* f) {
    auto* b = f->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->setChecked(true);
    f->waitForResults();
  };
}
[[maybe_unused]] std::function<void(AnalysisForm*)> spin(const char* name, int value)
{
  return [=](AnalysisForm* f) {
    auto* s = f->findChild<QSpinBox*>(QString::fromLatin1(name));
    ASSERT_NE(s, nullptr) << name;
    s->setValue(value);
    f->waitForResults();
  };
}
[[maybe_unused]] std::function<void(AnalysisForm*)> choice(const char* name, int index)
{
  return [=](AnalysisForm* f) {
    auto* c = f->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    c->setCurrentIndex(index);
    f->waitForResults();
  };
}

// The answer to the input box of the menu command, and to its Yes-No-Cancel question.
[[maybe_unused]] std::function<void()> inputanswer(const char* text)
{
  return [=] { scripted().inputAnswers.push_back(QString::fromLatin1(text)); };
}
[[maybe_unused]] std::function<void()> yesanswer()
{
  return [] { scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes); };
}

// Rows 3.. of `cols` columns from column 4 on, value(row, column, rows) written straight into the
// sheet's grid (a million cells in a moment), named c1.. (row 1 "Group" where group(column)) and
// r1.., then selected.
std::function<void(DataSheet&, int)> gridsheet(int cols, std::function<std::string(int r, int c, int rows)> value,
                                               std::function<bool(int)> group = {})
{
  return [=](DataSheet& d, int rows) {
    SheetGrid g = d.grid();
    g.resize(std::max(rows + 3, d.rowcount()), std::max(cols + 5, d.colcount()));
    for (int c = 0; c < cols; ++c) {
      g.setcell(1, 4 + c, group && group(c) ? "Group" : "");
      g.setcell(2, 4 + c, "c" + std::to_string(c + 1));
    }
    for (int r = 0; r < rows; ++r) {
      g.setcell(3 + r, 3, "r" + std::to_string(r + 1));
      for (int c = 0; c < cols; ++c) g.setcell(3 + r, 4 + c, value(r, c, rows));
    }
    d.setgrid(g);
    dynamic_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 3 + cols);
  };
}

// A value of a cell, the same every run: uniform in [0, 1).
double cellrandom(int r, int c)
{
  std::uint32_t h = static_cast<std::uint32_t>(r) * 2654435761u ^ static_cast<std::uint32_t>(c + 1) * 2246822519u;
  h ^= h >> 15;
  h *= 2654435761u;
  h ^= h >> 13;
  return (h & 0xFFFFFF) / 16777216.0;
}

// Univariate, ANOVA, association and survival.
Fixtures univariatefixtures()
{
  // A setting whose change recomputes, changed while the window waits (on the quick sheet), its
  // computation waited for.
  const auto choice = [](const char* name) -> std::function<void(AnalysisForm*)> {
    return [=](AnalysisForm* f) {
      auto* b = f->findChild<QAbstractButton*>(QString::fromLatin1(name));
      ASSERT_NE(b, nullptr) << name;
      b->click();
      f->waitForResults();
    };
  };
  // A table of counts 2..4 in three columns: too large for the exact test, small enough in total
  // (27,000 at 3,000 rows) for the Monte Carlo test of random tables.
  const auto counts = [](DataSheet& d, int rows) {
    d.setsize(std::max(rows + 3, d.rowcount()), std::max(8, d.colcount()));
    std::mt19937 random(5);
    for (int c = 0; c < 3; ++c) d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
    for (int r = 0; r < rows; ++r) {
      d.setcell(3 + r, 3, QStringLiteral("r%1").arg(r + 1));
      for (int c = 0; c < 3; ++c) d.setcell(3 + r, 4 + c, QString::number(2 + random() % 3));
    }
    if (auto* m = dynamic_cast<TmainForm*>(mainForm)) m->selectrange(3, 4, 2 + rows, 6);
  };
  return {
      {"MenuItemUnisummary", {"x"}, 20, 3000, choice("bootCheck")},
      {"MenuItemTwosample", {"x", "x"}, 20, 2000, {}, nullptr, {}, {}, 60},
      {"MenuItemTwosamplepaired", {"x", "x"}, 20, 600},
      {"MenuItemNormality", {"x"}, 20, 1000},
      {"MenuItemANOVA", {"x", "x", "x"}, 20, 6000},
      // Four groups of x-y pairs, a marker for each.
      {"MenuItemAncova", {}, 20, 10000, {}, nullptr, gridsheet(8, [](int r, int c, int) {
         return std::to_string(c % 2 == 0 ? cellrandom(r, c) * 10 : cellrandom(r, c - 1) * 10 * (1 + 0.1 * c) + cellrandom(r, c));
       })},
      // A signed-rank test for every pair of thirty columns.
      {"MenuItemOnewayrepmeas", {}, 20, 10000, {}, nullptr, gridsheet(30, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100 + c); })},
      {"MenuItemCorrelation", {"x", "x", "x"}, 20, 2000,
       [=](AnalysisForm* f) {
         choice("kendallRadio")(f);
         choice("permutRadio")(f);
       }},
      {"MenuItemContingency", {}, 20, 1500, {}, nullptr, counts},
  };
}
AtOnce univariateatonce()
{
  return {
      "MenuItemOnesample", "MenuItemFandt", "MenuItemTwowayANOVA", "MenuItemTwowaynorep",
      "MenuItemTwowayrepmeas", "MenuItemIntraclass", "MenuItemMantelcochran", "MenuItemRiskodds",
      "MenuItemProportion", "MenuItemMultipleprop", "MenuItemCountratio", "MenuItemSurvival", "MenuItemCombineErrors",
  };
}

// Multivariate: clustering, distance-based tests, ordination, discriminant and factor analysis.
Fixtures multivariatefixtures()
{
  const Kinds counts{"n", "n", "n", "n", "n", "n"};
  const Kinds grouped{"g2", "n", "n", "n", "n", "n", "n"};
  const Kinds crossed{"g2", "g3", "n", "n", "n", "n", "n", "n"};
  // Rows 3.. of columns 4.. from `value(row, column)` (a group column where `group(column)`),
  // named r1.., then selected.
  const auto sheet = [](int cols, std::function<QString(int, int)> value, std::function<bool(int)> group = {}) {
    return [=](DataSheet& d, int rows) {
      d.setsize(std::max(rows + 3, d.rowcount()), std::max(cols + 5, d.colcount()));
      for (int c = 0; c < cols; ++c) {
        d.setcell(1, 4 + c, group && group(c) ? QStringLiteral("Group") : QString());
        d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
        for (int r = 0; r < rows; ++r) d.setcell(3 + r, 4 + c, value(r, c));
      }
      for (int r = 0; r < rows; ++r) d.setcell(3 + r, 3, QStringLiteral("r%1").arg(r + 1));
      dynamic_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 3 + cols);
    };
  };
  // A pseudo-random count 0..19 of a cell.
  const auto count = [](int r, int c) { return QString::number((r * 7919 + c * 104729 + (r * c) % 13) % 20); };
  // The answer to the question the menu command asks before it reads (a block size, a count).
  const auto answering = [](const char* answer, std::function<void(DataSheet&, int)> fill) {
    return [=](DataSheet& d, int rows) {
      scripted().inputAnswers.push_back(QString::fromLatin1(answer));
      fill(d, rows);
    };
  };
  return {
      {"MenuItemSimilarity", counts, 20, 6000},
      {"MenuItemPCoA", counts, 20, 1300},
      {"MenuItemNMDS", counts, 20, 300, {}, "recomputeButton"},
      {"MenuItemNeighbourJoin", counts, 20, 1800},
      {"MenuItemClassicCluster", counts, 20, 6000},
      {"MenuItemPCA", counts, 20, 40, edit("bootEdit", "300000")},
      {"MenuItemCA", {}, 20, 600, {}, nullptr, sheet(600, [count](int r, int c) { return QString::number(1 + (r * 31 + c * 17) % 19); })},
      {"MenuItemDetrend", {}, 20, 3000, {}, nullptr, sheet(200, count), {}, 80},
      {"MenuItemSeriation", {}, 20, 20000, {}, nullptr, sheet(60, [](int r, int c) { return QString::number((r * 13 + c * 7) % 3 == 0 ? 1 : 0); })},
      // The permutations start with their buttons on the selection of the first run.
      {"MenuItemCCA", {}, 2000, 0, edit("permEdit", "20000"), "permButton", answering("2", sheet(8, [](int r, int c) {
         return c < 2 ? QString::number(r % 50 + c * (r % 7)) : QString::number(1 + (r * (c + 3)) % 11);
       }))},
      {"MenuItemPLS", {}, 2000, 0, edit("permutEdit", "40000"), "recomputeButton", answering("3", sheet(6, [](int r, int c) {
         return QString::number((r * (c + 5) + c * c) % 23);
       }))},
      {"MenuItemBoxM", {"g2", "x", "x", "x", "x", "x", "x"}, 20, 20000},
      {"MenuItemOneANOSIM", grouped, 20, 800},
      {"MenuItemOnePermanova", grouped, 20, 600},
      {"MenuItemTwoANOSIM", crossed, 24, 1200},
      {"MenuItemTwoPermanova", crossed, 24, 900},
      // One row for every combination of two factors: 20 x 20 levels in the long run.
      {"MenuItemtwowayANOSIMnorep", {}, 16, 400, {}, nullptr, [sheet, count](DataSheet& d, int rows) {
         const int levels = rows == 16 ? 4 : 20;
         sheet(8, [count, levels](int r, int c) {
           return c == 0 ? QStringLiteral("a%1").arg(r / levels) : c == 1 ? QStringLiteral("b%1").arg(r % levels) : count(r, c);
         }, [](int c) { return c < 2; })(d, rows);
       }},
      // Two blocks of rows, the same objects twice; the test runs on "Compute".
      {"MenuItemMantel", {}, 20, 6000, runwith("NEdit", "150", "recomputeButton"), "recomputeButton", [sheet, count](DataSheet& d, int rows) {
         sheet(7, [count, rows](int r, int c) { return c == 0 ? QString(r < rows / 2 ? "a" : "b") : count(r, c); },
               [](int c) { return c == 0; })(d, rows);
       }},
      {"MenuItemSimper", grouped, 20, 20000},
      // Three groups of forty variables: every row left out inverts a covariance matrix.
      {"MenuItemDiscrim", [] {
         Kinds k{"g3"};
         k.insert(k.end(), 40, "x");
         return k;
       }(), 60, 10000},
      // Mardia's sums over every pair of rows.
      {"MenuItemMultinorm", {"x", "x", "x", "x", "x", "x"}, 20, 25000},
      // Aligned sequences: codes 1..4 at every site.
      {"MenuItemGenetic", {}, 20, 3000, {}, nullptr, sheet(200, [](int r, int c) { return QString::number(1 + (r * 3 + c * c + r * c) % 4); })},
      // Twenty clusters of uniform values, which take many rounds to settle.
      {"MenuItemKmeans", {}, 40, 60000, {}, nullptr,
       gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); }), inputanswer("20")},
      // The environmental variable beside eight taxa, cross-validated leaving out one row at a time.
      {"MenuItemCABFAC", {}, 40, 2000, choice("crossvalCombo", 1), nullptr, gridsheet(9, [](int r, int c, int) {
         return c == 0 ? std::to_string(10 + 5 * cellrandom(r, 99)) : std::to_string(1 + static_cast<int>(20 * cellrandom(r, c)));
       }), yesanswer()},
  };
}
AtOnce multivariateatonce()
{
  return {
      "MenuItemMANOVA", "MenuPairhotel",
  };
}

// The calibration layout: the environmental variable of the modern samples (the first 80 % of the
// rows) and eight taxa counts, every row with some.
void calibrationsheet(DataSheet& d, int rows)
{
  d.setsize(std::max(rows + 3, d.rowcount()), std::max(14, d.colcount()));
  std::mt19937 random(5);
  std::normal_distribution<double> normal(10, 3);
  const int modern = rows * 4 / 5;
  for (int c = 0; c < 9; ++c) d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
  for (int r = 0; r < rows; ++r) {
    d.setcell(3 + r, 3, QStringLiteral("r%1").arg(r + 1));
    d.setcell(3 + r, 4, r < modern ? QString::number(normal(random), 'g', 8) : QString());
    for (int c = 1; c <= 8; ++c) d.setcell(3 + r, 4 + c, QString::number(1 + random() % 20));
  }
  if (auto* m = dynamic_cast<TmainForm*>(mainForm)) m->selectrange(3, 4, 2 + rows, 12);
}

// Regression, calibration, curve fitting and diversity.
Fixtures modelfixtures()
{
  return {
      {"MenuItemLinmod", {"x", "x", "x", "x"}, 30, 10000},
      // Two responses on thirty columns of ten thousand rows: its fit is one step that does not
      // stop, a fraction of a second on them.
      {"MenuItemLinmultimulti", {}, 60, 10000, {}, nullptr,
       gridsheet(32, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 10 + (c < 2 ? cellrandom(r, c + 5) : 0)); }),
       inputanswer("2")},
      {"MenuItemLoess", {"x", "x"}, 30, 700, tick("bootCheck")},
      {"MenuItemNonlinear", {"x", "x"}, 30, 20000, tick("confCheck")},
      {"MenuItemSinusoidal", {"t", "x"}, 30, 6000,
       [](AnalysisForm* f) {
         tick("periodCheck")(f);
         choice("nCombo", 3)(f);
       }},
      {"MenuItemDeboor", {"t", "x"}, 20, 45, {}, "bootstrapButton"},
      {"MenuItemMixture", {"x"}, 30, 2000, spin("groupSpin", 6), nullptr, {}, {}, 50},
      {"MenuItemChangepoint", {"x", "x"}, 50, 3000, {}, "computeButton"},
      {"MenuItemMAT", {}, 30, 2500, {}, nullptr, calibrationsheet},
      {"MenuItemWAPLS", {}, 30, 2000, spin("ncompSpin", 3), nullptr, calibrationsheet},
      {"MenuItemDiversity", {"n", "n", "n"}, 20, 2000},
      {"MenuItemRarefact", {"n", "n"}, 20, 1200},
      {"MenuItemDivcompare", {"n", "n"}, 20, 1500},
      {"MenuItemDivfamily", {"n", "n", "n"}, 20, 250, tick("bootCheck")},
      {"MenuItemDistinct", {"g5", "g2", "n", "n", "n"}, 20, 700},
      {"MenuItemQuadrat", {"n", "n", "n", "n", "n", "n", "n", "n"}, 20, 30000},
      // Forty taxa along a gradient, each a Gaussian response fitted over every row.
      {"MenuItemSpeciespack", {}, 20, 20000, {}, nullptr, gridsheet(41, [](int r, int c, int rows) {
         const double x = 100.0 * r / rows, z = (x - 2.5 * c) / (5 + c % 7);
         return c == 0 ? std::to_string(x) : std::to_string(std::round(20 * std::exp(-z * z / 2) + 3 * cellrandom(r, c)));
       })},
  };
}
AtOnce modelatonce()
{
  return {
      "MenuItemLinmultivar", "MenuItemMultiple", "MenuItemGlim", "MenuItemPolynomial",
      "MenuItemAbundance", "MenuItemLogspiral", "MenuItemCabrecon",
      "MenuItemBetadiv", "MenuItemSamprarefact", "MenuItemSHE", "MenuItemDivttest",
  };
}

// Spatial, directional and stratigraphic windows.
//
// Sections of samples for the unitary associations: `rows` samples, from the top down in sections
// of 30, of 150 taxa that each occur over a range of 60 levels, found at most levels of their range.
void uasections(DataSheet& d, int rows)
{
  constexpr int taxa = 150, levels = 60, persection = 30;
  d.setsize(std::max(rows + 3, d.rowcount()), std::max(taxa + 10, d.colcount()));
  std::mt19937 random(5);
  std::vector<int> lo(taxa), hi(taxa);
  for (int t = 0; t < taxa; ++t) {
    lo[t] = 1 + static_cast<int>(random() % levels);
    hi[t] = std::min(levels, lo[t] + 4 + static_cast<int>(random() % 20));
  }
  d.setcell(1, 4, QStringLiteral("Group"));
  d.setcell(2, 4, QStringLiteral("section"));
  for (int t = 0; t < taxa; ++t) d.setcell(2, 5 + t, QStringLiteral("t%1").arg(t + 1));
  for (int r = 0; r < rows; ++r) {
    const int section = r / persection, level = levels - (r % persection) * levels / persection - section % 2;
    d.setcell(3 + r, 3, QStringLiteral("s%1").arg(r + 1));
    d.setcell(3 + r, 4, QStringLiteral("S%1").arg(section + 1));
    for (int t = 0; t < taxa; ++t)
      d.setcell(3 + r, 5 + t, lo[t] <= level && level <= hi[t] && random() % 4 != 0 ? QStringLiteral("1") : QStringLiteral("0"));
  }
  static_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 4 + taxa);
}

// Sections as rows for the constrained optimization: the first and last appearance of 25 taxa in
// column pairs, each taxon seen in most sections within its own range of levels.
void conopsections(DataSheet& d, int rows)
{
  constexpr int taxa = 25;
  d.setsize(std::max(rows + 3, d.rowcount()), std::max(2 * taxa + 5, d.colcount()));
  std::mt19937 random(3);
  for (int t = 0; t < taxa; ++t) {
    d.setcell(2, 4 + 2 * t, QStringLiteral("t%1").arg(t + 1));
    d.setcell(2, 5 + 2 * t, QStringLiteral("t%1lad").arg(t + 1));
  }
  for (int r = 0; r < rows; ++r) {
    d.setcell(3 + r, 3, QStringLiteral("S%1").arg(r + 1));
    for (int t = 0; t < taxa; ++t) {
      const bool seen = r == 0 || random() % 5 != 0;
      const int fad = 1 + (t * 7 + static_cast<int>(random() % 5)) % 40, lad = fad + 1 + static_cast<int>(random() % 12);
      d.setcell(3 + r, 4 + 2 * t, QString::number(seen ? fad : 0));
      d.setcell(3 + r, 5 + 2 * t, QString::number(seen ? lad : 0));
    }
  }
  static_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 3 + 2 * taxa);
}

// Wells as rows for the ranking: `rows` wells of ten times as many events, each event found in
// most wells at a level near its own place in the sequence.
void rascwells(DataSheet& d, int rows)
{
  const int events = 10 * rows;
  d.setsize(std::max(rows + 3, d.rowcount()), std::max(events + 5, d.colcount()));
  std::mt19937 random(3);
  for (int e = 0; e < events; ++e) d.setcell(2, 4 + e, QStringLiteral("e%1").arg(e + 1));
  for (int r = 0; r < rows; ++r) {
    d.setcell(3 + r, 3, QStringLiteral("w%1").arg(r + 1));
    for (int e = 0; e < events; ++e) {
      const int level = 1 + (e + static_cast<int>(random() % static_cast<unsigned>(events / 5 + 1))) % events;
      d.setcell(3 + r, 4 + e, random() % 4 == 0 ? QStringLiteral("0") : QString::number(level));
    }
  }
  static_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 3 + events);
}

Fixtures geometryfixtures()
{
  auto spins = [](AnalysisForm* f) {
    for (const char* name : {"rowNumberBox", "columnNumberBox"}) f->findChild<QSpinBox*>(QString::fromLatin1(name))->setValue(1000);
  };
  auto crossvalidated = [](AnalysisForm* f) {
    f->findChild<QAbstractButton*>(QStringLiteral("multiRadio"))->setChecked(true);
    f->findChild<QAbstractButton*>(QStringLiteral("crossvalCheck"))->setChecked(true);
  };
  // The density behind the contours, made for the quick sample before the long one is read.
  auto contours = [](AnalysisForm* f) {
    f->findChild<QAbstractButton*>(QStringLiteral("contourCheck"))->setChecked(true);
    f->waitForResults();
  };
  return {
      {"MenuItemRipley", {"x", "x"}, 30, 600},
      {"MenuItemCorrlength", {"x", "x"}, 30, 700},
      {"MenuItemMST", {"x", "x"}, 30, 800},
      {"MenuItemKerneldens2d", {"x", "x"}, 30, 2000, spins, "computeButton"},
      {"MenuItemGridding", {"x", "x", "x"}, 30, 1000, crossvalidated, "computeButton"},
      {"MenuItemCircone", {"x"}, 30, 10000},
      {"MenuItemQuadratcount", {"n"}, 30, 3000},
      {"MenuItemUA", {}, 60, 3000, {}, "goButton", uasections},
      {"MenuItemCONOP", {}, 4, 12, edit("coolstepsEdit", "20000"), "goButton", conopsections},
      {"MenuItemSpatautocorr", {"x", "x", "x"}, 30, 10000},
      {"MenuItemPointalign", {"x", "x"}, 30, 6000},
      {"MenuItemSpherical", {"x", "x"}, 30, 40000, contours},
      {"MenuItemRASC", {}, 4, 120, {}, "goButton", rascwells},
      // Levels of six taxa, a dot for each.
      {"MenuItemRangeFree", {}, 20, 10000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(r + cellrandom(r, c)); })},
  };
}
AtOnce geometryatonce()
{
  return {
      "MenuItemCirctwo", "MenuItemCirccorr", "MenuItemCoordtrans",
      "MenuItemRangeConf",
  };
}

// Rows 3.. of `cols` columns from `value(row, column)`, named r1.., then selected.
void matrixsheet(DataSheet& d, int rows, int cols, const std::function<QString(int, int)>& value)
{
  d.setsize(std::max(rows + 3, d.rowcount()), std::max(cols + 5, d.colcount()));
  for (int c = 0; c < cols; ++c) {
    d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
    for (int r = 0; r < rows; ++r) d.setcell(3 + r, 4 + c, value(r, c));
  }
  for (int r = 0; r < rows; ++r) d.setcell(3 + r, 3, QStringLiteral("r%1").arg(r + 1));
  static_cast<TmainForm*>(mainForm)->selectrange(3, 4, 2 + rows, 3 + cols);
}

// Landmark configurations: a positive size first where asked, then `coords` coordinates per
// specimen, each near its own place.
std::function<void(DataSheet&, int)> landmarksheet(int coords, bool size)
{
  return [=](DataSheet& d, int rows) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.05);
    matrixsheet(d, rows, coords + (size ? 1 : 0), [&](int r, int c) {
      if (size && c == 0) return QString::number(1 + (r * 37) % 19);
      const int k = size ? c - 1 : c;
      return QString::number(std::cos(k * 0.7) * (1 + k % 5) + (r % 7) * 0.01 * k + noise(random), 'g', 10);
    });
  };
}

// Outlines of `points` x,y pairs: ellipses of their own proportions, a little rough.
std::function<void(DataSheet&, int)> outlinesheet(int points)
{
  return [=](DataSheet& d, int rows) {
    std::mt19937 random(9);
    std::normal_distribution<double> noise(0, 0.01);
    matrixsheet(d, rows, 2 * points, [&](int r, int c) {
      const double t = 2 * M_PI * (c / 2) / points, a = 1 + (r % 11) * 0.05, b = 0.6 + (r % 13) * 0.03;
      return QString::number(c % 2 == 0 ? a * std::cos(t) + noise(random) : b * std::sin(t) + noise(random), 'g', 10);
    });
  };
}

// Time series and spectra, landmarks, outlines, the plots and the program's own windows.
Fixtures seriesfixtures()
{
  // The short-time Fourier transform with windows of 256 and five tapers, chosen one after the
  // other (each choice computes).
  const auto stfttapers = [](AnalysisForm* f) {
    for (const auto& [name, index] : {std::pair{"winsizeCombo", 3}, std::pair{"winCombo", 7}}) {
      auto* c = f->findChild<QComboBox*>(QString::fromLatin1(name));
      ASSERT_NE(c, nullptr) << name;
      c->setCurrentIndex(index);
      f->waitForResults();
    }
  };
  // The insolation window reads the orbital-parameter file chosen when it opens: a synthetic one
  // of constant elements over 2.2 million years. Monthly means of 1.9 million years in steps of
  // two years take seconds.
  const auto orbitalfile = [](DataSheet&, int) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("La04.txt"));
    if (!QFile::exists(path)) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("time ecc obl perh\r\n");
      for (int k = 1; k <= 2200; ++k) file.write(QStringLiteral(" %1  0.0167  0.409  1.796\r\n").arg(-k).toLatin1());
    }
    scripted().fileNames = {path};
  };
  // REDFIT fits red noise: a series whose values follow their predecessors (white noise has no
  // time scale to fit).
  const auto rednoise = [](DataSheet& d, int rows) {
    d.setsize(std::max(rows + 3, d.rowcount()), std::max(10, d.colcount()));
    std::mt19937 random(5);
    std::normal_distribution<double> normal(0, 1);
    double x = 0;
    d.setcell(2, 4, QStringLiteral("t"));
    d.setcell(2, 5, QStringLiteral("x"));
    for (int r = 0; r < rows; ++r) {
      x = 0.8 * x + normal(random);
      d.setcell(3 + r, 4, QString::number(r + 1));
      d.setcell(3 + r, 5, QString::number(x, 'g', 10));
    }
    auto* sheet = dynamic_cast<TmainForm*>(mainForm);
    ASSERT_NE(sheet, nullptr);
    sheet->selectrange(3, 4, 2 + rows, 5);
  };
  const auto montecarlo = [](AnalysisForm* f) {
    auto* c = f->findChild<QCheckBox*>(QStringLiteral("monteCheck"));
    ASSERT_NE(c, nullptr);
    c->setChecked(true);
  };
  return {
      {"MenuItemMantelcorr", {"n", "n", "n", "n", "n", "n"}, 20, 3000, {}, nullptr, {}, {}, 80},
      {"MenuItemNetwork", {"n", "n", "n", "n", "n", "n"}, 20, 4000},
      {"MenuItemSpectral", {"x"}, 40, 10000},
      {"MenuItemPointspectrum", {"t"}, 30, 350},
      {"MenuItemWaveletUnequal", {"t", "x"}, 40, 1500},
      {"MenuItemWavelet", {"x"}, 64, 50000},
      {"MenuItemStft", {"x"}, 300, 12000, stfttapers},
      {"MenuItemRedfit", {}, 60, 2000, montecarlo, "computeButton", rednoise},
      {"MenuItemPointevents", {"x"}, 30, 4000},
      {"MenuItemHangle2", {"x", "x", "x", "x", "x", "x", "x", "x"}, 5, 400},
      {"MenuItemInsolation", {}, 1, 1, edits({{"endEdit", "-0.1"}, {"stepEdit", "2"}}), "computeButton", orbitalfile},
      // Half a million values: the tapers take the first part of the work, the spectra the last.
      {"MenuItemMultitaper", {}, 100, 500000, {}, nullptr,
       gridsheet(1, [](int r, int, int) { return std::to_string(std::sin(0.01 * r) + cellrandom(r, 0)); }), {}, 80},
      // Every arrangement without repetitions of twelve states, five of them twice.
      {"MenuItemAutoassoc", {}, 8, 12, tick("norepCheck"), nullptr, gridsheet(1, [](int r, int, int rows) {
         static const int few[] = {1, 2, 1, 2, 3, 3, 4, 5}, more[] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6, 7};
         return std::to_string(rows == 8 ? few[r] : more[r]);
       })},
      // Transitions among thousands of states (every distinct value is one), tested embedded.
      {"MenuItemMarkov", {}, 200, 30000, tick("embedCheck"), nullptr, gridsheet(1, [](int r, int, int rows) {
         const int states = rows / 10;
         // The last state occurs before, so that every state has a successor.
         return std::to_string(1 + static_cast<int>(states * cellrandom(r == rows - 1 ? 0 : r, 0)));
       })},
      // Hundreds of landmarks regressed on size.
      {"MenuItemLandlinreg", {}, 30, 1500, {}, nullptr, gridsheet(1 + 2 * 300, [](int r, int c, int) {
         return std::to_string(c == 0 ? 10 + 5 * cellrandom(r, 0) : c + 0.1 * (10 + 5 * cellrandom(r, 0)) * (c % 7) + cellrandom(r, c));
       })},
      {"MenuItemLandlinreg3d", {}, 30, 1000, {}, nullptr, gridsheet(1 + 3 * 200, [](int r, int c, int) {
         return std::to_string(c == 0 ? 10 + 5 * cellrandom(r, 0) : c + 0.1 * (10 + 5 * cellrandom(r, 0)) * (c % 7) + cellrandom(r, c));
       })},
      // Landmarks and outlines: bootstrap replicates, or thousands of specimens to decompose.
      {"MenuItemLandpca", {}, 20, 300, edit("bootEdit", "20000"), nullptr, landmarksheet(20, false)},
      {"MenuItemLandpca3d", {}, 20, 300, edit("bootEdit", "20000"), nullptr, landmarksheet(21, false)},
      {"MenuItemLand2dCAC", {}, 20, 3000, {}, nullptr, landmarksheet(400, true)},
      {"MenuItemLand3dCAC", {}, 20, 3000, {}, nullptr, landmarksheet(399, true)},
      {"MenuItemEFAPCA", {}, 20, 300, edit("bootEdit", "20000"), "recomputeButton", outlinesheet(16)},
      {"MenuItemCAC", {}, 20, 6000, spin("modesSpin", 30), "recomputeButton", outlinesheet(30)},
      // Plots and point patterns of tens of thousands of rows.
      {"MenuItemRadar", {"n", "n", "n", "n", "n", "n"}, 20, 20000},
      {"Graph", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"XYGraph", {}, 20, 20000, {}, nullptr, gridsheet(8, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"Stackedchart", {}, 20, 10000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(1 + cellrandom(r, c) * 100); })},
      {"Normalprob", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"MenuItemPolar", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 360); })},
      // Every lag of a long pair of series.
      {"MenuItemCrosscorr", {}, 30, 60000, {}, nullptr, gridsheet(2, [](int r, int c, int) { return std::to_string(std::sin(0.01 * r + c) + cellrandom(r, c)); })},
      {"MenuItemNeighbour", {"x", "x"}, 30, 100000},
  };
}
AtOnce seriesatonce()
{
  return {
      // Spectra and time series.
      "MenuItemWalsh", "MenuItemAutocorr", "MenuItemRuns", "MenuItemMannkendall", "MenuItemArma",
      "MenuItemSmooth", "MenuItemFilter", "MenuItemTimetrans",
      // Landmarks and outlines.
      "MenuItemLandTPS", "MenuItemLandlink2d", "MenuItemLandlink3d", "MenuItemProcrustes", "MenuItemLandtrans",
      "MenuItemRemsizedist", "MenuItemEFA2",
      // Plots.
      "XYGraphError", "Histogram", "Boxplot", "MenuItemPiechart", "Percentiles",
      "Ternary", "Bubble", "Matrixplot", "MenuItemMosaic",
      "MenuItem3dPlot", "MenuItemSurface", "MenuItemParamsurf",
      // The program's own windows.
      "MenuItemBoxcox", "MenuItemReginterpol",
  };
}

const std::vector<Fixture>& fixtures()
{
  static const std::vector<Fixture> all = [] {
    std::vector<Fixture> v;
    for (Fixtures f : {univariatefixtures(), multivariatefixtures(), modelfixtures(), geometryfixtures(), seriesfixtures()})
      v.insert(v.end(), f.begin(), f.end());
    return v;
  }();
  return all;
}

const std::set<QString>& atonce()
{
  static const std::set<QString> all = [] {
    std::set<QString> v;
    for (AtOnce a : {univariateatonce(), multivariateatonce(), modelatonce(), geometryatonce(), seriesatonce()})
      for (const char* item : a) v.insert(QString::fromLatin1(item));
    return v;
  }();
  return all;
}

// What a task may not touch, seen wherever it happens: a widget (every event a widget receives off
// the UI thread, its making included) and what Qt warns of (a pixmap outside the GUI thread, on
// platforms without threaded pixmaps; a timer or a parent of another thread).
class UiThreadWatch {
public:
  UiThreadWatch()
  {
    QInternal::registerCallback(QInternal::EventNotifyCallback, &event);
    previous = qInstallMessageHandler(&message);
  }
  ~UiThreadWatch()
  {
    QInternal::unregisterCallback(QInternal::EventNotifyCallback, &event);
    qInstallMessageHandler(previous);
    const std::lock_guard<std::mutex> hold(lock);
    seen.clear();
  }
  static QStringList found()
  {
    const std::lock_guard<std::mutex> hold(lock);
    return seen;
  }

private:
  static void note(const QString& what)
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (seen.size() < 10) seen << what;
  }
  static bool offuithread() { return QThread::currentThread() != QCoreApplication::instance()->thread(); }
  static bool event(void** data)
  {
    auto* receiver = static_cast<QObject*>(data[0]);
    if (receiver && receiver->isWidgetType() && offuithread())
      note(QStringLiteral("a %1 got event %2 off the UI thread")
               .arg(QString::fromLatin1(receiver->metaObject()->className()))
               .arg(static_cast<QEvent*>(data[1])->type()));
    return false;
  }
  static void message(QtMsgType type, const QMessageLogContext& context, const QString& text)
  {
    if (text.contains(QLatin1String("outside the GUI thread")) || text.contains(QLatin1String("different thread")) ||
        text.contains(QLatin1String("another thread")))
      note(text);
    if (previous) previous(type, context, text);
  }
  static inline std::mutex lock;
  static inline QStringList seen;
  static inline QtMessageHandler previous = nullptr;
};

class WindowTasks : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    setworkerthreads(2);
    // The same random starts every run, so that a run's progress goes as far every time.
    seedPlatformRandom(3);
  }
  void TearDown() override
  {
    // The windows go first: freeing them waits for their tasks, which may still call the probe.
    MainWindowTest::TearDown();
    TaskRunner::setprogressprobe({});
    setworkerthreads(0);
    EXPECT_TRUE(UiThreadWatch::found().isEmpty()) << "a task touched the user interface: "
                                                  << UiThreadWatch::found().join("; ").toStdString();
  }
  UiThreadWatch uithread;

  void fill(const Fixture& f, int rows)
  {
    DataSheet& d = main->sheet;
    if (f.fill) {
      f.fill(d, rows);
      return;
    }
    const int cols = static_cast<int>(f.kinds.size());
    d.setsize(std::max(rows + 3, d.rowcount()), std::max(cols + 5, d.colcount()));
    std::mt19937 random(11);
    std::normal_distribution<double> normal(10, 3);
    for (int c = 0; c < cols; ++c) {
      const QString kind = QString::fromLatin1(f.kinds[static_cast<std::size_t>(c)]);
      const bool group = kind.startsWith(QLatin1Char('g'));
      d.setcell(1, 4 + c, group ? QStringLiteral("Group") : kind == QLatin1String("s") ? QStringLiteral("String") : QString());
      d.setcell(2, 4 + c, QStringLiteral("c%1").arg(c + 1));
      const int groups = group ? kind.mid(1).toInt() : 0;
      for (int r = 0; r < rows; ++r) {
        QString v;
        if (group) v = QString(QChar('a' + r % groups));
        else if (kind == QLatin1String("n")) v = QString::number(random() % 20);
        else if (kind == QLatin1String("t")) v = QString::number(r + 1);
        else if (kind == QLatin1String("s")) v = QStringLiteral("w%1").arg(random() % 7);
        else v = QString::number(normal(random), 'g', 8);
        d.setcell(3 + r, 4 + c, v);
      }
    }
    for (int r = 0; r < rows; ++r) d.setcell(3 + r, 3, QStringLiteral("r%1").arg(r + 1));
    main->selectrange(3, 4, 2 + rows, 3 + cols);
  }

  // The one analysis window open.
  AnalysisForm* openwindow() const
  {
    AnalysisForm* found = nullptr;
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->isVisible()) found = f;
    return found;
  }

  // All a window shows and holds for the user: its grids, reports and graphs (every object with
  // its coordinates and text), what Copy takes on each of its pages, what each of its Save buttons
  // writes, and every control and label: its text, items, setting, and whether it is shown and
  // enabled.
  QString everything(AnalysisForm* form)
  {
    // By name: showing a page raises it, which reorders the window's children.
    std::map<QString, QString> shown;
    for (const ResultGrid* g : form->findChildren<ResultGrid*>()) shown[g->objectName()] += g->text();
    for (const ReportView* r : form->findChildren<ReportView*>()) shown[r->objectName()] += r->report();
    for (const GraphView* v : form->findChildren<GraphView*>()) shown[v->objectName()] += graphtext(*v->graph());
    QString s;
    for (const auto& [name, text] : shown) s += name + ": " + text + "\n";
    // Tab pages by name too: tab pages held in the pages of other tabs move among the children.
    QList<QTabWidget*> alltabs = form->findChildren<QTabWidget*>();
    std::stable_sort(alltabs.begin(), alltabs.end(), [](QTabWidget* a, QTabWidget* b) { return a->objectName() < b->objectName(); });
    for (QTabWidget* tabs : alltabs) {
      const int current = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        s += QStringLiteral("copy %1/%2: ").arg(tabs->objectName()).arg(i) + form->copytext() + "\n";
      }
      tabs->setCurrentIndex(current);
    }
    s += QStringLiteral("copy: ") + form->copytext() + "\n";
    for (QPushButton* b : form->findChildren<QPushButton*>())
      if (b->objectName().contains(QLatin1String("save"), Qt::CaseInsensitive) && b->isEnabled() && b->window() == form) {
        const QString file = scratch.filePath(QStringLiteral("saved"));
        QFile::remove(file);
        scripted().fileNames = {file};
        b->click();
        QFile f(file);
        s += b->objectName() + ": " + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("-")) + "\n";
      }
    scripted().fileNames.clear();
    return s + controlstext(form);
  }

  // A graph as its objects: kind, coordinates, text and visibility of each (the rest of an object,
  // its colours, point lists and matrix, as a digest), then its viewport, titles and lists.
  static QString graphtext(const grcontext& g)
  {
    const auto num = [](double v) { return QString::number(v, 'g', 17); };
    QString s = QStringLiteral("%1 objects; title %2; x %3; y %4; viewport %5 %6 %7 %8; lists %9 | %10 | %11\n")
                    .arg(g.grobjects.size())
                    .arg(g.title, g.xlabeltext, g.ylabeltext, num(g.xscalestart), num(g.xscaleend), num(g.yscalestart),
                         num(g.yscaleend))
                    .arg(g.xlabelstringlist.join('/'), g.ylabelstringlist.join('/'), g.legendstringlist.join('/'));
    int k = 0;
    for (const auto& o : g.grobjects) {
      QCryptographicHash digest(QCryptographicHash::Md5);
      const auto add = [&digest](const void* p, std::size_t bytes) {
        digest.addData(QByteArrayView(static_cast<const char*>(p), static_cast<qsizetype>(bytes)));
      };
      const double more[] = {o->x1r, o->x2r, o->y1r, o->y2r, o->z1r, o->z2r, o->r, o->a1, o->a2, o->fillValue, o->width};
      add(more, sizeof more);
      const unsigned flags[] = {o->Color, o->fillColor, static_cast<unsigned>(o->style), static_cast<unsigned>(o->tag),
                                static_cast<unsigned>(o->pin), static_cast<unsigned>(o->symbol),
                                static_cast<unsigned>(o->colormapped), static_cast<unsigned>(o->transparent),
                                static_cast<unsigned>(o->nostroke), static_cast<unsigned>(o->force_nofill)};
      add(flags, sizeof flags);
      add(o->pointlistx.data(), o->pointlistx.size() * sizeof(double));
      add(o->pointlisty.data(), o->pointlisty.size() * sizeof(double));
      for (const TarrayD& row : o->matrix) add(row.data(), row.size() * sizeof(double));
      if (!o->bitmap.isNull()) add(o->bitmap.constBits(), static_cast<std::size_t>(o->bitmap.sizeInBytes()));
      // A label stands where the drawing put it clear of the others for the picture's size: its
      // anchor is the graph's.
      const bool placed = o->otyp == otype::Txt;
      s += QStringLiteral("  %1 kind %2 at %3 %4 %5, %6 %7 %8 %9 %10 %11\n")
               .arg(k++)
               .arg(static_cast<int>(o->otyp))
               .arg(num(placed ? o->x1r : o->x1), num(placed ? o->y1r : o->y1), num(o->z1), num(o->x2), num(o->y2), num(o->z2))
               .arg(o->visible ? QStringLiteral("shown") : QStringLiteral("hidden"), o->text,
                    QString::fromLatin1(digest.result().toHex()));
    }
    return s;
  }

  // Every control and label of the window, one line each, sorted (the order of the window's
  // children changes as pages are raised): its kind and name, what it says or holds, and whether
  // it is shown and enabled. The insides of grids, reports, graphs, lists and text boxes are
  // theirs; the Cancel button belongs to the run.
  static QString controlstext(AnalysisForm* form)
  {
    const auto inside = [form](const QWidget* w) {
      for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const GraphView*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p))
          return true;
      return false;
    };
    QStringList lines;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (w->window() != form || w == form->cancelButton || inside(w) || qobject_cast<QScrollBar*>(w)) continue;
      QString v;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        v = l->text();
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        v = QStringLiteral("%1 %2 of %3").arg(c->currentIndex()).arg(c->currentText(), items.join('/'));
      } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        v = b->text() + (b->isCheckable() ? QStringLiteral(" checked %1").arg(b->isChecked()) : QString());
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        v = e->text();
      } else if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) {
        v = sp->text();
      } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
        v = QStringLiteral("%1 in %2..%3").arg(sl->value()).arg(sl->minimum()).arg(sl->maximum());
      } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < lw->count(); ++i) {
          const QListWidgetItem* it = lw->item(i);
          items << it->text() + (it->isSelected() ? QStringLiteral(" selected") : QString()) +
                       ((it->flags() & Qt::ItemIsUserCheckable) ? QStringLiteral(" checked %1").arg(it->checkState()) : QString());
        }
        v = items.join('/');
      } else if (auto* tw = qobject_cast<QTableWidget*>(w)) {
        QStringList cells;
        for (int r = 0; r < tw->rowCount(); ++r)
          for (int c = 0; c < tw->columnCount(); ++c)
            if (const QTableWidgetItem* it = tw->item(r, c)) cells << it->text();
        v = QStringLiteral("%1 x %2: ").arg(tw->rowCount()).arg(tw->columnCount()) + cells.join('/');
      } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        v = pt->toPlainText();
      } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        v = g->title() + (g->isCheckable() ? QStringLiteral(" checked %1").arg(g->isChecked()) : QString());
      } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
        QStringList pages;
        for (int i = 0; i < t->count(); ++i) pages << t->tabText(i) + (t->isTabEnabled(i) ? QString() : QStringLiteral(" disabled"));
        v = QStringLiteral("%1 of %2").arg(t->currentIndex()).arg(pages.join('/'));
      } else if (!qobject_cast<QProgressBar*>(w) && w->objectName().isEmpty()) {
        continue; // a frame of the layout
      }
      // A progress bar shows nothing but itself: whether it is enabled is the run's.
      lines << QStringLiteral("%1 %2: %3; %4 %5")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), v,
                        w->isVisibleTo(form) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                        qobject_cast<QProgressBar*>(w) ? QString()
                        : w->isEnabled()               ? QStringLiteral("enabled")
                                                       : QStringLiteral("disabled"));
    }
    lines.sort();
    return lines.join('\n') + '\n';
  }

  // The menu item of the fixture chosen, its question answered.
  void menuitem(const Fixture& f)
  {
    if (f.asks) f.asks();
    choose(f.item);
  }

  // Runs the fixture's first, quick computation and waits for its results. Its tasks run on
  // workers as in the program (waiting takes none onto this thread), where the watch sees what
  // they touch.
  AnalysisForm* firstrun(const Fixture& f)
  {
    firstonui = false;
    TaskRunner::setprogressprobe([this](TaskRunner*, int) {
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) firstonui = true;
    });
    fill(f, f.quickrows);
    menuitem(f);
    AnalysisForm* form = openwindow();
    if (!form) return nullptr;
    form->waitForResults();
    // A window that computes on its button shows its first results after it.
    if (f.button && f.longrows > 0)
      if (auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button))) {
        b->click();
        form->waitForResults();
      }
    if (f.prepare) f.prepare(form);
    QApplication::processEvents();
    TaskRunner::setprogressprobe({});
    EXPECT_FALSE(firstonui) << "a task of the first run ran on the UI thread";
    return form;
  }

  // The sheet of the fixture's long computation, and the menu item on it where a button starts
  // the computation.
  void readylong(const Fixture& f, AnalysisForm* form)
  {
    if (f.longrows > 0) fill(f, f.longrows);
    if (f.button && f.longrows > 0) {
      menuitem(f);
      form->waitForResults();
    }
    QApplication::processEvents();
  }

  // Starts the fixture's long computation; the task waits at its first progress report of at
  // least `percent` (0: its first report) until `release` is set. False when it reported none.
  bool startlong(const Fixture& f, AnalysisForm* form, int percent = 0)
  {
    reached = release = heldtoolong = false;
    TaskRunner::setprogressprobe([this, percent](TaskRunner*, int reported) {
      if (reported < percent || reached.exchange(true)) return;
      QElapsedTimer t;
      t.start();
      while (!release && t.elapsed() < 15000) QThread::msleep(1);
      if (!release) heldtoolong = true;
    });
    if (f.button) {
      auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
      EXPECT_NE(b, nullptr) << f.button;
      if (b) b->click();
    } else {
      menuitem(f);
    }
    QElapsedTimer t;
    t.start();
    while (!reached && form->busy() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return reached;
  }

  // Starts the fixture's long computation and lets it run for a tenth of a second from the click
  // (the reading of its selection, the first steps of its task). False when it is not running
  // then.
  bool startbriefly(const Fixture& f, AnalysisForm* form)
  {
    reached = release = heldtoolong = false;
    // A tenth of a second in, or at its first progress report where that comes sooner (a run
    // that is over within a tenth of a second on a quiet machine is still stopped at its start).
    auto reported = std::make_shared<std::atomic<bool>>(false);
    TaskRunner::setprogressprobe([reported](TaskRunner*, int) { reported->store(true); });
    QElapsedTimer t;
    t.start();
    clickorchoose(f, form);
    while (form->busy() && t.elapsed() < 100 && !reported->load()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    TaskRunner::setprogressprobe({});
    return form->busy();
  }

  // Runs the fixture's long computation to its end and answers the percentage of its last
  // progress report (-1: none), so that a run can then be stopped right after it, where the
  // results are made. The window then shows the long run's results.
  int lastreport(const Fixture& f, AnalysisForm* form)
  {
    std::atomic<int> highest{-1};
    TaskRunner::setprogressprobe([&highest](TaskRunner*, int reported) {
      for (int h = highest.load(); reported > h && !highest.compare_exchange_weak(h, reported);) {
      }
    });
    seedPlatformRandom(3);
    clickorchoose(f, form);
    QElapsedTimer t;
    t.start();
    while (form->busy() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    TaskRunner::setprogressprobe({});
    QApplication::processEvents();
    // The same random starts again, so that the stopped run reports as far.
    seedPlatformRandom(3);
    return highest;
  }

  void clickorchoose(const Fixture& f, AnalysisForm* form)
  {
    if (f.button) {
      auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
      EXPECT_NE(b, nullptr) << f.button;
      if (b) b->click();
    } else {
      menuitem(f);
    }
  }

  // Lets the held task go on for a moment, to some point between two of its stop checks; the UI
  // handles nothing meanwhile, as when it is slow to answer.
  void goon()
  {
    release = true;
    QThread::msleep(30);
  }

  // Waits for the window to be idle; the milliseconds it took (at most 15 s).
  static qint64 idle(AnalysisForm* form)
  {
    QElapsedTimer t;
    t.start();
    while (form->busy() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.elapsed();
  }

  QTemporaryDir scratch;
  // The task's first step was reached; the test lets it go on; it was held there until the probe
  // gave up (whoever should have let it go waited for the task instead).
  std::atomic<bool> reached{false}, release{false}, heldtoolong{false};
  std::atomic<bool> firstonui{false};
};

// The first line where two descriptions of a window differ, under the line that heads it (the
// graph of an object).
std::string difference(const QString& before, const QString& after)
{
  const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
  for (int i = 0; i < std::max(a.size(), b.size()); ++i)
    if (a.value(i) != b.value(i)) {
      int head = i;
      while (head > 0 && a.value(head).startsWith(QLatin1String("  "))) --head;
      return QStringLiteral("line %1 under \"%2\":\n  before: %3\n  after:  %4")
          .arg(i)
          .arg(a.value(head).left(200), a.value(i).left(300), b.value(i).left(300))
          .toStdString();
    }
  return {};
}

// A window's status line may say that the run was cancelled: the description after the run with
// that line as it was before.
QString saidcancelled(const QString& before, const QString& after)
{
  static const QString status = QStringLiteral("QLabel statusLabel: ");
  QStringList a = after.split(QLatin1Char('\n'));
  const QStringList b = before.split(QLatin1Char('\n'));
  for (int i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].startsWith(status + QStringLiteral("Cancelled;")) && b[i].startsWith(status)) a[i] = b[i];
  return a.join(QLatin1Char('\n'));
}

class EachWindow : public WindowTasks, public ::testing::WithParamInterface<Fixture> {};

// Where a long run is stopped: soon after its first progress report, or soon after its first
// report of at least a tenth, half or nine tenths of its work; right after its last report, where
// its results are made (`lastreport`); and a tenth of a second after the click, while it reads its
// selection or starts its work.
struct Stage {
  const char* name;
  int percent;
};
constexpr int afterlast = -1, afterclick = -2;
const Stage stages[] = {{"Start", 0}, {"Tenth", 10}, {"Half", 50}, {"NineTenths", 90}};
// Instantiated apart, so that the shards, which take every n-th test, share the runs to the end.
const Stage ends[] = {{"Last", afterlast}, {"First", afterclick}};

class EachStage : public WindowTasks, public ::testing::WithParamInterface<std::tuple<Fixture, Stage>> {};

// Cancel at every stage of the run: the window is idle within a second, and everything it shows,
// copies, saves and is set to is as before the run.
TEST_P(EachStage, CancelLeavesTheWindowAsItWas)
{
  const auto& [f, stage] = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr) << "the window opens";
  ASSERT_FALSE(form->busy());
  readylong(f, form);
  int percent = stage.percent * f.reaches / 100;
  if (stage.percent == afterlast) {
    percent = lastreport(f, form);
    ASSERT_GE(percent, 0) << "the long run reports its progress";
  }
  scripted().clear();
  const QString before = everything(form), sheet = sheettext();
  if (stage.percent == afterclick)
    ASSERT_TRUE(startbriefly(f, form)) << "the long run is a task that runs for more than a tenth of a second";
  else
    ASSERT_TRUE(startlong(f, form, percent)) << "the long run is a task that reports its progress up to " << percent << "%";
  ASSERT_TRUE(form->busy());
  ASSERT_TRUE(form->cancelButton && form->cancelButton->isVisible()) << "a running task shows Cancel";
  goon();
  form->cancelButton->click();
  EXPECT_LT(idle(form), 1000) << "stopped within a second";
  EXPECT_FALSE(form->busy());
  EXPECT_FALSE(form->cancelButton->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
  EXPECT_EQ(difference(before, saidcancelled(before, everything(form))), "");
  EXPECT_TRUE(sheettext() == sheet) << "the sheet is as it was";
}

// File > Exit in the middle of the run: the task has ended within a second (the program ends once
// the last task has stopped), every window closed.
TEST_P(EachWindow, ExitEndsTheTaskWithinASecond)
{
  const Fixture& f = GetParam();
  const Stage stage = stages[2];
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  QPointer<AnalysisForm> window(form);
  main->show();
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form, stage.percent * f.reaches / 100));
  main->dirtyflag = false;
  scripted().clear();
  goon();
  QElapsedTimer t;
  t.start();
  choose("MenuExit");
  EXPECT_FALSE(main->isVisible());
  for (QWidget* w : openforms()) EXPECT_EQ(w, main) << "every other window is closed";
  // A window whose task runs is freed once the task has ended.
  while (window && t.elapsed() < 15000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(window.isNull());
  EXPECT_LT(t.elapsed(), 1000) << "the task ended within a second of Exit";
}

// Escape stops the task as Cancel does.
TEST_P(EachWindow, EscapeStopsTheTask)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  readylong(f, form);
  scripted().clear();
  const QString before = everything(form);
  ASSERT_TRUE(startlong(f, form));
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_Escape);
  release = true;
  EXPECT_LT(idle(form), 1000);
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(difference(before, saidcancelled(before, everything(form))), "");
}

// Closing the window while it computes: asked whether to stop, it closes at once without waiting
// for its task, and is freed when the task has ended.
TEST_P(EachWindow, ClosingStopsTheTaskAtOnce)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  QPointer<AnalysisForm> window(form);
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form));
  scripted().clear();
  scripted().confirmAnswers = {true};
  EXPECT_TRUE(form->close());
  release = true;
  EXPECT_FALSE(heldtoolong) << "closing waited for the task";
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  EXPECT_FALSE(form->isVisible());
  for (QWidget* w : openforms()) EXPECT_NE(w, form) << "no longer among the open windows";
  QElapsedTimer t;
  t.start();
  while (window && t.elapsed() < 15000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(window.isNull()) << "freed once its task has stopped";
}

// File > Exit while the window computes returns at once, the task still held at its step: Exit
// never waits for a task. Every window is closed and the main window with them.
TEST_P(EachWindow, ExitReturnsAtOnceAndClosesEveryWindow)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  main->show();
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form));
  main->dirtyflag = false;
  scripted().clear();
  choose("MenuExit");
  release = true;
  EXPECT_FALSE(heldtoolong) << "Exit waited for the task";
  EXPECT_FALSE(main->isVisible());
  for (QWidget* w : openforms()) EXPECT_EQ(w, main) << "every other window is closed";
  EXPECT_TRUE(scripted().questions.isEmpty()) << "nothing asked: Exit stops the computations";
}

std::string itemname(const ::testing::TestParamInfo<Fixture>& info) { return info.param.item; }
std::string stagename(const ::testing::TestParamInfo<std::tuple<Fixture, Stage>>& info)
{
  return std::string(std::get<0>(info.param).item) + "_" + std::get<1>(info.param).name;
}
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.item; }
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(Menu, EachWindow, ::testing::ValuesIn(fixtures()), itemname);
INSTANTIATE_TEST_SUITE_P(Menu, EachStage, ::testing::Combine(::testing::ValuesIn(fixtures()), ::testing::ValuesIn(stages)),
                         stagename);
INSTANTIATE_TEST_SUITE_P(Ends, EachStage, ::testing::Combine(::testing::ValuesIn(fixtures()), ::testing::ValuesIn(ends)),
                         stagename);

// The results of a long run, of the sizes of the table above, are made in the task: no graph is
// drawn on the UI thread from the start of the run until the window has settled with them shown
// (a scroll box taking its scroll bar, the busy indicator going), the UI thread answers
// meanwhile, and the window shows new results. Rows are fewer than the table's where the table's
// take a minute; the size of what the publisher shows is the same kind.
struct Publishing {
  const char* item;
  int rows; // of the long run; 0: the fixture's
};
class EachPublisher : public WindowTasks, public ::testing::WithParamInterface<Publishing> {};

TEST_P(EachPublisher, ResultsAreMadeInTheTaskAndShownAtOnce)
{
  const Publishing p = GetParam();
  const auto found = std::find_if(fixtures().begin(), fixtures().end(),
                                  [&](const Fixture& f) { return QLatin1String(f.item) == QLatin1String(p.item); });
  ASSERT_NE(found, fixtures().end());
  Fixture f = *found;
  if (p.rows > 0) f.longrows = p.rows;
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  readylong(f, form);
  const QString before = everything(form);
  scripted().clear();
  const long long passes = GraphView::drawpasses();
  // An event of the UI thread due every few milliseconds: it keeps coming while the window computes
  // and shows its results.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(5);
  if (f.button) {
    auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
    ASSERT_NE(b, nullptr);
    b->click();
  } else {
    choose(f.item);
  }
  EXPECT_TRUE(form->busy()) << "a task";
  QElapsedTimer t;
  t.start();
  while (form->busy() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_FALSE(form->busy());
  for (int k = 0; k < 10; ++k) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(GraphView::drawpasses(), passes) << "graphs drawn on the UI thread";
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
  EXPECT_NE(everything(form), before) << "new results shown";
}

std::string publishingname(const ::testing::TestParamInfo<Publishing>& info) { return info.param.item; }
void PrintTo(const Publishing& p, std::ostream* os) { *os << p.item; }

INSTANTIATE_TEST_SUITE_P(Menu, EachPublisher,
                         ::testing::Values(Publishing{"MenuItemWavelet", 0}, Publishing{"MenuItemClassicCluster", 0},
                                           Publishing{"MenuItemMantelcorr", 0}, Publishing{"MenuItemStft", 0},
                                           Publishing{"MenuItemLinmod", 10000}, Publishing{"MenuItemNeighbourJoin", 1000},
                                           Publishing{"MenuItemCA", 300}, Publishing{"MenuItemRadar", 0},
                                           Publishing{"MenuItemNeighbour", 0}, Publishing{"MenuItemANOVA", 0},
                                           Publishing{"MenuItemLand2dCAC", 0}, Publishing{"MenuItemLand3dCAC", 0},
                                           Publishing{"MenuItemCAC", 0}),
                         publishingname);

// Every menu item that opens a window is either one of the fixtures above or computes at once, and
// every item listed there opens a window of the menus.
TEST_F(WindowTasks, EveryWindowOfTheMenusIsCovered)
{
  std::set<QString> withfixture;
  for (const Fixture& f : fixtures()) withfixture.insert(QString::fromLatin1(f.item));
  const QStringList windows = windowitems();
  QStringList missing, unknown;
  for (const QString& item : windows)
    if (!withfixture.count(item) && !atonce().count(item)) missing << item;
  std::set<QString> listed = atonce();
  listed.insert(withfixture.begin(), withfixture.end());
  for (const QString& item : listed)
    if (!windows.contains(item)) unknown << item;
  EXPECT_TRUE(missing.isEmpty()) << "windows with neither a fixture nor a place among those computing at once: "
                                 << missing.join(", ").toStdString();
  EXPECT_TRUE(unknown.isEmpty()) << "listed, but opening no window of the menus: " << unknown.join(", ").toStdString();
}

} // namespace
