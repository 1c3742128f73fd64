// Identical samples never differ. Every window of the menus that compares samples or groups runs,
// as the menu starts it, on two identical samples of four shapes: without ties, with ties (iris
// setosa's sepal lengths, 50 values of 15), whole numbers with many ties (1..5 repeated), and one
// value repeated.
// Every p it shows (a report's "p", a report table's column "p" and the grid cells headed "p") is
// at least 0.05, no F is below 0, it shows no NaN or infinity, and a test that cannot take such
// data says so in words. The windows come from the menu: a window that compares samples is in the
// table or listed, with its reason, among those left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDialogs.h"
#include "shownp.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

struct Shape {
  const char* name;
  std::vector<double> values;
};

const std::vector<Shape>& shapes()
{
  static const std::vector<Shape> all = {
      {"no ties", {4.3, 5.8, 5.1, 6.7, 4.9, 6.1, 5.5, 7.2, 5.0, 6.4, 4.6, 5.3, 6.9, 5.7, 6.2, 4.8, 7.7, 5.9, 6.5, 5.2}},
      {"ties (setosa)", {5.1, 4.9, 4.7, 4.6, 5.0, 5.4, 4.6, 5.0, 4.4, 4.9, 5.4, 4.8, 4.8, 4.3, 5.8, 5.7, 5.4,
                         5.1, 5.7, 5.1, 5.4, 5.1, 4.6, 5.1, 4.8, 5.0, 5.0, 5.2, 5.2, 4.7, 4.8, 5.4, 5.2, 5.5,
                         4.9, 5.0, 5.5, 4.9, 4.4, 5.1, 5.0, 4.5, 4.4, 5.0, 5.1, 4.8, 5.1, 4.6, 5.3, 5.0}},
      {"whole numbers", {1, 2, 3, 4, 5, 2, 3, 4, 5, 1, 3, 4, 5, 1, 2, 4, 5, 1, 2, 3}},
      {"one value", std::vector<double>(20, 5.0)},
  };
  return all;
}

// How a window takes its two samples from the sheet.
enum class Layout {
  Columns,     // one column per sample
  Counts,      // one column of counts per sample (the values times ten)
  Angles,      // one column of angles in degrees per sample
  Groups,      // a group column and the measurements, the samples one above the other
  Ancova,      // x and y of sample 1, then x and y of sample 2
  Survival,    // time and event (1) of sample 1, then of sample 2
  Twoway,      // the sample as factor A, crossed by a factor B that also splits no values apart
  Repeated,    // Twoway with the values' positions as the subjects measured in every cell
  Table,       // a row of counts (values up to the first, and above it) for each sample
  Strata,      // Table for three thresholds (the first three values), one after the other
};

struct Row {
  const char* item;
  Layout layout;
  const char* what;   // the tests it shows
  std::vector<PairGrid> pairs = {};
  // What the window must say: identical samples share every value, which a test that does not
  // foresee ties must tell.
  const char* says = "";
  int measurements = 2;   // the measurement columns of the group layouts
};

// Faults this table found that are not mended yet, skipped and named: the window on a shape.
struct Pending {
  const char* item;
  const char* shape;   // "" every shape
  const char* what;
};

const std::vector<Row>& table()
{
  static const std::vector<Row> rows = {
      {"MenuItemTwosample", Layout::Columns, "t, F, Mann-Whitney, Mood, Kolmogorov-Smirnov, Anderson-Darling, Epps-Singleton, CV"},
      {"MenuItemTwosamplepaired", Layout::Columns, "paired t, sign, Wilcoxon"},
      {"MenuItemANOVA", Layout::Columns, "ANOVA, Welch, Levene, Kruskal-Wallis and the pairwise tests",
       {{"Grid1", true}, {"Grid2"}, {"Grid3"}}},
      {"MenuItemOnewayrepmeas", Layout::Columns, "repeated-measures ANOVA, Friedman and the pairwise tests", {{"Grid1", true}, {"Grid2"}}},
      {"MenuItemTwowaynorep", Layout::Columns, "the columns as one factor"},
      {"MenuItemAncova", Layout::Ancova, "equal slopes and adjusted means"},
      {"MenuItemContingency", Layout::Counts, "chi-square and Fisher of two columns of counts"},
      {"MenuItemSurvival", Layout::Survival, "log-rank and the other two-group tests"},
      {"MenuItemBoxM", Layout::Groups, "equal covariance matrices"},
      {"MenuItemMANOVA", Layout::Groups, "equal multivariate means, and Hotelling's between pairs", {{"pairGrid"}}},
      {"MenuItemOneANOSIM", Layout::Groups, "distances within and between the groups", {{"pairGrid"}}},
      {"MenuItemOnePermanova", Layout::Groups, "distances within and between the groups", {{"pairGrid"}}},
      {"MenuPairhotel", Layout::Groups, "paired multivariate means"},
      {"MenuItemTwowayrepmeas", Layout::Repeated, "the sample and a second factor within subjects", {}, "", 1},
      {"MenuItemRiskodds", Layout::Table, "risks and odds of the two groups (rows)"},
      {"MenuItemMantelcochran", Layout::Strata, "the two groups (rows) over three strata"},
      {"MenuItemTwowayANOVA", Layout::Twoway, "the sample and a second factor crossing both alike", {}, "", 1},
      {"MenuItemTwoANOSIM", Layout::Twoway, "the sample and a second factor crossing both alike"},
      {"MenuItemTwoPermanova", Layout::Twoway, "the sample and a second factor crossing both alike"},
      {"MenuItemDivcompare", Layout::Counts, "diversity indices by permutation"},
      {"MenuItemDivttest", Layout::Counts, "diversity t tests"},
      {"MenuItemCirctwo", Layout::Angles, "mean angles and distributions of two circular samples", {}, "Equal angles in both samples"},
  };
  return rows;
}

