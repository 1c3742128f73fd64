// Every selection mode the sheet offers, made with the real mouse and keys, against every reader
// of the selection: each reader hands over exactly what it hands over when the highlighted cells
// alone are copied into a fresh sheet and read whole, and so do the windows that read them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <map>
#include <set>

#include "ScriptedDialogs.h"
#include "analyses/regression/linmodForm.h"
#include "analyses/univariate/unisummaryForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "workbench/selectionreaders.h"

namespace {

enum class Kind { Cells, Rows, Columns };

// One click: on a cell, a row header or a column header, with or without Ctrl or Shift.
struct Gesture {
  Kind kind;
  Qt::KeyboardModifiers mods;
  int row, col;   // the cell, or the header's grid row or column
};

// The three places of the first, second and third click of a mode, apart from one another so
// that every Ctrl leaves a gap (the rows 1, 5 and 13 of the data among them).
constexpr int placerow[3] = {3, 7, 15};
constexpr int placecol[3] = {4, 6, 9};

Gesture gestureat(Kind kind, Qt::KeyboardModifiers mods, int step)
{
  return {kind, mods, placerow[step], placecol[step]};
}

QString describe(const Gesture& g)
{
  static const char* const kinds[] = {"cell", "row header", "column header"};
  QString s = g.mods & Qt::ControlModifier ? QStringLiteral("Ctrl+") : g.mods & Qt::ShiftModifier ? QStringLiteral("Shift+") : QString();
  s += QLatin1String(kinds[static_cast<int>(g.kind)]);
  if (g.kind != Kind::Columns) s += QStringLiteral(" r%1").arg(g.row);
  if (g.kind != Kind::Rows) s += QStringLiteral(" c%1").arg(g.col);
  return s;
}

struct Mode {
  QString name;
  std::vector<Gesture> gestures;   // empty: Select all
  const char* selectall = nullptr; // how Select all is chosen
};

// Every mode of up to three clicks: a plain first click of each kind, then Ctrl or Shift on any
// kind, then Ctrl or Shift on any kind again; and Select all from the menu and the toolbar.
std::vector<Mode> modes()
{
  const Kind kinds[] = {Kind::Cells, Kind::Rows, Kind::Columns};
  const Qt::KeyboardModifiers mods[] = {Qt::ControlModifier, Qt::ShiftModifier};
  std::vector<Mode> out;
  for (Kind k1 : kinds) {
    const Gesture first = gestureat(k1, Qt::NoModifier, 0);
    out.push_back({describe(first), {first}});
    for (Kind k2 : kinds)
      for (Qt::KeyboardModifiers m2 : mods) {
        const Gesture second = gestureat(k2, m2, 1);
        out.push_back({describe(first) + ", " + describe(second), {first, second}});
        for (Kind k3 : kinds)
          for (Qt::KeyboardModifiers m3 : mods) {
            const Gesture third = gestureat(k3, m3, 2);
            out.push_back({describe(first) + ", " + describe(second) + ", " + describe(third), {first, second, third}});
          }
      }
  }
  out.push_back({QStringLiteral("Select all (menu)"), {}, "menu"});
  out.push_back({QStringLiteral("Select all (toolbar)"), {}, "button"});
  out.push_back({QStringLiteral("Ctrl+row header after Select all"), {gestureat(Kind::Rows, Qt::ControlModifier, 1)}, "menu"});
  return out;
}

// The readers the windows reach the selection through, as the main window declares them, and the
// members of that interface that read no selection.
const std::map<QString, QString>& notreaders()
{
  static const std::map<QString, QString> reasons{
      {"freearray", "releases a record, reads nothing"},
      {"freecolumns", "releases a record, reads nothing"},
      {"selection", "what the others read: run through sheetcopy, as the windows' tasks read it"},
      {"celltext", "one cell by its address, whatever is selected"},
      {"printform", "prints a window"},
  };
  return reasons;
}

QStringList hostmembers()
{
  QFile f(QStringLiteral(QARN_SOURCE_DIR "/src/widgets/sheethost.h"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.readAll());
  const qsizetype from = text.indexOf(QLatin1String("class SheetHost {"));
  const qsizetype to = text.indexOf(QLatin1String("protected:"), from);
  QStringList names;
  static const QRegularExpression member(QStringLiteral(R"(^\s*(?:virtual\s+)?[\w:<>\s]+?[\s*&](\w+)\()"),
                                         QRegularExpression::MultilineOption);
  auto it = member.globalMatch(text.mid(from, to - from));
  while (it.hasNext()) names << it.next().captured(1);
  return names;
}

// Rows 3..16 (fourteen data rows, named). Columns: alpha numbers; beta numbers with "?" and an
// empty cell; site a Group column; tag a String column; gamma numbers with empty cells at both
// ends; delta numbers.
class SelectionTable : public MainWindowTest {
protected:
  SelectionTable() : MainWindowTest(true) {}

  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList alpha, beta, site, tag, gamma, delta;
    for (int i = 1; i <= 14; ++i) {
      alpha << QString::number(i);
      beta << (i == 4 ? QStringLiteral("?") : i == 7 ? QString() : QString::number(100 + i * i));
      site << QString(QChar(u'a' + i % 3));
      tag << QStringLiteral("t%1").arg(i);
      gamma << (i == 1 || i == 14 ? QString() : QString::number(3 * i + i % 4));
      delta << QString::number(50 - 2 * i - i % 5);
      main->sheet.setcell(2 + i, 3, QStringLiteral("r%1").arg(i));
    }
    column(4, QStringLiteral("alpha"), alpha);
    column(5, QStringLiteral("beta"), beta);
    column(6, QStringLiteral("site"), site);
    main->sheet.setcell(1, 6, QStringLiteral("Group"));
    column(7, QStringLiteral("tag"), tag);
    main->sheet.setcell(1, 7, QStringLiteral("String"));
    column(8, QStringLiteral("gamma"), gamma);
    column(9, QStringLiteral("delta"), delta);
    main->sheet.setcell(5, 1, QStringLiteral("Red"));
    main->sheet.setcell(7, 2, QStringLiteral("Square"));
    main->resize(1100, 800);
    pump();
    original = main->sheet.grid();
  }

  static void pump()
  {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  QTableView* grid() const { return main->MainGrid; }

  void perform(const Gesture& g)
  {
    if (g.kind == Kind::Cells) {
      const QModelIndex index = main->sheet.cellindex(g.row, g.col);
      grid()->scrollTo(index);
      pump();
      QTest::mouseClick(grid()->viewport(), Qt::LeftButton, g.mods, grid()->visualRect(index).center());
    } else {
      const bool cols = g.kind == Kind::Columns;
      grid()->scrollTo(main->sheet.cellindex(cols ? 3 : g.row, cols ? g.col : 4));
      pump();
      QHeaderView* h = cols ? grid()->horizontalHeader() : grid()->verticalHeader();
      const int section = (cols ? g.col : g.row) - 1;
      const int at = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
      const QPoint p = cols ? QPoint(at, h->height() / 2) : QPoint(h->width() / 2, at);
      QTest::mousePress(h->viewport(), Qt::LeftButton, g.mods, p);
      QTest::mouseRelease(h->viewport(), Qt::LeftButton, g.mods, p);
    }
    pump();
  }

  void select(const Mode& m)
  {
    if (m.selectall && QLatin1String(m.selectall) == QLatin1String("button")) main->selectallButton->click();
    else if (m.selectall) choose("MenuItemSelall");
    pump();
    for (const Gesture& g : m.gestures) perform(g);
  }

  // The highlighted data cells as rows x columns; false when they are no such product.
  bool highlighted(std::vector<int>& rows, std::vector<int>& cols) const
  {
    std::set<int> rs, cs;
    std::set<std::pair<int, int>> cells;
    for (const QModelIndex& i : grid()->selectionModel()->selectedIndexes()) {
      const int r = DataSheet::gridrow(i.row()), c = DataSheet::gridcol(i.column());
      if (r < 3 || c < 4) continue;
      rs.insert(r);
      cs.insert(c);
      cells.insert({r, c});
    }
    rows.assign(rs.begin(), rs.end());
    cols.assign(cs.begin(), cs.end());
    return cells.size() == rs.size() * cs.size();
  }

  // Those cells alone in a fresh sheet, with the type and name of their columns and the colour,
  // symbol and name of their rows.
  SheetGrid copiedalone(const std::vector<int>& rows, const std::vector<int>& cols) const
  {
    SheetGrid g(static_cast<int>(rows.size()) + 3, static_cast<int>(cols.size()) + 4);
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (int c = 1; c <= 3; ++c) g.setcell(static_cast<int>(i) + 3, c, original.cell(rows[i], c));
    for (std::size_t j = 0; j < cols.size(); ++j) {
      for (int r = 1; r <= 2; ++r) g.setcell(r, static_cast<int>(j) + 4, original.cell(r, cols[j]));
      for (std::size_t i = 0; i < rows.size(); ++i)
        g.setcell(static_cast<int>(i) + 3, static_cast<int>(j) + 4, original.cell(rows[i], cols[j]));
    }
    return g;
  }

  // Sheet places in a record as positions among the highlighted rows and columns (the fresh
  // sheet's own places are those positions plus 3 and 4).
  struct Places {
    std::vector<int> rows, cols;
    QString row(int r) const { return at(rows, r, 3, "row"); }
    QString col(int c) const { return at(cols, c, 4, "col"); }
    static QString at(const std::vector<int>& v, int x, int base, const char* what)
    {
      if (v.empty()) return QString::number(x - base);
      const auto it = std::find(v.begin(), v.end(), x);
      return it == v.end() ? QStringLiteral("%1 %2 not highlighted").arg(QLatin1String(what)).arg(x)
                           : QString::number(it - v.begin());
    }
  };

  static QString numbers(const TarrayD& v, int from = 1)
  {
    QStringList s;
    for (int i = from; i <= highindex(v); ++i) s << (ismissing(v[static_cast<std::size_t>(i)]) ? QStringLiteral("?") : QString::number(v[static_cast<std::size_t>(i)], 'g', 17));
    return s.join(' ');
  }
  static QString ints(const TarrayI& v)
  {
    QStringList s;
    for (int i = 1; i <= highindex(v); ++i) s << QString::number(v[static_cast<std::size_t>(i)]);
    return s.join(' ');
  }

  template <class Record>
  static QString rowsof(const Record& rec, const Places& p)
  {
    QStringList s;
    for (int i = 1; i <= rec.numrows; ++i) s << p.row(sheetrowof(rec, rec.firstrow + i - 1));
    return s.join(' ');
  }

  static QString describe(const Tmyarray& a, const Places& p)
  {
    QString s = QStringLiteral("rows %1 | firstcol %2 | %3x%4 groups %5\n").arg(rowsof(a, p), p.col(a.firstcol)).arg(a.numrows).arg(a.numcolumns).arg(a.numgroups);
    s += a.rownames.join(',') + " | " + a.rowsymbols.join(',') + " | " + ints(TarrayI(a.rowcolors.begin(), a.rowcolors.end())) + "\n";
    for (int j = 1; j <= a.numcolumns; ++j) {
      TarrayD col = newvector(a.numrows);
      for (int i = 1; i <= a.numrows; ++i) col[static_cast<std::size_t>(i)] = a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      s += QStringLiteral("%1 %2 %3 @%4: %5\n").arg(a.colnames.value(j - 1), a.datatypes.value(j - 1)).arg(j).arg(p.col(a.datacolnums[static_cast<std::size_t>(j)]), numbers(col));
    }
    Tmyarray m = a;
    for (int k = 1; k <= 6; ++k) {
      s += QStringLiteral("group %1 %2 (%3): %4 | %5\n").arg(k).arg(m.groupname(k)).arg(m.numgroupsof(k)).arg(m.groupnames(k).join(','), ints(m.groupnums(k)));
    }
    return s;
  }

  static QString describe(const Tcolumns& c, const Places& p)
  {
    QString s = QStringLiteral("rows %1 | firstcol %2 | %3 columns, groups %4 (%5, %6)\n").arg(rowsof(c, p), p.col(c.firstcol)).arg(c.numcolumns).arg(c.numgroups).arg(c.numgroups1).arg(c.numgroups2);
    s += c.rownames.join(',') + " | " + c.rowsymbols.join(',') + " | " + ints(TarrayI(c.rowcolors.begin(), c.rowcolors.end())) + "\n";
    s += c.group1names.join(',') + ": " + ints(c.group1nums) + " | " + c.group2names.join(',') + ": " + ints(c.group2nums) + "\n";
    for (const Tcolumn* col : c.columnlist) {
      // Where the column's entries lie, in the record's rows.
      const QString from = col->nall > 0 && c.numrows > 0 ? p.row(sheetrowof(c, col->firstrow)) : QStringLiteral("-");
      s += QStringLiteral("%1 %2 @%3 from %4 nall %5 n %6: %7%8\n").arg(col->name, col->datatype, p.col(col->colnum), from).arg(col->nall).arg(col->n).arg(numbers(col->vec), col->strings.join(','));
    }
    return s;
  }

  // The columns made of the groups of a record's first column (their colnum is the group).
  static QString describesplit(const Tcolumns& c)
  {
    QString s = QStringLiteral("%1 groups\n").arg(c.numcolumns);
    for (const Tcolumn* col : c.columnlist)
      s += QStringLiteral("%1 %2 nall %3 n %4: %5\n").arg(col->name).arg(col->colnum).arg(col->nall).arg(col->n).arg(numbers(col->vec));
    return s;
  }

  QString refused()
  {
    const QString s = QStringLiteral("refused: ") + scripted().messageTexts().join(" / ");
    scripted().clear();
    return s;
  }

  // What the reader `name` hands over for the selection on the sheet now.
  QString read(const QString& name, const Places& p)
  {
    scripted().clear();
    if (name == QLatin1String("getarray")) {
      QString s;
      for (bool acceptempty : {false, true}) {
        TmyarrayP a = nullptr;
        s += QStringLiteral("acceptempty %1: ").arg(acceptempty) + (main->getarray(a, acceptempty) ? describe(*a, p) : refused()) + "\n";
        main->freearray(a);
      }
      return s;
    }
    if (name == QLatin1String("sheetcopy")) {
      // As a window's task reads it: the copy of the sheet with the selection taken with it.
      TmyarrayP a = nullptr;
      const QString s = ::getarray(*main->sheetcopy(), main->selection(), a, false) ? describe(*a, p) : refused();
      freearray(a);
      return s;
    }
    if (name == QLatin1String("getcolumns") || name == QLatin1String("getgroups_ascolumns")) {
      TcolumnsP c = nullptr;
      QString s;
      if (!main->getcolumns(c)) s = refused();
      else if (name == QLatin1String("getcolumns")) s = describe(*c, p);
      else {
        TcolumnsP split = nullptr;
        main->getgroups_ascolumns(c, split);
        s = describesplit(*split);
        main->freecolumns(split);
      }
      main->freecolumns(c);
      return s;
    }
    if (name == QLatin1String("boundselected")) {
      int t, b, l, r;
      const int n = main->boundselected(t, b, l, r);
      return n == 0 ? QStringLiteral("none") : QStringLiteral("%1 columns, rows %2-%3, columns %4-%5").arg(n).arg(p.row(t), p.row(b), p.col(l), p.col(r));
    }
    ADD_FAILURE() << "no way to run the reader " << name.toStdString();
    return {};
  }

  // What a window shows for the selection on the sheet now, or its refusal.
  template <class Form>
  QString window(const char* item)
  {
    scripted().clear();
    // The bootstrap intervals of both readings draw the same numbers.
    setrandomseed(-2);
    seedPlatformRandom(7);
    Form* form = menudone<Form>(item);
    QString s = scripted().messageTexts().isEmpty() ? showing(form) : refused();
    form->close();
    pump();
    return s;
  }

  QString windows()
  {
    return QStringLiteral("Summary statistics\n") + window<TunisummaryForm>("MenuItemUnisummary") +
           QStringLiteral("Bivariate\n") + window<TlinmodForm>("MenuItemLinmod");
  }

  SheetGrid original;
};

TEST_F(SelectionTable, EveryReaderReadsWhatIsHighlightedInEveryMode)
{
  // The readers from the interface the windows use; each is run or named with its reason.
  const QStringList members = hostmembers();
  ASSERT_FALSE(members.isEmpty()) << "the reader interface could not be read";
  const QStringList run{"getarray", "getcolumns", "getgroups_ascolumns", "boundselected", "sheetcopy"};
  for (const QString& m : members)
    EXPECT_TRUE(run.contains(m) || notreaders().count(m)) << "a member of SheetHost neither run nor listed: " << m.toStdString();
  for (const QString& r : run) EXPECT_TRUE(members.contains(r)) << r.toStdString() << " is no member any more";

  const std::vector<Mode> all = modes();
  int compared = 0, withgaps = 0;
  for (const Mode& m : all) {
    SCOPED_TRACE(m.name.toStdString());
    main->sheet.setgrid(original);
    main->selectrange(3, 4, 3, 4);
    pump();
    select(m);
    std::vector<int> rows, cols;
    ASSERT_TRUE(highlighted(rows, cols)) << "the highlighted cells are no block of rows and columns";
    ASSERT_FALSE(rows.empty());
    withgaps += rows.back() - rows.front() + 1 != static_cast<int>(rows.size()) || cols.back() - cols.front() + 1 != static_cast<int>(cols.size());
    const Places here{rows, cols};
    QStringList got;
    for (const QString& r : run) got << read(r, here);
    const QString shown = windows();

    // The same cells alone, read whole.
    main->sheet.setgrid(copiedalone(rows, cols));
    main->selectrange(3, 4, static_cast<int>(rows.size()) + 2, static_cast<int>(cols.size()) + 3);
    pump();
    const Places fresh;
    for (int k = 0; k < run.size(); ++k) EXPECT_EQ(got[k].toStdString(), read(run[k], fresh).toStdString()) << "reader " << run[k].toStdString();
    EXPECT_EQ(shown.toStdString(), windows().toStdString());
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(all.size()));
  EXPECT_GT(withgaps, 0) << "modes that leave rows or columns out between the picked ones";
}

} // namespace
