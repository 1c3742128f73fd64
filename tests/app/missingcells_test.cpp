// Missing cells as researchers' sheets have them, over the windows that read data: a "?" inside a
// column, an empty cell inside, a whole row empty, an empty cell or a "?" at the end of one
// column, a group with more missing cells than the others, and an empty group cell beside
// values. Each window gives what its help
// page says: the same as for the sheet with those rows (or, for a window of separate samples,
// those cells) removed by hand, the same as for the cells filled as it says, or one message that
// names the rule. A window of the menus that reads data is in the table or listed with its reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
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
#include "widgets/Viewport3D.h"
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
      grforeachobject(*g, [&](const grobject& object) {
        const grobject* const o = &object;
        s += QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                 .arg(static_cast<int>(o->otyp))
                 .arg(o->x1)
                 .arg(o->y1)
                 .arg(o->x2)
                 .arg(o->y2)
                 .arg(labels ? o->text : QString());
        for (std::size_t k = 0; k < o->pointlistx.size(); ++k) s += QStringLiteral("%1,%2 ").arg(o->pointlistx[k]).arg(o->pointlisty[k]);
        // A sector's angles and radius, a matrix's cells.
        if (o->a1 != 0 || o->a2 != 0 || o->r != 0) s += QStringLiteral("%1 %2 %3 ").arg(o->a1).arg(o->a2).arg(o->r);
        for (const auto& row : o->matrix)
          for (double v : row) s += QString::number(v) + ' ';
        s += '\n';
      });
    }
    // A 3-D view: every object where it stands, its text and the corners of its mesh.
    for (auto* v : w->findChildren<Viewport3D*>()) {
      const Scene3D& sc = v->scene();
      for (std::size_t i = 0; i < sc.size(); ++i) {
        const Object3D& o = sc[i];
        s += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                 .arg(static_cast<int>(o.kind))
                 .arg(o.visible)
                 .arg(o.position.x())
                 .arg(o.position.y())
                 .arg(o.position.z())
                 .arg(o.size.x())
                 .arg(o.size.y())
                 .arg(o.size.z())
                 .arg(labels ? o.text : QString());
        if (o.mesh)
          for (const QVector3D& p : o.mesh->positions) s += QStringLiteral("%1,%2,%3 ").arg(p.x()).arg(p.y()).arg(p.z());
        s += '\n';
      }
    }
  }
  // A note that counts the rows left out is what removing them by hand does not give.
  static const QRegularExpression leftout(QStringLiteral("<b>[^<]*left out[^<]*</b>(<ind[^>]*>)?[^<]*<br>"));
  s.remove(leftout);
  static const QRegularExpression leftoutnote(QStringLiteral("<i>[^<]*left out[^<]*</i><br>"));
  s.remove(leftoutnote);
  static const QRegularExpression missingline(QStringLiteral("<b>Missing values:</b>(<ind[^>]*>)?[^<]*<br>"));
  s.remove(missingline);
  static const QRegularExpression missinglabel(QStringLiteral("(?m)^Missing values: .*$"));
  s.remove(missinglabel);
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