// Windows whose menu caption reads like a comparison but that are not in the table, with the reason.
const std::map<QString, const char*>& leftout()
{
  static const std::map<QString, const char*> m = {
      {"MenuItemFandt", "computes from the parameters typed into it, not from the sheet"},
      {"MenuItemProportion", "computes from counts typed into it"},
      {"MenuItemCountratio", "computes from counts typed into it"},
      {"MenuItemMultipleprop", "intervals of each proportion, no test between the columns"},
      {"MenuItemtwowayANOSIMnorep", "one row for each pair of levels: two samples of 20 and 50 rows are no such design"},
      {"MenuItemSimper", "the shares of the groups' dissimilarity, no test"},
      {"MenuItemDiscrim", "classifies into the groups; it shows no test between them"},
      {"MenuItemOnesample", "tests one sample against a given value"},
      {"MenuItemNormality", "tests one sample's normality"},
      {"MenuItemMultinorm", "tests one sample's multivariate normality"},
      {"MenuItemRuns", "tests the randomness of one series"},
      {"MenuItemMannkendall", "tests the trend of one series"},
      {"MenuItemMantel", "correlates two distance matrices over the same rows; no samples are compared"},
      {"MenuItemIntraclass", "agreement between raters: identical columns agree, there is no difference to test"},
  };
  return m;
}

const std::vector<Pending>& notyetmended()
{
  static const std::vector<Pending> p = {};
  return p;
}

