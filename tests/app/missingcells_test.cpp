// Missing cells as researchers' sheets have them, over the windows that read data: a "?" inside a
// column, an empty cell inside, a whole row empty, an empty cell or a "?" at the end of one
// column, a group with more missing cells than the others, and an empty group cell beside
// values. Each window gives what its help
// page says: the same as for the sheet with those rows (or, for a window of separate samples,
// those cells) removed by hand, the same as for the cells filled as it says, or one message that
// names the rule. A window of the menus that reads data is in the table or listed with its reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDialogs.h"
#include "graphics/grcontext.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

constexpr int count = 40;

// The value of column j in data row r (1-based): increasing times (also angles), values between 5
// and 85 (also plunges).
QString value(int j, int r)
{
  if (j % 2 == 0) return QString::number(7 * r + (r * r + j) % 5 + j * (r % 3));
  return QString::number(std::round(4500 + 4000 * std::sin(0.9 * r + j)) / 100);
}

// Everything the open windows show: texts, and where their graphs draw what.
// labels: with the texts the graphs draw (a point's row name); a reference sheet whose cells moved
// up within some columns moves row names against points.
QString showntext(bool labels)
{
  QString s;
  for (QWidget* w : openforms()) {
    for (auto* g : w->findChildren<ResultGrid*>()) s += g->text() + '\n';
    for (auto* r : w->findChildren<ReportView*>()) s += r->report() + '\n';
    for (auto* l : w->findChildren<QLabel*>()) s += l->text() + '\n';
    for (auto* v : w->findChildren<GraphView*>()) {
      grcontextP g = v->graph();
      if (!g) continue;
      s += g->title + g->xlabeltext + g->ylabeltext + g->xlabelstringlist.join(' ') + '\n';
      for (const auto& o : g->grobjects) {
        s += QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                 .arg(static_cast<int>(o->otyp))
                 .arg(o->x1)
                 .arg(o->y1)
                 .arg(o->x2)
                 .arg(o->y2)
                 .arg(labels ? o->text : QString());
        for (std::size_t k = 0; k < o->pointlistx.size(); ++k) s += QStringLiteral("%1,%2 ").arg(o->pointlistx[k]).arg(o->pointlisty[k]);
        s += '\n';
      }
    }
  }
  // A note that counts the rows left out is what removing them by hand does not give.
  static const QRegularExpression leftout(QStringLiteral("<b>[^<]*left out[^<]*</b>(<ind[^>]*>)?[^<]*<br>"));
  s.remove(leftout);
  static const QRegularExpression missingline(QStringLiteral("<b>Missing values:</b>(<ind[^>]*>)?[^<]*<br>"));
  s.remove(missingline);
  // A table laid along the sheet's rows keeps an empty line where a row was left out.
  static const QRegularExpression emptyline(QStringLiteral("(?m)^\\t*\\r?\\n"));
  s.remove(emptyline);
  return s + scripted().messageTexts().join('\n');
}

// A sheet: a name per row and its cells, column by column ("" empty), and the group columns first.
struct Sheet {
  QStringList names;
  std::vector<QStringList> columns; // columns[j][i]: row i of data column j
  int groups = 0;                   // the first `groups` columns are group columns
};

Sheet plain(int columns, int groups = 0)
{
  Sheet s;
  s.groups = groups;
  s.columns.resize(static_cast<std::size_t>(columns));
  for (int r = 1; r <= count; ++r) {
    s.names << QStringLiteral("r%1").arg(r);
    for (int j = 0; j < columns; ++j)
      // Group columns: two levels in halves, then two alternating (a crossed design of two).
      s.columns[static_cast<std::size_t>(j)] << (j >= groups ? value(j - groups, r)
                                                 : j == 0    ? QStringLiteral("g%1").arg((r - 1) * 2 / count + 1)
                                                             : QStringLiteral("h%1").arg((r - 1) % 2 + 1));
  }
  return s;
}
Sheet withoutrow(Sheet s, int row)
{
  s.names.removeAt(row - 1);
  for (QStringList& c : s.columns) c.removeAt(row - 1);
  return s;
}
// A row left out of the pair of columns that holds column j (columns 2k-1 and 2k), the other
// pairs keeping theirs: a window of several x-y pairs reads each pair on its own.
Sheet withoutpairrow(Sheet s, int j, int row)
{
  if (s.columns.size() <= 2 || s.columns.size() % 2 != 0 || s.groups > 0) return withoutrow(s, row);
  for (int k : {j - j % 2, j - j % 2 + 1}) {
    s.columns[static_cast<std::size_t>(k)].removeAt(row - 1);
    s.columns[static_cast<std::size_t>(k)] << QString();
  }
  return s;
}
Sheet setcell(Sheet s, int column, int row, const QString& text)
{
  s.columns[static_cast<std::size_t>(column)][row - 1] = text;
  return s;
}