// cell: the value of data column j in row r where a window reads other numbers than `value`.
Sheet plain(int columns, int groups = 0, QString (*cell)(int j, int r) = nullptr)
{
  if (!cell) cell = value;
  Sheet s;
  s.groups = groups;
  s.columns.resize(static_cast<std::size_t>(columns));
  for (int r = 1; r <= count; ++r) {
    s.names << QStringLiteral("r%1").arg(r);
    for (int j = 0; j < columns; ++j)
      // Group columns: two levels in halves, then two alternating (a crossed design of two).
      s.columns[static_cast<std::size_t>(j)] << (j >= groups ? cell(j - groups, r)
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
  // Counts of taxa: a missing cell is an absence, the same as a 0 typed in it.
  AbsentAsZero,
  // A series whose missing cell keeps its place in time: it is filled by a straight line between
  // its neighbours, or, at an end of the series, with the nearest value.
  Interpolated,
  // A series whose missing cell keeps its place in time: each lag is measured over its complete
  // pairs (the first column at row t with the last at row t - lag) alone, the lags counted in rows.
  LaggedPairs,
  // A series whose missing cell keeps its place and stays missing in the result, its neighbours
  // smoothed over their present values alone (the moving average of three rows).
  KeptInPlace,
  // A regression's rows: a row without a value of a dependent variable is left out; a missing
  // cell of an independent variable takes its column's mean over the rows kept.
  RowsOfDependents,
  // A table of counts or presences: a missing cell counts as 0.
  MissingAsZero,
  // Distances between rows, each pair over the variables both rows hold (Euclidean, summed over
  // those and scaled up to all the variables). Reference: the same window given those distances,
  // computed here, as a user-supplied distance matrix.
  Pairwise,
  // The same within each group: a group's rows are the objects of one matrix.
  PairwiseInGroups,
  // A plot: each present value is drawn at its own row and a missing cell ("?" or empty) draws
  // nothing: the same as that cell emptied by hand, never the values below moved up.
  DrawnInPlace,
  // The same for a plot of columns read together row by row, whose spans must be of one length
  // (or one message names the shorter column and "?").
  DrawnInPlaceOfEqualSpans,
  // A plot that draws a missing cell as 0: the same as a 0 typed there.
  DrawnAsZero,
  // A window that writes along the sheet's rows, into the sheet or its own grid: what it writes
  // is what the rows removed by hand give, and the row of a missing cell is written nothing.
  Written,
  // A writer that computes with a missing cell as its column's mean and leaves the cell missing:
  // what it writes elsewhere is what the mean typed there gives.
  ColumnMeanWritten,
};
struct Window {
  const char* item;
  int columns;
  Rule rule;
  int groups = 0;
  std::function<void()> then = {};
  // The first column a size, whose missing cell is refused ("Size values (column 1) must be
  // non-zero, positive") rather than filled.
  bool sizefirst = false;
  QString (*cell)(int j, int r) = nullptr; // the values, where not `value`
  // RowsOfDependents: a dependent and an independent data column (0-based, after the groups).
  int dependent = 0, independent = 0;
  // The answer to the window's question when it opens (the number of variables in a block); set,
  // the window's other questions take their default answers.
  const char* input = nullptr;
  // Where a whole row empty has a meaning of its own in the window: the message it gets.
  const char* wholerow = nullptr;
  // A calibration's layout: the last `downcore` rows without a value in the first data column.
  int downcore = 0;
  // Survival times: the second data column holds censoring codes (1 an event, 0 censored).
  bool censoring = false;
  // Two factors without replication: ten levels by four, each pair once.
  bool unreplicated = false;
};

class MissingCells : public MainWindowTest {
protected:
  // The sheet's data from row 3, column 4 on, selected.
  void fill(const Sheet& s)
  {
    const int ncols = static_cast<int>(s.columns.size());
    // A distance matrix of every row takes more columns than a new sheet has.
    if (main->sheet.colcount() < 5 + ncols) main->sheet.setsize(std::max(main->sheet.rowcount(), 4 + count), 5 + ncols);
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
  // userdistance: the sheet is a distance matrix, read with the measure "User-supplied distance",
  // and the window's text names the measure the table's windows start with.
  QString run(const Window& w, const Sheet& s, bool labels = true, bool userdistance = false)
  {
    fill(s);
    if (w.input) {
      scripted().pressEnter = true;
      if (*w.input) scripted().inputAnswers.push_back(QString::fromLatin1(w.input));
    }
    seedPlatformRandom(7);
    choose(w.item);
    settle();
    if (userdistance) {
      // One computation with the matrix, from the same random stream as the window's first.
      for (QWidget* f : openforms()) {
        if (f == main) continue;
        auto* compute = f->findChild<QPushButton*>(QStringLiteral("recomputeButton"));
        if (!compute) compute = f->findChild<QPushButton*>(QStringLiteral("computeButton"));
        seedPlatformRandom(7);
        setrandomseed(-2);
        for (const char* name : {"corrCombo", "corrCombo1", "corrCombo2"})
          if (auto* measure = f->findChild<QComboBox*>(QString::fromLatin1(name))) {
            const QSignalBlocker quiet(compute ? measure : nullptr);
            measure->setCurrentIndex(measure->findText(QStringLiteral("User-supplied distance")));
          }
        if (compute) {
          seedPlatformRandom(7);
          setrandomseed(-2);
          compute->click();
        }
      }
    } else if (w.then) {
      w.then();
    }
    settle();
    QString shown = showntext(labels);
    if (userdistance) shown.replace(QStringLiteral("User-supplied distance"), QStringLiteral("Euclidean"));
    // A window that fills a missing cell may also write: the cells it changed go with its results.
    if (w.rule == Rule::Written || w.rule == Rule::ColumnMeanWritten || w.rule == Rule::ColumnMean) shown += written(s);
    said = scripted().messageTexts();
    grids.clear();
    for (QWidget* f : openforms())
      for (auto* g : f->findChildren<ResultGrid*>()) grids << g->text();
    TearDown();
    SetUp();
    return shown;
  }
  QStringList said, grids;

private:
  // What a writer wrote into the sheet, by row: the row's name and each cell that differs from
  // what was typed, for the rows it wrote into.
  QString written(const Sheet& s) const
  {
    QString out;
    for (int r = 0; r < count; ++r) {
      QString line;
      for (int c = 4; c < main->sheet.colcount(); ++c) {
        const std::size_t j = static_cast<std::size_t>(c - 4);
        const QString typed = j < s.columns.size() && r < s.columns[j].size() ? s.columns[j][r] : QString();
        const QString now = main->sheet.cell(3 + r, c);
        line += '\t' + (now == typed ? QString() : now);
      }
      // A row written nothing is not there.
      if (!line.trimmed().isEmpty()) out += main->sheet.cell(3 + r, 3) + line + '\n';
    }
    return out;
  }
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

// Types into a window's line edit, as the user does before a button.
void type(const char* edit, const QString& text)
{
  for (QWidget* w : openforms())
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(edit))) {
      e->setText(text);
      return;
    }
  ADD_FAILURE() << edit;
}

// Chooses a row of a window's list, as the user does before a button.
void pick(const char* list, int row)
{
  for (QWidget* w : openforms())
    if (auto* l = w->findChild<QListWidget*>(QString::fromLatin1(list))) {
      l->setCurrentRow(row);
      return;
    }
  ADD_FAILURE() << list;
}

// Latitudes and longitudes in decimal degrees, within their ranges.
QString degrees(int j, int r) { return value(1, r + 5 * j); }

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
      {"MenuItemLinmod", 2, Rule::RowsAnySpan},
      {"MenuItemGlim", 2, Rule::RowsAnySpan},
      {"MenuItemPolynomial", 2, Rule::RowsAnySpan},
      {"MenuItemNonlinear", 2, Rule::RowsAnySpan},
      {"MenuItemSinusoidal", 2, Rule::RowsAnySpan},
      {"MenuItemDeboor", 2, Rule::RowsAnySpan},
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
      // Diversity, time series and stratigraphy.
      {"MenuItemDiversity", 2, Rule::AbsentAsZero},
      {"MenuItemQuadrat", 2, Rule::AbsentAsZero},
      {"MenuItemSamprarefact", 3, Rule::AbsentAsZero},
      {"MenuItemDivcompare", 2, Rule::AbsentAsZero},
      {"MenuItemDivttest", 2, Rule::AbsentAsZero},
      {"MenuItemDivfamily", 2, Rule::ColumnMean},
      {"MenuItemSHE", 2, Rule::Refused},
      {"MenuItemRarefact", 2, Rule::Refused},
      {"MenuItemDistinct", 3, Rule::Refused, 1},
      {"MenuItemRangeFree", 2, Rule::Values},
      {"MenuItemRuns", 1, Rule::RowsAnySpan},
      {"MenuItemMannkendall", 1, Rule::RowsAnySpan},
      {"MenuItemMultitaper", 1, Rule::RowsAnySpan},
      {"MenuItemWalsh", 1, Rule::RowsAnySpan},
      {"MenuItemPointevents", 1, Rule::RowsAnySpan},
      {"MenuItemMarkov", 1, Rule::RowsAnySpan},
      {"MenuItemArma", 1, Rule::Refused},
      {"MenuItemStft", 1, Rule::Interpolated},
      {"MenuItemWavelet", 1, Rule::Interpolated},
      {"MenuItemFilter", 1, Rule::Interpolated},
      {"MenuItemChangepoint", 2, Rule::Interpolated, 0, [] { click("computeButton"); }},
      {"MenuItemAutocorr", 1, Rule::LaggedPairs},
      {"MenuItemCrosscorr", 2, Rule::LaggedPairs},
      {"MenuItemAutoassoc", 1, Rule::LaggedPairs},
      {"MenuItemSmooth", 1, Rule::KeptInPlace},
      // A sample of a multivariate series without any value has no similarity to the others.
      {.item = "MenuItemMantelcorr", .columns = 3, .rule = Rule::LaggedPairs, .wholerow = "no common known values"},
      {"MenuItemUA", 4, Rule::AbsentAsZero, 1, [] { click("goButton"); }},
      {"MenuItemRASC", 3, Rule::AbsentAsZero, 0, [] { click("goButton"); }},
      // Its warning that 40 sections will be slow is no rule of missing cells.
      // A section without any event is no section.
      {.item = "MenuItemCONOP",
       .columns = 4,
       .rule = Rule::AbsentAsZero,
       .then =
           [] {
             std::erase_if(scripted().messages, [](const auto& m) { return m.text.endsWith(QLatin1String(" will be slow!")); });
             click("goButton");
           },
       .wholerow = "holds no observed event"},
      // Multivariate, ordination, clustering, group tests and counts.
      {.item = "MenuItemLinmultivar", .columns = 3, .rule = Rule::RowsOfDependents, .dependent = 2, .independent = 0},
      {.item = "MenuItemMultiple", .columns = 3, .rule = Rule::RowsOfDependents, .dependent = 0, .independent = 2},
      {.item = "MenuItemLinmultimulti", .columns = 4, .rule = Rule::RowsOfDependents, .dependent = 0, .independent = 3, .input = "2"},
      {"MenuItemDiscrim", 3, Rule::ColumnMean, 1},
      {"MenuItemDetrend", 3, Rule::ColumnMean},
      {"MenuItemCA", 3, Rule::ColumnMean},
      {.item = "MenuItemCCA", .columns = 4, .rule = Rule::ColumnMean, .input = "2", .wholerow = "Mystery rows"},
      {"MenuItemSeriation", 3, Rule::MissingAsZero},
      {"MenuItemContingency", 2, Rule::Refused},
      {"MenuItemMantelcochran", 2, Rule::Refused},
      {"MenuItemSimper", 3, Rule::Refused, 1},
      {.item = "MenuItemWAPLS", .columns = 4, .rule = Rule::MissingAsZero, .wholerow = "contiguous rows", .downcore = 10},
      {.item = "MenuItemPLS", .columns = 4, .rule = Rule::Refused, .input = "2"},
      {"MenuPairhotel", 3, Rule::Refused, 1},
      {.item = "MenuItemCABFAC", .columns = 3, .rule = Rule::Refused, .input = ""},
      {"MenuItemTwowayrepmeas", 4, Rule::Refused, 3},
      // As many variables as rows: the window lists an axis for each variable, the reference one
      // for each row.
      {"MenuItemPCoA", count, Rule::Pairwise},
      {"MenuItemNMDS", 3, Rule::Pairwise, 0, [] { click("recomputeButton"); }},
      {"MenuItemClassicCluster", 3, Rule::Pairwise},
      {"MenuItemSimilarity", 3, Rule::Pairwise},
      {"MenuItemNeighbourJoin", 3, Rule::Pairwise},
      {"MenuItemOneANOSIM", 3, Rule::Pairwise, 1},
      {"MenuItemOnePermanova", 3, Rule::Pairwise, 1},
      {"MenuItemTwoANOSIM", 4, Rule::Pairwise, 2},
      {"MenuItemTwoPermanova", 4, Rule::Pairwise, 2},
      {.item = "MenuItemtwowayANOSIMnorep", .columns = 4, .rule = Rule::Pairwise, .groups = 2, .unreplicated = true},
      {"MenuItemMantel", 4, Rule::PairwiseInGroups, 1, [] { click("recomputeButton"); }},
      {.item = "MenuItemSurvival", .columns = 2, .rule = Rule::Rows, .censoring = true},
      // Writers, morphometrics and plots.
      {"MenuItemBoxcox", 1, Rule::Written, 0, [] { click("computeButton"); }},
      {"MenuItemCoordtrans", 2, Rule::Written, 0, [] { pick("toListBox", 4); click("goButton"); }, false, degrees},
      {"MenuItemProcrustes", 6, Rule::Refused, 0, [] { click("computeButton"); }},
      {"MenuItemRemsizedist", 4, Rule::ColumnMeanWritten, 0, [] { click("computeButton"); }},
      {"MenuItemLandtrans", 6, Rule::ColumnMeanWritten, 0, [] { click("computeButton"); }},
      {"MenuItemReginterpol", 2, Rule::ColumnMean, 0, [] { type("nEdit", "30"); click("nButton"); }},
      {"MenuItemLandpca", 6, Rule::ColumnMean},
      {"MenuItemLandpca3d", 6, Rule::ColumnMean},
      {"MenuItemLandTPS", 6, Rule::ColumnMean},
      {"MenuItemLandlinreg", 7, Rule::ColumnMean},
      {"MenuItemLand2dCAC", 7, Rule::ColumnMean, 0, {}, true},
      {"MenuItemLandlinreg3d", 7, Rule::ColumnMean},
      {"MenuItemLand3dCAC", 10, Rule::ColumnMean, 0, {}, true},
      {"MenuItemEFA2", 20, Rule::Refused},
      {"MenuItemEFAPCA", 20, Rule::Refused},
      {"MenuItemCAC", 20, Rule::Refused},
      {"MenuItemHangle2", 8, Rule::Refused},
      {"Graph", 2, Rule::DrawnInPlace},
      {"XYGraphError", 4, Rule::DrawnInPlaceOfEqualSpans},
      {"MenuItemPiechart", 2, Rule::DrawnInPlace},
      {"Stackedchart", 2, Rule::DrawnInPlace},
      {"Matrixplot", 2, Rule::DrawnInPlace},
      {"MenuItemMosaic", 2, Rule::DrawnInPlace},
      {"MenuItemRadar", 3, Rule::DrawnAsZero},
      {"MenuItem3dPlot", 3, Rule::RowsAnySpan},
      {"MenuItemSurface", 3, Rule::DrawnInPlace},
      {"MenuItemParamsurf", 6, Rule::DrawnInPlace},
  };
  return table;
}