class IdenticalSamples : public MainWindowTest {
protected:
  // Fills the sheet with two identical samples of `shape` as the row takes them and runs the
  // window; returns the texts it shows (reports line by line, grids cell by cell with headers) and
  // the messages.
  void run(const Row& row, const Shape& shape, QStringList& reports, std::vector<ShownCell>& cells, QStringList& messages)
  {
    DataSheet& d = main->sheet;
    const std::vector<double>& v = shape.values;
    const int n = static_cast<int>(v.size());
    auto num = [](double x) { return QString::number(x, 'g', 17); };
    // A second measurement that is no linear function of the first.
    auto other = [&](int i) { return v[static_cast<std::size_t>((3 * i + 1) % n)]; };
    int rows = n, cols = 2;
    d.setsize(std::max(4 * n + 3, d.rowcount()), std::max(10, d.colcount()));
    for (int r = 1; r < d.rowcount(); ++r)
      for (int c = 1; c < d.colcount(); ++c) d.setcell(r, c, QString());
    switch (row.layout) {
    case Layout::Columns:
    case Layout::Counts:
    case Layout::Angles:
      for (int c = 0; c < 2; ++c) {
        d.setcell(2, 4 + c, c ? QStringLiteral("B") : QStringLiteral("A"));
        for (int i = 0; i < n; ++i) {
          double x = v[static_cast<std::size_t>(i)];
          if (row.layout == Layout::Counts) x = std::round(x * 10);
          if (row.layout == Layout::Angles) x = std::fmod(x * 47, 360);
          d.setcell(3 + i, 4 + c, num(x));
        }
      }
      break;
    case Layout::Groups:
    case Layout::Twoway:
    case Layout::Repeated: {
      // Two-way: every value of a sample once in each level of B, so that B is no factor either.
      const int factors = row.layout == Layout::Groups ? 1 : row.layout == Layout::Twoway ? 2 : 3;
      const int copies = factors == 1 ? 1 : 2;
      rows = 2 * copies * n;
      cols = factors + row.measurements;
      for (int f = 0; f < factors; ++f) {
        d.setcell(1, 4 + f, QStringLiteral("Group"));
        d.setcell(2, 4 + f, f == 0 ? QStringLiteral("sample") : f == 1 ? QStringLiteral("B") : QStringLiteral("subject"));
      }
      d.setcell(2, 4 + factors, QStringLiteral("x"));
      if (row.measurements > 1) d.setcell(2, 5 + factors, QStringLiteral("y"));
      int r = 3;
      for (int g = 0; g < 2; ++g)
        for (int b = 0; b < copies; ++b)
          for (int i = 0; i < n; ++i, ++r) {
            d.setcell(r, 4, QString::number(g + 1));
            if (factors >= 2) d.setcell(r, 5, QString::number(b + 1));
            if (factors == 3) d.setcell(r, 6, QString::number(i + 1));
            d.setcell(r, 4 + factors, num(v[static_cast<std::size_t>(i)]));
            if (row.measurements > 1) d.setcell(r, 5 + factors, num(other(i)));
          }
      break;
    }
    case Layout::Table:
    case Layout::Strata: {
      const int strata = row.layout == Layout::Table ? 1 : 3;
      rows = 2 * strata;
      d.setcell(2, 4, QStringLiteral("events"));
      d.setcell(2, 5, QStringLiteral("others"));
      for (int t = 0; t < strata; ++t) {
        const double at = v[static_cast<std::size_t>(t)];
        const auto upto = static_cast<int>(std::count_if(v.begin(), v.end(), [&](double x) { return x <= at; }));
        for (int g = 0; g < 2; ++g) {
          d.setcell(3 + 2 * t + g, 4, QString::number(upto));
          d.setcell(3 + 2 * t + g, 5, QString::number(n - upto));
        }
      }
      break;
    }
    case Layout::Ancova:
    case Layout::Survival:
      cols = 4;
      for (int g = 0; g < 2; ++g) {
        const bool ancova = row.layout == Layout::Ancova;
        d.setcell(2, 4 + 2 * g, QStringLiteral("%1%2").arg(ancova ? "x" : "time").arg(g + 1));
        d.setcell(2, 5 + 2 * g, QStringLiteral("%1%2").arg(ancova ? "y" : "event").arg(g + 1));
        for (int i = 0; i < n; ++i) {
          d.setcell(3 + i, 4 + 2 * g, num(v[static_cast<std::size_t>(i)]));
          d.setcell(3 + i, 5 + 2 * g, ancova ? num(2 * v[static_cast<std::size_t>(i)] + other(i)) : QStringLiteral("1"));
        }
      }
      break;
    }
    main->selectrange(3, 4, 2 + rows, 3 + cols);
    scripted().clear();
    setrandomseed(-2);
    seedPlatformRandom(7);
    choose(row.item);
    settle();
    const Shown shown = shownby(main);
    reports = shown.reports;
    cells = shown.cells;
    messages = scripted().messageTexts();
    for (QWidget* w : openforms())
      if (w != main) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
  }
};

// An F label in a report line and the number after it: "F: 0.5", "F = 0.5".
const QRegularExpression reportF(QStringLiteral(R"((?<![A-Za-z])F\s*[:=]\s*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?))"));
// Words that tell why a test is not computed.
const QRegularExpression reason(QStringLiteral(
    R"(identical|all values|are equal|values equal|zero (error|variance|spread|sum|standard)|no (spread|variation|differences)|singular|constant|can ?not|not computable:|too few)"),
    QRegularExpression::CaseInsensitiveOption);