// A window of the table, how it reads missing cells, and what its help page must say of them.
enum class Rule {
  // A row with a missing cell in any column it pairs is left out; the spans of the columns (first
  // to last filled cell) must be of one length, or one message names the shorter column and "?".
  Rows,
  // The same, but an empty cell at the end of a column leaves its row out too.
  RowsAnySpan,
  // Each column a sample of its own: a missing cell leaves out that value alone.
  Values,
  // A missing cell is filled with its column's mean.
  ColumnMean,
  // Any missing cell is refused with one message that says so ("Missing values not supported",
  // "Missing values are not allowed in this analysis").
  Refused,
};
struct Window {
  const char* item;
  int columns;
  Rule rule;
  int groups = 0;
  std::function<void()> then = {};
};

class MissingCells : public MainWindowTest {
protected:
  // The sheet's data from row 3, column 4 on, selected.
  void fill(const Sheet& s)
  {
    const int ncols = static_cast<int>(s.columns.size());
    for (int j = 0; j < ncols; ++j) {
      const int c = 4 + j;
      if (j < s.groups) main->sheet.setcell(1, c, QStringLiteral("Group"));
      main->sheet.setcell(2, c, QStringLiteral("c%1").arg(j + 1));
      const QStringList& cells = s.columns[static_cast<std::size_t>(j)];
      for (int r = 0; r < cells.size(); ++r)
        if (!cells[r].isEmpty()) main->sheet.setcell(3 + r, c, cells[r]);
    }
    for (int r = 0; r < s.names.size(); ++r) main->sheet.setcell(3 + r, 3, s.names[r]);
    main->selectrange(3, 4, 2 + count, 3 + ncols);
  }
  // What the window shows on the sheet; its messages in `said`.
  QString run(const Window& w, const Sheet& s, bool labels = true)
  {
    fill(s);
    seedPlatformRandom(7);
    choose(w.item);
    settle();
    if (w.then) w.then();
    settle();
    const QString shown = showntext(labels);
    said = scripted().messageTexts();
    TearDown();
    SetUp();
    return shown;
  }
  QStringList said;
};

void click(const char* button)
{
  for (QWidget* w : openforms())
    if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button))) {
      b->click();
      return;
    }
  ADD_FAILURE() << button;
}

