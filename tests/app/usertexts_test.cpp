// Texts of the user in every window: every menu command runs on sheets whose column names, row
// names and group labels hold markup, a TAB and a line break. A report shows such a name as
// typed (its "<" as an entity), on one line (a TAB or a line break as a blank), so that it never
// splits a table row or adds a column to the copy; the copy of a result grid reads back as its
// cells; a label that shows it reads it as plain text; a message quotes it on one line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <set>

#include "ScriptedDialogs.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/gridtext.h"

namespace {

// "zq" marks the texts of the user: no window writes it of its own.
const QString markup = QStringLiteral("<sub>zq");
const QString breaks[] = {QStringLiteral("zq\n"), QStringLiteral("zq\t"), QStringLiteral("zq\r")};

// A sheet: so many group columns, then so many columns of small counts, eight rows.
struct Sheet {
  const char* name;
  int groups, numbers;
};

class UserTexts : public MainWindowTest {
protected:
  void fill(const Sheet& s)
  {
    main->initializeGrid();
    DataSheet& d = main->sheet;
    int c = 4;
    const QStringList groupnames = {QStringLiteral("grp<sub>zq\nx"), QStringLiteral("fac<sub>zq\ty")};
    for (int g = 0; g < s.groups; ++g) {
      QStringList labels;
      for (int i = 0; i < 8; ++i)
        labels << ((g == 0 ? i < 4 : i % 2 == 0) ? QStringLiteral("g<sub>zq\tA") : QStringLiteral("h<sub>zq\r\nB"));
      column(c, groupnames[g], labels);
      d.setcell(1, c++, QStringLiteral("Group"));
    }
    const QStringList names = {QStringLiteral("a<sub>zq\nb"), QStringLiteral("c<sub>zq\td"), QStringLiteral("<b>e</b><sub>zq\r\nf"),
                               QStringLiteral("g<sub>zq\rh")};
    const int values[4][8] = {{3, 1, 4, 1, 5, 9, 2, 6}, {5, 3, 5, 8, 9, 7, 9, 3}, {2, 3, 8, 4, 6, 2, 6, 4}, {7, 1, 8, 2, 8, 1, 8, 2}};
    for (int j = 0; j < s.numbers; ++j) {
      QStringList v;
      for (int x : values[j]) v << QString::number(x);
      column(c + j, names[j], v);
    }
    for (int r = 3; r < 11; ++r) d.setcell(r, 3, QStringLiteral("r%1<sub>zq\n%1").arg(r - 2));
    main->selectrange(3, 4, 10, c + s.numbers - 1);
  }

  // What the open windows show of the user's texts wrongly, and how many reports quote them.
  QStringList faults(int& quoting) const
  {
    QStringList found;
    for (QWidget* w : openforms()) {
      if (w == main) continue;
      const QString where = w->windowTitle() + QLatin1Char(' ');
      for (const ReportView* r : w->findChildren<ReportView*>()) {
        const QString& text = r->report();
        if (text.contains(QStringLiteral("&lt;sub&gt;zq"))) ++quoting;
        if (text.contains(markup)) found << where + r->objectName() + ": a name read as markup";
        for (const QString& b : breaks)
          if (text.contains(b)) found << where + r->objectName() + ": a name's line break or TAB in the report";
      }
      // Copy of a result grid reads back as its cells, names with line breaks and TABs included (a
      // line break as LF, however the name spells it, as the text import reads it).
      for (const ResultGrid* g : w->findChildren<ResultGrid*>()) {
        const CellGrid& cells = g->grid();
        std::vector<QStringList> expected;
        for (int r = 0; r < cells.rows(); ++r) {
          QStringList row;
          for (int c = 0; c < cells.cols(); ++c)
            row << cells.cell(r, c).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
          expected.push_back(row);
        }
        if (cells.cols() > 0 && texttogrid(g->text()) != expected) found << where + g->objectName() + ": the copy reads back as other cells";
      }
      for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->text().contains(markup) && l->textFormat() != Qt::PlainText) found << where + l->objectName() + ": a name read as markup";
    }
    for (const QString& m : scripted().messageTexts())
      for (const QString& b : breaks)
        if (m.contains(b)) found << QStringLiteral("message \"") + m + QStringLiteral("\": a name's line break or TAB");
    return found;
  }
};

TEST_F(UserTexts, ShowAsTypedOnOneLineInEveryWindow)
{
  const std::set<QString> notrun = {"MenuExit"};
  QStringList findings;
  int quoting = 0;
  const Sheet sheets[] = {{"one column", 0, 1},       {"two columns", 0, 2}, {"three columns", 0, 3}, {"four columns", 0, 4},
                          {"a group, one column", 1, 1}, {"a group, three columns", 1, 3}, {"two groups, one column", 2, 1}};
  for (const Sheet& s : sheets) {
    for (const MenuEntry& e : menuentries()) {
      if (!e.handler || e.handler == donothing || notrun.count(QString::fromLatin1(e.field))) continue;
      fill(s);
      scripted().clear();
      choose(e.field);
      for (QWidget* w : openforms())
        if (auto* f = qobject_cast<AnalysisForm*>(w)) f->waitForResults();
      QApplication::processEvents();
      for (const QString& f : faults(quoting)) findings << QString::fromLatin1(s.name) + "|" + e.field + ": " + f;
      for (QWidget* w : openforms())
        if (w != main) delete w;
      QApplication::processEvents();
      main->dirtyflag = false;
    }
  }
  EXPECT_TRUE(findings.isEmpty()) << findings.join("\n").toStdString();
  EXPECT_GT(quoting, 20) << "the reports that name columns, rows or groups were reached";
}

} // namespace