// The complete sheet of a window of the table.
Sheet sheetof(const Window& w)
{
  Sheet s = plain(w.columns, w.groups, w.cell);
  for (int r = count - w.downcore + 1; r <= count; ++r) s = setcell(s, w.groups, r, "");
  if (w.unreplicated)
    for (int r = 1; r <= count; ++r) {
      s = setcell(s, 0, r, QStringLiteral("g%1").arg((r + 3) / 4));
      s = setcell(s, 1, r, QStringLiteral("h%1").arg((r - 1) % 4 + 1));
    }
  if (w.censoring)
    for (int r = 1; r <= count; ++r) s = setcell(s, w.groups + 1, r, r % 3 == 0 ? "0" : "1");
  return s;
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

// The windows that read counts of taxa (or events) run on whole numbers: a fraction is refused or
// warned of there, which is no rule of missing cells.
bool readscounts(const char* item)
{
  static const std::set<QString> items = {"MenuItemDiversity", "MenuItemQuadrat",   "MenuItemDistinct", "MenuItemRarefact",
                                          "MenuItemSamprarefact", "MenuItemSHE", "MenuItemDivcompare", "MenuItemDivttest",
                                          "MenuItemDivfamily", "MenuItemUA",  "MenuItemRASC",       "MenuItemCONOP"};
  return items.count(QString::fromLatin1(item)) > 0;
}
// Designs that need every row (pairs, each subject once in each cell, one value per cell, groups
// of one size): the sheet with a row removed by hand is refused as well.
bool needseveryrow(const char* item)
{
  static const std::set<QString> items = {"MenuPairhotel", "MenuItemTwowayrepmeas", "MenuItemTwoPermanova",
                                          "MenuItemtwowayANOSIMnorep", "MenuItemMantel"};
  return items.count(QString::fromLatin1(item)) > 0;
}
// The windows that read a series of states: only equality of values matters.
bool readsstates(const char* item)
{
  return QLatin1String(item) == QLatin1String("MenuItemMarkov") || QLatin1String(item) == QLatin1String("MenuItemAutoassoc");
}

// The full sheet of a window: whole counts for those that read counts, three states that recur
// for a chain of states (each needs a successor), presences and absences that make ranges for
// unitary associations, else the values as they are.
Sheet fullsheet(const Window& w)
{
  Sheet s = sheetof(w);
  const bool counts = readscounts(w.item), states = readsstates(w.item);
  const bool presences = QLatin1String(w.item) == QLatin1String("MenuItemUA");
  for (std::size_t j = static_cast<std::size_t>(s.groups); j < s.columns.size(); ++j)
    for (int i = 0; i < count; ++i) {
      QString& v = s.columns[j][i];
      const int whole = static_cast<int>(std::round(v.toDouble()));
      // Each section of 20 rows: taxon k from its row 6k + 1 down to 6k + 10.
      const int k = static_cast<int>(j) - s.groups, p = i % 20;
      if (presences) v = QString::number(p >= 6 * k && p < 6 * k + 10 ? 1 : 0);
      else if (states) v = QString::number(whole % 3);
      else if (counts) v = QString::number(whole);
    }
  return s;
}

// Column j's missing cell in row r filled as a series fills it: by a straight line between the
// present neighbours, or at an end of the column with the nearest present value.
Sheet interpolated(Sheet s, int j, int r)
{
  const QStringList& c = s.columns[static_cast<std::size_t>(j)];
  auto present = [&](int k) { return k >= 1 && k <= c.size() && !c[k - 1].isEmpty() && c[k - 1] != QLatin1String("?"); };
  int before = r - 1, after = r + 1;
  while (before >= 1 && !present(before)) --before;
  while (after <= c.size() && !present(after)) ++after;
  double v = 0;
  if (before < 1) v = c[after - 1].toDouble();
  else if (after > c.size()) v = c[before - 1].toDouble();
  else {
    const double a = c[before - 1].toDouble(), b = c[after - 1].toDouble();
    v = a + (r - before) * (b - a) / (after - before);
  }
  return setcell(s, j, r, QString::number(v, 'g', 17));
}

// The measure of a lag over the complete pairs (first column at row t, last at row t - lag) of the
// sheet: Pearson's r, each side centred on its mean over those pairs, or for states the share of
// pairs in the same state. NaN without a pair.
double laggedmeasure(const Sheet& s, int lag, bool states, bool rows)
{
  auto present = [](const QStringList& c, int i) { return i >= 0 && i < c.size() && !c[i].isEmpty() && c[i] != QLatin1String("?"); };
  if (rows) {
    // The mean similarity (minus the Euclidean distance over the columns both rows hold, scaled up
    // to all columns) of the rows lag apart.
    const auto m = static_cast<double>(s.columns.size());
    double sum = 0, pairs = 0;
    for (int t = lag; t < count; ++t) {
      double d = 0, k = 0;
      for (const QStringList& c : s.columns)
        if (present(c, t) && present(c, t - lag)) {
          d += (c[t].toDouble() - c[t - lag].toDouble()) * (c[t].toDouble() - c[t - lag].toDouble());
          ++k;
        }
      sum -= std::sqrt(m * d / k);
      ++pairs;
    }
    return sum / pairs;
  }
  const QStringList &a = s.columns.front(), &b = s.columns.back();
  std::vector<double> x, y;
  for (int t = 0; t < count; ++t)
    if (present(a, t) && present(b, t - lag)) {
      x.push_back(a[t].toDouble());
      y.push_back(b[t - lag].toDouble());
    }
  const double k = static_cast<double>(x.size());
  if (states) {
    double same = 0;
    for (std::size_t i = 0; i < x.size(); ++i) same += x[i] == y[i];
    return same / k;
  }
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mx += x[i] / k, my += y[i] / k;
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// The moving average of three rows over the present values of the sheet's one column, row by row
// from its first to its last filled cell; NaN where the cell is missing.
std::vector<double> movingaverage(const Sheet& s)
{
  const QStringList& c = s.columns.front();
  int end = static_cast<int>(c.size());
  while (end > 0 && c[end - 1].isEmpty()) --end;
  auto present = [&](int i) { return i >= 0 && i < end && !c[i].isEmpty() && c[i] != QLatin1String("?"); };
  std::vector<double> out;
  for (int i = 0; i < end; ++i) {
    double sum = 0, k = 0;
    for (int j = i - 1; present(i) && j <= i + 1; ++j)
      if (present(j)) sum += c[j].toDouble(), ++k;
    out.push_back(present(i) ? sum / k : std::nan(""));
  }
  return out;
}

// The lags of the table of lags ("Lag" first, the measure next) among the window's tables, and the
// measure at each.
std::map<int, QString> lagsof(const QStringList& grids)
{
  std::map<int, QString> lags;
  QStringList lines;
  for (const QString& grid : grids)
    if (grid.startsWith(QLatin1String("Lag\t"))) lines = grid.split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split('\t');
    if (cells.size() > 1) lags[cells[0].toInt()] = cells[1];
  }
  return lags;
}

// The Euclidean distances between the rows of a sheet, each pair over the data columns both hold
// and scaled up to all of them, as a sheet of the same rows and groups. ingroups: a row measured
// against the rows of its own group (the first column's label), in their order.
Sheet distances(const Sheet& s, bool ingroups)
{
  Sheet d;
  d.names = s.names;
  d.groups = s.groups;
  d.columns.assign(s.columns.begin(), s.columns.begin() + s.groups);
  const int n = static_cast<int>(s.names.size());
  const int m = static_cast<int>(s.columns.size()) - s.groups;
  auto cell = [&](int j, int i) -> std::optional<double> {
    const QString& v = s.columns[static_cast<std::size_t>(s.groups + j)][i];
    if (v.isEmpty() || v == QLatin1String("?")) return std::nullopt;
    return v.toDouble();
  };
  auto together = [&](int a, int b) { return !ingroups || s.columns[0][a] == s.columns[0][b]; };
  for (int k = 0; k < n; ++k) {
    QStringList column;
    for (int a = 0; a < n; ++a) {
      // The k-th row of a's group (without groups, row k).
      int b = -1;
      for (int i = 0, seen = 0; i < n && b < 0; ++i)
        if (together(a, i) && seen++ == k) b = i;
      if (b < 0) {
        column << QString();
        continue;
      }
      double sum = 0;
      int common = 0;
      for (int j = 0; j < m; ++j)
        if (auto x = cell(j, a), y = cell(j, b); x && y) {
          sum += (*x - *y) * (*x - *y);
          ++common;
        }
      column << QString::number(std::sqrt(m * sum / common), 'g', 17);
    }
    if (column.join(QString()).isEmpty()) break;
    d.columns.push_back(column);
  }
  return d;
}

// One case per row of the table, so that shards run them side by side.
class MissingCellsOfWindow : public MissingCells, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MissingCellsOfWindow, DoesWhatItsHelpPageSays)
{
  const int inside = 7;
  const Window& w = windows()[GetParam()];
  SCOPED_TRACE(w.item);
  const Sheet full = fullsheet(w);
  const bool onecolumn = w.columns == 1 && w.groups == 0; // a single series
  const int first = w.groups, last = w.columns - 1; // the first and last data column
  // A row without any value has no distance to the others.
  const char* wholerow =
      w.rule == Rule::Pairwise || w.rule == Rule::PairwiseInGroups ? "no common known values" : w.wholerow;
  struct Shape {
    const char* name;
    Sheet sheet, expected;
    bool refused = false;
    bool moved = false;  // the reference moves cells up within some columns only
    bool lagged = false; // measured against the complete lagged pairs of the sheet itself
    QString says = {};   // what the one message of a refusal says, where the rule does not tell
    int gap = 0;        // a writer's row that is written nothing
    int gapcolumn = -1; // and its column that stays missing (-1: the whole row)
    std::optional<Sheet> unlike = {}; // what a window that keeps each value in its row does not show
    // The data with the row removed by hand are refused too (a design that needs every row): the
    // same message is the same result.
    bool alsorefused = false;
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
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), {}, true});
    // A single column that ends early holds no missing cell: it is a shorter series.
    if (onecolumn) {
      shapes.push_back({"an empty cell inside", setcell(full, last, inside, ""), {}, true});
      shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), withoutrow(full, count)});
    } else {
      shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), {}, true});
    }
    break;
  case Rule::AbsentAsZero:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, "0")});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), setcell(full, first, inside, "0")});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), setcell(full, last, count, "0")});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), setcell(full, last, count, "0")});
    break;
  case Rule::LaggedPairs:
  case Rule::KeptInPlace:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), {}, false, false, true});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), {}, false, false, true});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), {}, false, false, true});
    // A single column that ends early is a shorter series.
    if (onecolumn) shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), withoutrow(full, count)});
    else shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), {}, false, false, true});
    break;
  case Rule::Interpolated:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), interpolated(setcell(full, last, inside, "?"), last, inside)});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), interpolated(setcell(full, first, inside, ""), first, inside)});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), interpolated(setcell(full, last, count, "?"), last, count)});
    // A single column that ends early is a shorter series; beside other columns its row is kept.
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""),
                      onecolumn ? withoutrow(full, count) : interpolated(setcell(full, last, count, ""), last, count)});
    break;
  case Rule::RowsOfDependents: {
    const int dep = w.groups + w.dependent, ind = w.groups + w.independent;
    shapes.push_back({"a \"?\" inside a dependent column", setcell(full, dep, inside, "?"), withoutrow(full, inside), false, true});
    shapes.push_back({"an empty cell inside an independent column", setcell(full, ind, inside, ""),
                      filled(setcell(full, ind, inside, ""), {{ind, inside}})});
    shapes.push_back({"a \"?\" at the end of a dependent column", setcell(full, dep, count, "?"), withoutrow(full, count)});
    shapes.push_back({"an empty cell at the end of an independent column", setcell(full, ind, count, ""),
                      filled(setcell(full, ind, count, ""), {{ind, count}})});
    break;
  }
  case Rule::Pairwise:
  case Rule::PairwiseInGroups:
    // The reference is the window given the pairs' distances of the sheet as it is.
    for (const auto& [name, sheet] : {std::pair{"a \"?\" inside", setcell(full, last, inside, "?")},
                                      std::pair{"an empty cell inside", setcell(full, first, inside, "")},
                                      std::pair{"a \"?\" at the end of one column", setcell(full, last, count, "?")},
                                      std::pair{"an empty cell at the end of one column", setcell(full, last, count, "")}})
      shapes.push_back({name, sheet, sheet});
    break;
  case Rule::MissingAsZero:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, "0")});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), setcell(full, last, count, "0")});
    break;
  case Rule::DrawnInPlace:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, ""), false, false, false, nullptr, 0, -1,
                      withoutpairrow(full, last, inside)});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), setcell(full, last, count, "")});
    break;
  case Rule::DrawnInPlaceOfEqualSpans:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, ""), false, false, false, nullptr, 0, -1,
                      withoutpairrow(full, last, inside)});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), {}, true});
    break;
  case Rule::DrawnAsZero:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, "0")});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), setcell(full, last, count, "0")});
    break;
  case Rule::Written:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), withoutrow(full, inside), false, true, false, nullptr, inside});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), withoutrow(full, inside), false, true, false, nullptr, inside});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), withoutrow(full, count), false, false, false, nullptr, count});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), withoutrow(full, count), false, false, false, nullptr, count});
    break;
  case Rule::ColumnMeanWritten:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), filled(setcell(full, last, inside, "?"), {{last, inside}}),
                      false, false, false, nullptr, inside, last});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""),
                      filled(setcell(full, last, count, ""), {{last, count}}), false, false, false, nullptr, count, last});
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
    // A grouped row wholly empty is the row removed by hand, whatever the rule.
    const bool kept = w.groups == 0 && (w.rule == Rule::ColumnMean || w.rule == Rule::ColumnMeanWritten || w.rule == Rule::AbsentAsZero ||
                                        w.rule == Rule::MissingAsZero || w.rule == Rule::Interpolated || w.rule == Rule::DrawnInPlace ||
                                        w.rule == Rule::DrawnInPlaceOfEqualSpans || w.rule == Rule::DrawnAsZero);
    Sheet expected = kept ? gap : withoutrow(full, inside);
    // A plot keeps the row where it stands, drawing it as its rule says.
    for (int j = w.groups; kept && j < w.columns; ++j)
      expected = w.rule == Rule::ColumnMean || w.rule == Rule::ColumnMeanWritten ? setcell(expected, j, inside, columnmean(gap, j))
                 : w.rule == Rule::Interpolated                                  ? interpolated(expected, j, inside)
                 : w.rule == Rule::DrawnInPlace || w.rule == Rule::DrawnInPlaceOfEqualSpans ? setcell(expected, j, inside, "?")
                                                                                 : setcell(expected, j, inside, "0");
    const bool refused = w.groups == 0 && (wholerow != nullptr || w.sizefirst);
    shapes.push_back({"a whole row empty", gap, expected, refused, false,
                      !refused && (w.rule == Rule::LaggedPairs || w.rule == Rule::KeptInPlace), refused ? wholerow : nullptr});
    shapes.back().alsorefused = w.groups > 0 && needseveryrow(w.item);
    if (w.groups > 0 && wholerow) {
      // The data cells of a row empty beside its group.
      Sheet bare = full;
      for (int j = w.groups; j < w.columns; ++j) bare = setcell(bare, j, inside, "");
      shapes.push_back({"a row without values beside its group", bare, bare, true, false, false, wholerow});
    }
  }
  if (w.groups > 0) {
    // An empty group cell beside values is no group "": refused, naming the row.
    shapes.push_back({"an empty group cell beside values", setcell(full, 0, inside, ""), {}, true, false, false,
                      QStringLiteral("Empty group cell in row r%1 column c1").arg(inside)});
    // The first group loses two values, the others none.
    Sheet uneven = setcell(setcell(full, last, 2, "?"), last, 4, "");
    shapes.push_back({"a group with more missing cells than others", uneven,
                      w.rule == Rule::AbsentAsZero ? setcell(setcell(full, last, 2, "0"), last, 4, "0")
                      : w.rule == Rule::ColumnMean ? filled(uneven, {{last, 2}, {last, 4}})
                      : w.rule == Rule::Pairwise || w.rule == Rule::PairwiseInGroups ? uneven
                                                 : withoutrow(withoutrow(full, 4), 2),
                      w.rule == Rule::Refused});
  }
  std::map<int, QString> fulllags;
  if (w.rule == Rule::LaggedPairs) {
    run(w, full);
    fulllags = lagsof(grids);
    EXPECT_GT(fulllags.size(), 2u);
  }
  if ((w.rule == Rule::Written || w.rule == Rule::ColumnMeanWritten) && w.groups == 0) shapes.back().gap = inside; // the whole row empty
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    QString got = run(w, s.sheet, !s.moved);
    // The writer's row of the missing cell: its name and nothing written.
    if (s.gap) got.remove(QRegularExpression(QStringLiteral("(?m)^r%1\\t*\\r?\\n").arg(s.gap)));
    if (s.lagged && w.rule == Rule::KeptInPlace) {
      EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
      ASSERT_FALSE(grids.isEmpty());
      const QStringList rows = grids[0].split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
      const std::vector<double> reference = movingaverage(s.sheet);
      ASSERT_EQ(static_cast<std::size_t>(rows.size()), reference.size());
      for (std::size_t i = 0; i < reference.size(); ++i) {
        const QString& shown = rows[static_cast<int>(i)];
        if (std::isnan(reference[i])) EXPECT_EQ(shown.toStdString(), "?") << "row " << i + 1;
        else EXPECT_NEAR(shown.toDouble(), reference[i], 1e-4 * std::abs(reference[i])) << "row " << i + 1 << ": " << shown.toStdString();
      }
      continue;
    }
    if (s.lagged) {
      EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
      ASSERT_FALSE(grids.isEmpty());
      const std::map<int, QString> lags = lagsof(grids);
      EXPECT_GT(lags.size(), fulllags.size() / 2);
      for (const auto& [lag, shown] : lags) {
        const double reference = laggedmeasure(s.sheet, lag, readsstates(w.item), QLatin1String(w.item) == QLatin1String("MenuItemMantelcorr"));
        EXPECT_NEAR(shown.toDouble(), reference, 1e-4 * std::abs(reference) + 1e-12) << "lag " << lag << ": " << shown.toStdString();
      }
      continue;
    }
    if (s.refused) {
      EXPECT_EQ(said.size(), 1) << "one message: " << said.join(" | ").toStdString();
      if (said.size() != 1) continue;
      if (!s.says.isEmpty()) {
        EXPECT_TRUE(said[0].contains(s.says)) << said[0].toStdString();
        continue;
      }
      if (w.rule == Rule::Refused) {
        EXPECT_TRUE(said[0].contains(QStringLiteral("Missing value"))) << said[0].toStdString();
        continue;
      }
      if (w.sizefirst) {
        EXPECT_TRUE(said[0].contains(QStringLiteral("Size values (column 1)"))) << said[0].toStdString();
        continue;
      }
      EXPECT_TRUE(said[0].contains(QStringLiteral("column \"c%1\" spans %2 rows").arg(last + 1).arg(count - 1))) << said[0].toStdString();
      EXPECT_TRUE(said[0].contains(QStringLiteral("\"?\""))) << said[0].toStdString();
      continue;
    }
    const bool pairs = w.rule == Rule::Pairwise || w.rule == Rule::PairwiseInGroups;
    QString expected = run(w, pairs ? distances(s.expected, w.rule == Rule::PairwiseInGroups) : s.expected, !s.moved, pairs);
    EXPECT_FALSE(expected.trimmed().isEmpty());
    if (!s.alsorefused) {
      EXPECT_TRUE(said.isEmpty()) << "the data removed by hand are not refused: " << said.join(" | ").toStdString();
    }
    if (s.gap && w.rule == Rule::ColumnMeanWritten) {
      // The mean typed by hand is written over; the missing cell stays as it was.
      QStringList lines = expected.split('\n');
      for (QString& line : lines)
        if (line.startsWith(QStringLiteral("r%1\t").arg(s.gap))) {
          QStringList cells = line.split('\t');
          for (int k = 1; k < cells.size(); ++k)
            if (s.gapcolumn < 0 || k == s.gapcolumn + 1) cells[k].clear();
          line = cells.join('\t');
        }
      expected = lines.join('\n');
      expected.remove(QRegularExpression(QStringLiteral("(?m)^r%1\\t*\\r?\\n").arg(s.gap)));
    }
    if (w.rule == Rule::ColumnMean || w.rule == Rule::ColumnMeanWritten) {
      // A mean typed by hand differs from the one computed in its last digits: what is left of
      // it after centring is rounding, far below the data's scale.
      static const QRegularExpression rounding(QStringLiteral("(?<![\\w.])-?\\d(\\.\\d+)?[eE]-(1[2-9]|[2-9]\\d)"));
      got.replace(rounding, QStringLiteral("0"));
      expected.replace(rounding, QStringLiteral("0"));
    }
    EXPECT_EQ(got.toStdString(), expected.toStdString());
    if (s.unlike) {
      EXPECT_NE(got.toStdString(), run(w, *s.unlike, !s.moved).toStdString()) << "the values below moved up";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MissingCellsOfWindow, ::testing::Range<std::size_t>(0, windows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(windows()[info.param].item) + "_" + std::to_string(info.param);
                         });