const std::vector<Window>& windows()
{
  static const std::vector<Window> table = {
      {"MenuItemSpectral", 2, Rule::Rows},
      {"MenuItemRedfit", 2, Rule::Rows, 0, [] { click("computeButton"); }},
      {"MenuItemWaveletUnequal", 2, Rule::Rows},
      {"MenuItemNeighbour", 2, Rule::Rows},
      {"MenuItemRipley", 2, Rule::Rows},
      {"MenuItemCorrlength", 2, Rule::Rows},
      {"MenuItemMST", 2, Rule::Rows},
      {"MenuItemPointalign", 2, Rule::Rows},
      {"MenuItemKerneldens2d", 2, Rule::Rows, 0, [] { click("computeButton"); }},
      {"MenuItemCirccorr", 2, Rule::Rows},
      {"MenuItemSpherical", 2, Rule::Rows},
      {"MenuItemLinmod", 2, Rule::Rows},
      {"MenuItemGlim", 2, Rule::Rows},
      {"MenuItemPolynomial", 2, Rule::Rows},
      {"MenuItemNonlinear", 2, Rule::Rows},
      {"MenuItemSinusoidal", 2, Rule::Rows},
      {"MenuItemDeboor", 2, Rule::Rows},
      {"MenuItemAncova", 4, Rule::Rows},
      {"MenuItemTwosamplepaired", 2, Rule::RowsAnySpan},
      {"XYGraph", 2, Rule::Rows},
      {"MenuItemBetadiv", 2, Rule::Values, 0},
      {"MenuItemMANOVA", 3, Rule::Refused, 1},
      {"MenuItemBoxM", 3, Rule::Refused, 1},
      {"MenuItemSpatautocorr", 3, Rule::RowsAnySpan, 0},
      {"MenuItemKmeans", 2, Rule::RowsAnySpan, 0},
      {"MenuItemTwowaynorep", 3, Rule::Refused},
      {"MenuItemCombineErrors", 2, Rule::RowsAnySpan},
      {"MenuItemLoess", 2, Rule::RowsAnySpan},
      {"MenuItemPointspectrum", 1, Rule::RowsAnySpan},
      {"MenuItemQuadratcount", 1, Rule::RowsAnySpan},
      {"MenuItemAbundance", 1, Rule::RowsAnySpan},
      {"Ternary", 3, Rule::RowsAnySpan},
      {"Bubble", 3, Rule::RowsAnySpan},
      {"MenuItemMultinorm", 3, Rule::Refused},
      {"MenuItemCircone", 1, Rule::RowsAnySpan},
      {"MenuItemCirctwo", 2, Rule::Values},
      {"MenuItemIntraclass", 3, Rule::Refused},
      {"MenuItemOnewayrepmeas", 3, Rule::Refused},
      {"MenuItemMixture", 1, Rule::RowsAnySpan},
      {"Histogram", 1, Rule::RowsAnySpan},
      {"Boxplot", 2, Rule::Values},
      {"Normalprob", 1, Rule::RowsAnySpan},
      {"Percentiles", 2, Rule::Values},
      {"MenuItemFandt", 2, Rule::Values},
      {"MenuItemOnesample", 1, Rule::Values},
      {"MenuItemNormality", 2, Rule::Values},
      {"MenuItemUnisummary", 2, Rule::Values},
      {"MenuItemANOVA", 3, Rule::Values},
      {"MenuItemLogspiral", 2, Rule::RowsAnySpan},
      {"MenuItemGridding", 3, Rule::RowsAnySpan},
      {"MenuItemCorrelation", 2, Rule::RowsAnySpan},
      {"MenuItemPolar", 2, Rule::Rows},
      {"MenuItemTwosample", 2, Rule::Values},
      // One data column split by a group column: a row without its value leaves its group alone.
      {"MenuItemTwosample", 2, Rule::Rows, 1},
      {"MenuItemANOVA", 2, Rule::Rows, 1},
      {"MenuItemNormality", 2, Rule::Rows, 1},
      {"MenuItemTwowayANOVA", 3, Rule::Rows, 2},
      {"MenuItemPCA", 3, Rule::ColumnMean},
  };
  return table;
}

// The mean of column j's present values, as a cell holds it.
QString columnmean(const Sheet& s, int j)
{
  double sum = 0;
  int n = 0;
  for (const QString& v : s.columns[static_cast<std::size_t>(j)])
    if (!v.isEmpty() && v != QLatin1String("?")) {
      sum += v.toDouble();
      ++n;
    }
  return QString::number(sum / n, 'g', 17);
}