TEST_F(IdenticalSamples, NeverDiffer)
{
  QStringList skipped;
  for (const Row& row : table())
    for (const Shape& shape : shapes()) {
      const QString where = QString::fromLatin1(row.item) + QStringLiteral(" on ") + QString::fromLatin1(shape.name);
      bool pending = false;
      for (const Pending& p : notyetmended())
        if (QLatin1String(p.item) == QLatin1String(row.item) && (!*p.shape || QLatin1String(p.shape) == QLatin1String(shape.name))) {
          pending = true;
          skipped << where + QStringLiteral(": ") + QString::fromLatin1(p.what);
        }
      if (pending) continue;
      SCOPED_TRACE(where.toStdString());
      QStringList reports, messages;
      std::vector<ShownCell> cells;
      run(row, shape, reports, cells, messages);
      bool explained = !messages.isEmpty();
      for (const QString& line : reports) explained |= reason.match(line).hasMatch();
      QStringList faults;
      int ps = 0;
      auto check = [&](const QString& text, const QString& where) {
        ++ps;
        bool ok = false;
        const double p = text.toDouble(&ok);
        if (!ok && !explained) faults << QStringLiteral("p not computable, and nothing says why: ") + where;
        else if (ok && p < 0.05) faults << QStringLiteral("p %1: ").arg(p) + where;
      };
      // An F is never below 0 (a sum of squares rounded below zero shows as one).
      auto checkF = [&](const QString& text, const QString& where) {
        bool ok = false;
        const double F = text.toDouble(&ok);
        if (ok && F < 0) faults << QStringLiteral("F %1 below 0: ").arg(F) + where;
      };
      // An F column of a report table: the lines below its heading that fill it, until a line of
      // one or two fields.
      int fcolumn = -1;
      for (const QString& line : reports) {
        if (nonfinite.match(line).hasMatch()) faults << QStringLiteral("shows a value that is not finite: ") + line;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() <= 2) fcolumn = -1;
        bool heading = false;
        for (int f = 1; f < fields.size(); ++f)
          if (fields[f].trimmed() == QLatin1String("F")) {
            fcolumn = f;
            heading = true;
          }
        if (!heading && fcolumn > 0 && fcolumn < fields.size()) checkF(fields[fcolumn].trimmed(), line);
        for (auto it = reportF.globalMatch(line); it.hasNext();) checkF(it.next().captured(1), line);
      }
      for (const ShownP& p : shownps({reports, cells}, row.pairs)) check(p.text, p.where);
      if (*row.says && !reports.join(QLatin1Char('\n')).contains(QLatin1String(row.says)))
        faults << QStringLiteral("does not say \"%1\"").arg(QLatin1String(row.says));
      for (const ShownCell& k : cells)
        if (nonfinite.match(k.text).hasMatch())
          faults << QStringLiteral("grid shows a value that is not finite: %1 [%2 | %3] %4").arg(k.grid, k.rowhead, k.colhead, k.text);
      EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString() << "\nmessages: "
                                    << messages.join(QStringLiteral("; ")).toStdString() << "\nreports:\n"
                                    << reports.join(QStringLiteral("\n")).toStdString();
      // Every window shows at least one p, or says why it shows none.
      EXPECT_TRUE(ps > 0 || explained) << "no p shown\n" << reports.join(QStringLiteral("\n")).toStdString();
    }
  if (!skipped.isEmpty() && !HasFailure()) GTEST_SKIP() << "not yet mended: " << skipped.join(QStringLiteral("; ")).toStdString();
}

// The windows of the menus that compare samples or groups: those whose menu caption names a test
// between samples, an analysis of variance or a comparison of groups.
const QRegularExpression comparingpath(QStringLiteral(
    R"(test|ANOVA|ANCOVA|two samples|chi\^2|proportion|ratios of counts|survival|Box's M|MANOVA|ANOSIM|PERMANOVA|SIMPER|Hotelling|Mantel-Cochran|Risk|Intraclass|Discriminant)"),
    QRegularExpression::CaseInsensitiveOption);

// Every such window is in the table or left out with its reason.
TEST_F(IdenticalSamples, EveryComparingWindowIsCovered)
{
  std::set<QString> covered;
  for (const Row& r : table()) covered.insert(QString::fromLatin1(r.item));
  const QStringList items = windowitems();
  QStringList missing, unknown, twice;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (items.contains(item) && comparingpath.match(QString::fromLatin1(e.path)).hasMatch() && !covered.count(item) && !leftout().count(item))
      missing << item + QStringLiteral(" (") + QString::fromLatin1(e.path) + QStringLiteral(")");
  }
  for (const QString& item : covered) {
    if (!items.contains(item)) unknown << item;
    if (leftout().count(item)) twice << item;
  }
  for (const auto& [item, why] : leftout())
    if (!items.contains(item)) unknown << item;
  EXPECT_TRUE(missing.isEmpty()) << "comparing windows neither in the table nor left out: " << missing.join(", ").toStdString();
  EXPECT_TRUE(unknown.isEmpty()) << "not a window of the menus: " << unknown.join(", ").toStdString();
  EXPECT_TRUE(twice.isEmpty()) << "in the table and left out: " << twice.join(", ").toStdString();
}

} // namespace
