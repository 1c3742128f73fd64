// Missing cells as researchers' sheets have them, over the windows that read data: a "?" inside a
// column, an empty cell inside, a whole row empty, an empty cell or a "?" at the end of one
// column, and a group with more missing cells than the others. Each window gives what its help
// page says: the same as for the sheet with those rows (or, for a window of separate samples,
// those cells) removed by hand, the same as for the cells filled as it says, or one message that
// names the rule. A window of the menus that reads data is in the table or listed with its reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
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
      for (const auto& o : g->grobjects) {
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
      }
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
    QString shown = showntext(labels);
    // A window that fills a missing cell may also write: the cells it changed go with its results.
    if (w.rule == Rule::Written || w.rule == Rule::ColumnMeanWritten || w.rule == Rule::ColumnMean) shown += written(s);
    said = scripted().messageTexts();
    TearDown();
    SetUp();
    return shown;
  }
  QStringList said;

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
  const Sheet full = plain(w.columns, w.groups, w.cell);
  const int first = w.groups, last = w.columns - 1; // the first and last data column
  struct Shape {
    const char* name;
    Sheet sheet, expected;
    bool refused = false;
    bool moved = false; // the reference moves cells up within some columns only
    int gap = 0;        // a writer's row that is written nothing
    int gapcolumn = -1; // and its column that stays missing (-1: the whole row)
    std::optional<Sheet> unlike = {}; // what a window that keeps each value in its row does not show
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
  case Rule::DrawnInPlace:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, ""), false, false, 0, -1,
                      withoutpairrow(full, last, inside)});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), setcell(full, last, count, "")});
    break;
  case Rule::DrawnInPlaceOfEqualSpans:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, ""), false, false, 0, -1,
                      withoutpairrow(full, last, inside)});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), {}, true});
    break;
  case Rule::DrawnAsZero:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), setcell(full, last, inside, "0")});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), setcell(full, last, count, "0")});
    break;
  case Rule::Written:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), withoutrow(full, inside), false, true, inside});
    shapes.push_back({"an empty cell inside", setcell(full, first, inside, ""), withoutrow(full, inside), false, true, inside});
    shapes.push_back({"a \"?\" at the end of one column", setcell(full, last, count, "?"), withoutrow(full, count), false, false, count});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""), withoutrow(full, count), false, false, count});
    break;
  case Rule::ColumnMeanWritten:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), filled(setcell(full, last, inside, "?"), {{last, inside}}),
                      false, false, inside, last});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""),
                      filled(setcell(full, last, count, ""), {{last, count}}), false, false, count, last});
    break;
  case Rule::ColumnMean:
    shapes.push_back({"a \"?\" inside", setcell(full, last, inside, "?"), filled(setcell(full, last, inside, "?"), {{last, inside}})});
    shapes.push_back({"an empty cell at the end of one column", setcell(full, last, count, ""),
                      filled(setcell(full, last, count, ""), {{last, count}})});
    break;
  }
  if (w.rule != Rule::Values && w.rule != Rule::Refused) {
    // A whole row empty: no value, and a row of groups leaves no level of its own.
    Sheet gap = full;
    for (int j = 0; j < w.columns; ++j) gap = setcell(gap, j, inside, "");
    const bool means = w.rule == Rule::ColumnMean || w.rule == Rule::ColumnMeanWritten;
    Sheet expected = means ? gap : withoutrow(full, inside);
    if (means)
      for (int j = 0; j < w.columns; ++j) expected = setcell(expected, j, inside, columnmean(gap, j));
    // A plot keeps the row where it stands, drawing it as its rule says.
    if (w.rule == Rule::DrawnInPlace || w.rule == Rule::DrawnInPlaceOfEqualSpans || w.rule == Rule::DrawnAsZero) {
      expected = gap;
      for (int j = 0; j < w.columns; ++j) expected = setcell(expected, j, inside, w.rule == Rule::DrawnAsZero ? "0" : "?");
    }
    // An empty group cell is a label of its own, as the sheet's groups are read: a whole row
    // empty in a grouped selection makes an empty group (shown as such, or a two-group test
    // refused as three), not a row left out.
    if (w.groups == 0) shapes.push_back({"a whole row empty", gap, expected, w.sizefirst});
  }
  if (w.groups > 0) {
    // The first group loses two values, the others none.
    Sheet uneven = setcell(setcell(full, last, 2, "?"), last, 4, "");
    shapes.push_back({"a group with more missing cells than others", uneven, withoutrow(withoutrow(full, 4), 2),
                      w.rule == Rule::Refused});
  }
  if ((w.rule == Rule::Written || w.rule == Rule::ColumnMeanWritten) && w.groups == 0) shapes.back().gap = inside; // the whole row empty
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    QString got = run(w, s.sheet, !s.moved);
    // The writer's row of the missing cell: its name and nothing written.
    if (s.gap) got.remove(QRegularExpression(QStringLiteral("(?m)^r%1\\t*\\r?\\n").arg(s.gap)));
    if (s.refused) {
      EXPECT_EQ(said.size(), 1) << "one message: " << said.join(" | ").toStdString();
      if (said.size() != 1) continue;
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
    QString expected = run(w, s.expected, !s.moved);
    EXPECT_FALSE(expected.trimmed().isEmpty());
    EXPECT_TRUE(said.isEmpty()) << "the data removed by hand are not refused: " << said.join(" | ").toStdString();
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

// What a window's help page says of missing cells, and the rule it follows: a page of a window in
// the table names "?" and says what becomes of a row or cell that holds it.
TEST_F(MissingCells, TheHelpPagesSayWhatTheWindowsDo)
{
  QString page;
  AnalysisForm::setHelpHook([&page](QWidget*, const QString& p) { page = p; });
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.item);
    fill(plain(w.columns, w.groups, w.cell));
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
    case Rule::Refused: EXPECT_TRUE(text.contains(QStringLiteral("Missing value"))) << page.toStdString(); break;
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
      {"MenuItemNetwork", "joins rows by the chosen similarity index, which compares each pair of rows over the columns both hold (its help page says so): removing the row is not its reference"},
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
      {"MenuItemLandlink2d", "reads how many landmarks the selected columns hold, never their values: a missing cell changes nothing it shows"},
      {"MenuItemLandlink3d", "reads how many landmarks the selected columns hold, never their values: a missing cell changes nothing it shows"},
      {"MenuItemTimetrans", "reads dates and times as texts, not numbers; an empty or \"?\" cell is an illegal date or time and stops the conversion with \"Illegal date\" or \"Illegal time\""},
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
