#include "windowfixtures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "ScriptedDialogs.h"
#include "workbench/sheetgrid.h"

namespace {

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
      // Mardia's skewness from the third moments of a hundred columns, some billions of steps.
      {"MenuItemMultinorm", Kinds(100, "x"), 150, 12000},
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
      // Two responses on thirty columns: the fit and its thirty drop-one fits.
      {"MenuItemLinmultimulti", {}, 60, 40000, {}, nullptr,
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
      {"MenuItemNetwork", {"n", "n", "n", "n", "n", "n"}, 20, 2500},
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
      {"MenuItemEFAPCA", {}, 20, 300, edit("bootEdit", "3000"), "recomputeButton", outlinesheet(16)},
      {"MenuItemCAC", {}, 20, 6000, spin("modesSpin", 30), "recomputeButton", outlinesheet(30)},
      // Fourteen thousand outlines of a hundred points, each with its row of the table.
      {"MenuItemEFA2", {}, 20, 14000, {}, nullptr, outlinesheet(100)},
      // Ten thousand specimens of 25 landmarks placed at random, which take many rounds to fit,
      // written into the sheet on OK; the window closes after its results.
      {"MenuItemProcrustes", {}, 20, 10000, {}, "computeButton", gridsheet(50, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      // Plots and point patterns of tens of thousands of rows.
      {"MenuItemRadar", {"n", "n", "n", "n", "n", "n"}, 20, 20000},
      {"Graph", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"XYGraph", {}, 20, 20000, {}, nullptr, gridsheet(8, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"Stackedchart", {}, 20, 10000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(1 + cellrandom(r, c) * 100); })},
      {"Normalprob", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 100); })},
      {"MenuItemPolar", {}, 20, 20000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(cellrandom(r, c) * 360); })},
      // Every lag of long series.
      {"MenuItemAutocorr", {"x", "x", "x", "x"}, 30, 60000},
      // Every lag of a long pair of series.
      {"MenuItemCrosscorr", {}, 30, 60000, {}, nullptr, gridsheet(2, [](int r, int c, int) { return std::to_string(std::sin(0.01 * r + c) + cellrandom(r, c)); })},
      {"MenuItemNeighbour", {"x", "x"}, 30, 100000},
      // The program's own windows: the exponent of 600,000 values, a few dozen passes over them.
      {"MenuItemBoxcox", {}, 20, 100000, {}, nullptr, gridsheet(6, [](int r, int c, int) { return std::to_string(1 + cellrandom(r, c) * 100); })},
  };
}
AtOnce seriesatonce()
{
  return {
      // Spectra and time series.
      "MenuItemWalsh", "MenuItemRuns", "MenuItemMannkendall", "MenuItemArma",
      "MenuItemSmooth", "MenuItemFilter", "MenuItemTimetrans",
      // Landmarks and outlines.
      "MenuItemLandTPS", "MenuItemLandlink2d", "MenuItemLandlink3d", "MenuItemLandtrans",
      "MenuItemRemsizedist",
      // Plots.
      "XYGraphError", "Histogram", "Boxplot", "MenuItemPiechart", "Percentiles",
      "Ternary", "Bubble", "Matrixplot", "MenuItemMosaic",
      "MenuItem3dPlot", "MenuItemSurface", "MenuItemParamsurf",
      // The program's own windows.
      "MenuItemReginterpol",
  };
}

} // namespace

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

void fillsheet(TmainForm& main, const Fixture& f, int rows)
{
  DataSheet& d = main.sheet;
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
  main.selectrange(3, 4, 2 + rows, 3 + cols);
}