// One case per row of the table, so that shards run them side by side.
class MissingCellsOfWindow : public MissingCells, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MissingCellsOfWindow, DoesWhatItsHelpPageSays)
{
  const int inside = 7;
  const Window& w = windows()[GetParam()];
  SCOPED_TRACE(w.item);
  const Sheet full = plain(w.columns, w.groups);
  const int first = w.groups, last = w.columns - 1; // the first and last data column
  struct Shape {
    const char* name;
    Sheet sheet, expected;
    bool refused = false;
    bool moved = false; // the reference moves cells up within some columns only
    QString says = {};  // what the one message of a refusal says, where the rule does not tell
  };
  std::vector<Shape> shapes;
  auto filled = [&](Sheet s, std::initializer_list<std::pair<int, int>> cells) {
    Sheet f = s;
    for (auto [j, r] : cells) f = setcell(f, j, r, columnmean(s, j));
    return f;
  };
  switch (w.rule) {
  case Rule::Rows:
  case Rule::RowsAnySpan:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), withoutpairrow(full, last, inside), false, true});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), withoutpairrow(full, first, inside), false, true});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), withoutpairrow(full, last, count)});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), withoutrow(full, count),
                      w.rule == Rule::Rows && w.columns - w.groups > 1});
    break;
  case Rule::Values:
    // Each sample loses its missing value alone, wherever it stands.
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), [&] {
                        Sheet e = full;
                        e.columns[static_cast<std::size_t>(last)].removeAt(inside - 1);
                        e.columns[static_cast<std::size_t>(last)] << QString();
                        return e;
                      }(),
                      false, true});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), setcell(full, last, count, "?")});
    break;
  case Rule::Refused:
    for (const Shape& r : {Shape{"a \"?\" inside", setcell(full, last, inside, "?"), {}, true},
                           Shape{"an empty cell at the end of one column", setcell(full, last, count, ""), {}, true}})
      shapes.push_back(r);
    break;
  case Rule::ColumnMean:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), filled(setcell(full, last, inside, "?"), {{last, inside}})});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""),
                      filled(setcell(full, last, count, ""), {{last, count}})});
    break;
  }
  if ((w.rule != Rule::Values && w.rule != Rule::Refused) || w.groups > 0) {
    // A whole row empty: no value, and a row of groups leaves no level of its own (its group
    // cells empty too, it is the row removed by hand).
    Sheet gap = full;
    for (int j = 0; j < w.columns; ++j) gap = setcell(gap, j, inside, "");
    Sheet expected = w.rule == Rule::ColumnMean ? gap : withoutrow(full, inside);
    if (w.rule == Rule::ColumnMean)
      for (int j = 0; j < w.columns; ++j) expected = setcell(expected, j, inside, columnmean(gap, j));
    shapes.push_back({"a whole row empty", gap, expected});
  }
  if (w.groups > 0) {
    // An empty group cell beside values is no group "": refused, naming the row.
    shapes.push_back({"an empty group cell beside values", setcell(full, 0, inside, ""), {}, true, false,
                      QStringLiteral("Empty group cell in row r%1 column c1").arg(inside)});
    // The first group loses two values, the others none.
    Sheet uneven = setcell(setcell(full, last, 2, "?"), last, 4, "");
    shapes.push_back({"a group with more missing cells than others", uneven, withoutrow(withoutrow(full, 4), 2),
                      w.rule == Rule::Refused});
  }
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const QString got = run(w, s.sheet, !s.moved);
    if (s.refused) {
      EXPECT_EQ(said.size(), 1) << "one message: " << said.join(" | ").toStdString();
      if (said.size() != 1) continue;
      if (!s.says.isEmpty()) {
        EXPECT_TRUE(said[0].contains(s.says)) << said[0].toStdString();
        continue;
      }
      if (w.rule == Rule::Refused) {
        EXPECT_TRUE(said[0].contains(QStringLiteral("Missing values"))) << said[0].toStdString();
        continue;
      }
      EXPECT_TRUE(said[0].contains(QStringLiteral("column \"c%1\" spans %2 rows").arg(last + 1).arg(count - 1))) << said[0].toStdString();
      EXPECT_TRUE(said[0].contains(QStringLiteral("\"?\""))) << said[0].toStdString();
      continue;
    }
    const QString expected = run(w, s.expected, !s.moved);
    EXPECT_FALSE(expected.trimmed().isEmpty());
    EXPECT_TRUE(said.isEmpty()) << "the data removed by hand are not refused: " << said.join(" | ").toStdString();
    EXPECT_EQ(got.toStdString(), expected.toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MissingCellsOfWindow, ::testing::Range<std::size_t>(0, windows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(windows()[info.param].item) + "_" + std::to_string(info.param);
                         });