// The manual's rule for groups, over every window of the table that reads group columns: a row
// whose group cell holds "?", and a row beyond a group column shorter than the data, belong to no
// group, so the window shows what it shows for that row removed by hand (a design that then lacks
// a row says so in both). An empty group cell between the labels is refused with one message, and
// its remedy, "?", is the first case.
class GroupCellsOfWindow : public MissingCells, public ::testing::WithParamInterface<std::size_t> {};

// Windows whose group column means something else than groups of rows to compare, with the reason.
const std::map<QString, const char*>& owngroups()
{
  static const std::map<QString, const char*> list = {
      {"MenuItemDiscrim", "a row of no group takes no part in the discriminant but is classified by it, as its help page says"},
      {"MenuItemDistinct", "its group columns are the taxonomy of the rows (each row a taxon), not groups of rows"},
      {"MenuItemUA", "its group column names the section of each row, which every row needs (\"Missing section name\")"},
  };
  return list;
}

TEST_P(GroupCellsOfWindow, RowsOfNoGroupAreLeftOutAsTheManualSays)
{
  const Window& w = windows()[GetParam()];
  if (w.groups == 0) GTEST_SKIP() << "reads no group column";
  if (const auto own = owngroups().find(QString::fromLatin1(w.item)); own != owngroups().end()) GTEST_SKIP() << own->second;
  SCOPED_TRACE(w.item);
  const Sheet full = fullsheet(w);
  const int inside = 7;
  const struct Shape {
    const char* name;
    Sheet sheet, expected;
  } shapes[] = {
      {"a \"?\" in the first group column", setcell(full, 0, inside, "?"), withoutrow(full, inside)},
      {"a \"?\" in the last group column", setcell(full, w.groups - 1, inside + 1, "?"), withoutrow(full, inside + 1)},
      {"the last group column shorter than the data", setcell(full, w.groups - 1, count, ""), withoutrow(full, count)},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const QString got = run(w, s.sheet);
    const QStringList gotsaid = said;
    const QString expected = run(w, s.expected);
    EXPECT_EQ(gotsaid.join(" | ").toStdString(), said.join(" | ").toStdString()) << "the same messages as for the row removed by hand";
    EXPECT_EQ(got.toStdString(), expected.toStdString());
  }
  // An empty group cell between the labels: one message naming the row, and its remedy is "?".
  run(w, setcell(full, 0, inside, ""));
  ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
  EXPECT_TRUE(said[0].contains(QStringLiteral("Empty group cell in row r%1").arg(inside))) << said[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, GroupCellsOfWindow, ::testing::Range<std::size_t>(0, windows().size()),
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
    fill(fullsheet(w));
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
    case Rule::RowsOfDependents:
      EXPECT_TRUE(text.contains(QStringLiteral("left out")) && text.contains(QStringLiteral("column mean"))) << page.toStdString();
      break;
    case Rule::Pairwise:
    case Rule::PairwiseInGroups: EXPECT_TRUE(text.contains(QStringLiteral("both rows hold"))) << page.toStdString(); break;
    case Rule::MissingAsZero: EXPECT_TRUE(text.contains(QStringLiteral("counts as 0"))) << page.toStdString(); break;
    case Rule::ColumnMean: EXPECT_TRUE(text.contains(QStringLiteral("column mean"))) << page.toStdString(); break;
    case Rule::Refused: EXPECT_TRUE(text.contains(QStringLiteral("Missing value"))) << page.toStdString(); break;
    case Rule::AbsentAsZero: EXPECT_TRUE(text.contains(QStringLiteral("absence"))) << page.toStdString(); break;
    case Rule::Interpolated: EXPECT_TRUE(text.contains(QStringLiteral("straight line"))) << page.toStdString(); break;
    case Rule::LaggedPairs:
    case Rule::KeptInPlace: EXPECT_TRUE(text.contains(QStringLiteral("keeps its place"))) << page.toStdString(); break;
    case Rule::DrawnInPlace:
    case Rule::DrawnInPlaceOfEqualSpans: EXPECT_TRUE(text.contains(QStringLiteral("draws nothing"))) << page.toStdString(); break;
    case Rule::DrawnAsZero: EXPECT_TRUE(text.contains(QStringLiteral("drawn as 0"))) << page.toStdString(); break;
    case Rule::ColumnMeanWritten: EXPECT_TRUE(text.contains(QStringLiteral("column mean"))) << page.toStdString(); break;
    case Rule::Written: EXPECT_TRUE(text.contains(QStringLiteral("stay empty"))) << page.toStdString(); break;
    }
  }
  AnalysisForm::setHelpHook({});
}

// The windows of the menus that read data and are not in the table yet, each with its reason.
const std::map<QString, const char*>& notyet()
{
  static const std::map<QString, const char*> list = {
      {"MenuItemSpeciespack", "fits each taxon over the rows where it and the gradient hold values, as with those rows removed, but draws every curve over the whole gradient, which a row removed by hand shortens"},
      {"MenuItemRiskodds", "reads exactly a 2 x 2 table of counts, so the table's sheets of 40 rows are refused for their shape; a missing cell of its table is refused (\"Missing values not allowed for risk/odds analysis\"), as its own tests check"},
      {"MenuItemProportion", "reads the numbers typed in its own fields, nothing of the sheet: no missing cell reaches it"},
      {"MenuItemMultipleprop", "each row a sample of its own (a percentage of at most 100 and its N): a row with a missing cell keeps its place with \"?\" and no interval, which removing the row is not; the table's columns hold values above 100"},
      {"MenuItemCountratio", "reads the numbers typed in its own fields, nothing of the sheet: no missing cell reaches it"},
      {"MenuItemMAT", "measures each pair of samples over the taxa both hold with its own dissimilarities, which take no user-supplied matrix to compare with; a missing environmental cell marks the downcore rows"},
      {"MenuItemCabrecon", "reads a transfer function file besides the sheet (a file dialog the table does not answer); a row with a missing cell gets no estimate and is named in one message"},
      {"MenuItemGenetic", "a missing cell is a gap in the aligned sequence and counted as one (\"Average gap\"); no typed value stands for a gap to compare with"},
      {"MenuItemInsolation", "reads no cells: it computes insolation from the orbital solution for the times typed in the window"},
      {"MenuItemNetwork", "joins rows by the chosen similarity index, which compares each pair of rows over the columns both hold (its help page says so): removing the row is not its reference"},
      {"MenuItemTimetrans", "reads dates and times as texts, not numbers; an empty or \"?\" cell is an illegal date or time and stops the conversion with \"Illegal date\" or \"Illegal time\""},
      {"MenuItemLandlink2d", "reads how many landmarks the selected columns hold, never their values: a missing cell changes nothing it shows"},
      {"MenuItemLandlink3d", "reads how many landmarks the selected columns hold, never their values: a missing cell changes nothing it shows"},
      {"MenuItemRangeConf", "reads no cells: it takes three values typed in the window"},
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