// What a window's help page says of missing cells, and the rule it follows: a page of a window in
// the table names "?" and says what becomes of a row or cell that holds it.
TEST_F(MissingCells, TheHelpPagesSayWhatTheWindowsDo)
{
  QString page;
  AnalysisForm::setHelpHook([&page](QWidget*, const QString& p) { page = p; });
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.item);
    fill(plain(w.columns, w.groups));
    choose(w.item);
    settle();
    page.clear();
    for (QWidget* f : openforms())
      if (auto* help = f->findChild<QPushButton*>(QStringLiteral("helpButton")); help && f != main) help->click();
    TearDown();
    SetUp();
    if (page.isEmpty()) continue; // a window without a help page
    QFile file(QStringLiteral(QARN_HELP_DIR "/") + page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString text = QString::fromUtf8(file.readAll()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("<code>?</code>"))) << page.toStdString() << " names \"?\"";
    switch (w.rule) {
    case Rule::Rows:
      EXPECT_TRUE(text.contains(QStringLiteral("left out"))) << page.toStdString();
      // Columns read as pairs: the page tells what an empty end cell does.
      if (w.columns - w.groups > 1) {
        EXPECT_TRUE(text.contains(QStringLiteral("empty cell at the end"))) << page.toStdString();
      }
      break;
    case Rule::RowsAnySpan:
    case Rule::Values: EXPECT_TRUE(text.contains(QStringLiteral("left out"))) << page.toStdString(); break;
    case Rule::ColumnMean: EXPECT_TRUE(text.contains(QStringLiteral("column mean"))) << page.toStdString(); break;
    case Rule::Refused: EXPECT_TRUE(text.contains(QStringLiteral("Missing values"))) << page.toStdString(); break;
    }
  }
  AnalysisForm::setHelpHook({});
}

// The windows of the menus that read data and are not in the table yet, each with its reason.
const std::map<QString, const char*>& notyet()
{
  static const std::map<QString, const char*> list = {
      {"MenuItemLinmultivar", "fills a missing cell of the independent variable and says so in its report: that rule is not yet modelled here"},
      {"MenuItemTwowayrepmeas", "reads three group columns beside its data; not yet run in this table"},
      {"MenuItemDiscrim", "keeps a row with a missing cell in its classification: that rule is not yet modelled here"},
      {"MenuItemPCoA", "measures distances between rows over the variables both hold: removing the row is not its reference; not yet run in this table"},
      {"MenuItemDiversity", "needs whole counts (decimal values are refused for its bootstrap); not yet run in this table"},
      {"MenuItemCA", "a missing cell in its table of counts is not refused; what it becomes is not yet checked here"},
      {"MenuItemClassicCluster", "measures distances between rows over the variables both hold: removing the row is not its reference; not yet run in this table"},
      {"MenuItemSimilarity", "measures distances between rows over the variables both hold: removing the row is not its reference; not yet run in this table"},
      {"MenuItemMultiple", "fills a missing cell of an independent variable and says so in its report: that rule is not yet modelled here"},
      {"MenuItemRuns", "a series whose missing cell keeps its place in time: removing the row is not its reference; not yet run in this table"},
      {"MenuItemMannkendall", "a series whose missing cell keeps its place in time: removing the row is not its reference; not yet run in this table"},
      {"MenuItemSurvival", "needs censoring codes 0 and 1 in its second column of each pair; not yet run in this table"},
      {"MenuItemBoxcox", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemRemsizedist", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemProcrustes", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemLandtrans", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemReginterpol", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"Graph", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"XYGraphError", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemPiechart", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"Stackedchart", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"Matrixplot", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemMosaic", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemRadar", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemNetwork", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItem3dPlot", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemSurface", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemParamsurf", "a plot window: each present value is drawn at its own row; not yet run in this table"},
      {"MenuItemContingency", "not yet run in this table"},
      {"MenuItemMantelcochran", "not yet run in this table"},
      {"MenuItemRiskodds", "not yet run in this table"},
      {"MenuItemProportion", "not yet run in this table"},
      {"MenuItemMultipleprop", "not yet run in this table"},
      {"MenuItemCountratio", "not yet run in this table"},
      {"MenuItemNMDS", "not yet run in this table"},
      {"MenuItemDetrend", "not yet run in this table"},
      {"MenuItemCCA", "not yet run in this table"},
      {"MenuItemSeriation", "not yet run in this table"},
      {"MenuItemPLS", "not yet run in this table"},
      {"MenuItemCABFAC", "not yet run in this table"},
      {"MenuItemNeighbourJoin", "not yet run in this table"},
      {"MenuItemOneANOSIM", "not yet run in this table"},
      {"MenuItemOnePermanova", "not yet run in this table"},
      {"MenuItemTwoANOSIM", "not yet run in this table"},
      {"MenuItemtwowayANOSIMnorep", "not yet run in this table"},
      {"MenuItemTwoPermanova", "not yet run in this table"},
      {"MenuItemMantel", "not yet run in this table"},
      {"MenuItemSimper", "not yet run in this table"},
      {"MenuPairhotel", "not yet run in this table"},
      {"MenuItemMAT", "not yet run in this table"},
      {"MenuItemWAPLS", "not yet run in this table"},
      {"MenuItemCabrecon", "not yet run in this table"},
      {"MenuItemGenetic", "not yet run in this table"},
      {"MenuItemLinmultimulti", "not yet run in this table"},
      {"MenuItemSpeciespack", "not yet run in this table"},
      {"MenuItemChangepoint", "not yet run in this table"},
      {"MenuItemQuadrat", "not yet run in this table"},
      {"MenuItemDistinct", "not yet run in this table"},
      {"MenuItemRarefact", "not yet run in this table"},
      {"MenuItemSamprarefact", "not yet run in this table"},
      {"MenuItemSHE", "not yet run in this table"},
      {"MenuItemDivcompare", "not yet run in this table"},
      {"MenuItemDivttest", "not yet run in this table"},
      {"MenuItemDivfamily", "not yet run in this table"},
      {"MenuItemMultitaper", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemWalsh", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemStft", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemWavelet", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemAutocorr", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemAutoassoc", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemCrosscorr", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemMantelcorr", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemPointevents", "not yet run in this table"},
      {"MenuItemMarkov", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemArma", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemSmooth", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemFilter", "a series whose missing cell keeps its place in time (its help page says so): removing the row is not its reference; not yet run in this table"},
      {"MenuItemInsolation", "not yet run in this table"},
      {"MenuItemTimetrans", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemLandpca", "principal components that fill missing cells, as the PCA row of the table does; not yet run in this table"},
      {"MenuItemLandTPS", "not yet run in this table"},
      {"MenuItemLandlinreg", "not yet run in this table"},
      {"MenuItemLand2dCAC", "not yet run in this table"},
      {"MenuItemLandlink2d", "not yet run in this table"},
      {"MenuItemLandpca3d", "principal components that fill missing cells, as the PCA row of the table does; not yet run in this table"},
      {"MenuItemLandlinreg3d", "not yet run in this table"},
      {"MenuItemLand3dCAC", "not yet run in this table"},
      {"MenuItemLandlink3d", "not yet run in this table"},
      {"MenuItemEFA2", "not yet run in this table"},
      {"MenuItemEFAPCA", "principal components that fill missing cells, as the PCA row of the table does; not yet run in this table"},
      {"MenuItemCAC", "principal components that fill missing cells, as the PCA row of the table does; not yet run in this table"},
      {"MenuItemHangle2", "not yet run in this table"},
      {"MenuItemCoordtrans", "writes into the sheet, leaving a missing cell missing; not yet run in this table"},
      {"MenuItemUA", "not yet run in this table"},
      {"MenuItemRASC", "not yet run in this table"},
      {"MenuItemCONOP", "not yet run in this table"},
      {"MenuItemRangeConf", "not yet run in this table"},
      {"MenuItemRangeFree", "not yet run in this table"},
  };
  return list;
}

TEST_F(MissingCells, EveryWindowOfTheMenusIsCovered)
{
  const QStringList items = windowitems();
  std::set<QString> covered;
  for (const Window& w : windows()) covered.insert(QString::fromLatin1(w.item));
  for (const QString& item : items)
    EXPECT_TRUE(covered.count(item) || notyet().count(item)) << item.toStdString() << " is neither run nor listed";
  for (const auto& [item, why] : notyet()) {
    EXPECT_FALSE(covered.count(item)) << item.toStdString() << " is run and listed";
    EXPECT_TRUE(items.contains(item)) << item.toStdString() << " opens no window of the menus";
  }
}

} // namespace
