// Copy of the report tables of several windows, read back as a spreadsheet reads it (cells split
// at TABs, lines at CR LF): every text of a table lands in the column of the texts it stands
// under on screen. The screen is the report laid out in the report view; texts that start at one
// place on screen share a column of the copy, and a text further right is in a column further
// right.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"

#include "anova/twoway.inc"

namespace {

class ReportCopy : public MainWindowTest {
public:
  using MainWindowTest::column;
  TmainForm* sheetwindow() const { return main; }
  void groups(int c, const QString& name, const QStringList& labels)
  {
    main->sheet.setcell(1, c, QStringLiteral("Group"));
    column(c, name, labels);
  }

protected:
  QWidget* opened() const
  {
    QWidget* last = nullptr;
    for (QWidget* w : openforms())
      if (w != main && w->isVisible()) last = w;
    return last;
  }
};

// A text of a report line: where it starts on screen, whether the text before it pushed it there
// (one space after its end, past the column of its indent), and the column it has in the copy.
struct Cell {
  QString text;
  double x = 0;
  bool pushed = false;
  int column = -1;
};
using Line = std::vector<Cell>;

// The lines of the view's report as shown, each with its non-empty texts, and the copy's columns
// given to them. The copy must hold the same texts in the same order.
std::vector<Line> shownandcopied(ReportView* view, const QString& copy)
{
  QTextDocument* doc = view->document();
  doc->documentLayout()->blockBoundingRect(doc->lastBlock()); // lays the whole report out
  const QStringList copied = copy.split(QStringLiteral("\r\n"));
  const double space = QFontMetricsF(doc->defaultFont()).horizontalAdvance(QLatin1Char(' '));
  std::vector<Line> lines;
  int i = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i) {
    Line line;
    const QString text = block.text();
    const QTextLine laid = block.layout()->lineAt(0);
    const double origin = laid.cursorToX(0);
    qsizetype start = 0;
    bool textbefore = false; // the text before the last TAB is not empty
    for (;;) {
      const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
      const QString piece = text.mid(start, tab < 0 ? -1 : tab - start).trimmed();
      const double x = laid.cursorToX(int(start)) - origin;
      const double before = start > 0 ? laid.cursorToX(int(start) - 1) - origin : 0;
      if (!piece.isEmpty()) line.push_back({piece, x, textbefore && x - before < 2 * space});
      if (tab < 0) break;
      textbefore = !piece.isEmpty();
      start = tab + 1;
    }
    const QStringList cells = i < copied.size() ? copied[i].split(QLatin1Char('\t')) : QStringList();
    std::size_t k = 0;
    for (int c = 0; c < cells.size(); ++c) {
      if (cells[c].trimmed().isEmpty()) continue;
      if (k < line.size() && line[k].text == cells[c].trimmed()) line[k].column = c;
      else ADD_FAILURE() << "line " << i << ": the copy's \"" << cells[c].toStdString() << "\" is not what the screen shows";
      ++k;
    }
    EXPECT_EQ(k, line.size()) << "line " << i << " of the copy: " << (i < copied.size() ? copied[i].toStdString() : "");
    lines.push_back(line);
  }
  EXPECT_EQ(copied.size(), i) << "one copied line for each line shown";
  return lines;
}

struct CopyCase {
  const char* name;
  std::function<void(ReportCopy&)> sheet;      // fills and selects
  const char* item;                             // the menu command
  const char* view;                             // the report's object name
  QStringList rows;                             // the table: lines that begin with these texts, in order
  std::function<void(QWidget*)> then = nullptr; // what the user does in the window first
  // Further checks on the table's lines (in the order of `rows`).
  std::function<void(const std::vector<Line>&)> check = nullptr;
};

const QStringList species = [] {
  QStringList s;
  for (const char* name : {"setosa", "versicolor", "virginica"})
    for (int i = 0; i < 10; ++i) s << QString::fromLatin1(name);
  return s;
}();
const QStringList sepal = {"5.1", "4.9", "4.7", "4.6", "5",   "5.4", "4.6", "5",   "4.4", "4.9",
                           "7",   "6.4", "6.9", "5.5", "6.5", "5.7", "6.3", "4.9", "6.6", "5.2",
                           "6.3", "5.8", "7.1", "6.3", "6.5", "7.6", "4.9", "7.3", "6.7", "7.2"};
const QStringList petal = {"1.4", "1.4", "1.3", "1.5", "1.4", "1.7", "1.4", "1.5", "1.4", "1.5",
                           "4.7", "4.5", "4.9", "4",   "4.6", "4.5", "4.7", "3.3", "4.6", "3.9",
                           "6",   "5.1", "5.9", "5.6", "5.8", "6.6", "4.5", "6.3", "5.8", "6.1"};
// R's mtcars: miles per gallon by transmission (am: 0 automatic, 1 manual).
const QStringList mpg = {"21",   "21",   "22.8", "21.4", "18.7", "18.1", "14.3", "24.4", "22.8", "19.2", "17.8",
                         "16.4", "17.3", "15.2", "10.4", "10.4", "14.7", "32.4", "30.4", "33.9", "21.5", "15.5",
                         "15.2", "13.3", "19.2", "27.3", "26",   "30.4", "15.8", "19.7", "15",   "21.4"};
const QStringList am = {"1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                        "0", "1", "1", "1", "0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1", "1"};

QStringList texts(const std::vector<double>& v, const char* prefix = "")
{
  QStringList out;
  for (double x : v) out << QString::fromLatin1(prefix) + QString::number(x, 'g', 15);
  return out;
}


// The column of the copy under the line's text `heading`.
int columnof(const Line& line, const QString& heading)
{
  for (const Cell& c : line)
    if (c.text == heading) return c.column;
  return -1;
}

const CopyCase cases[] = {
    {"several-sample tests, one-way ANOVA",
     [](ReportCopy& t) {
       t.groups(4, "Species", species);
       t.column(5, "Sepal.Length", sepal);
       t.sheetwindow()->selectrange(3, 4, 32, 5);
     },
     "MenuItemANOVA", "anova_HTMLText",
     {"Sum of sqrs", "Between groups:", "Within groups:", "Total:", "Permutation p (n=99999):", "Var(group):",
      "Levene\u00b4s test for homogeneity of variance, from means", "Levene\u00b4s test, from medians"},
     nullptr,
     [](const std::vector<Line>& t) {
       // The permutation p has a row of its own: its name first, its value under "p (same)",
       // and no row reads it as a p of another.
       const int p = columnof(t[0], "p (same)"), F = columnof(t[0], "F");
       ASSERT_GT(p, 0);
       ASSERT_EQ(t[4].size(), 2u);
       EXPECT_EQ(t[4][0].column, 0);
       EXPECT_EQ(t[4][1].column, p);
       for (int r : {2, 3})
         for (const Cell& c : t[static_cast<std::size_t>(r)]) EXPECT_LT(c.column, F) << c.text.toStdString();
       // Below a title, the ICC and Levene's p values stand under "p (same)" as on screen, and
       // Levene's "p (same):" under F.
       ASSERT_EQ(t[5].size(), 6u);
       EXPECT_EQ(t[5][5].column, p);
       for (int r : {6, 7}) {
         ASSERT_EQ(t[static_cast<std::size_t>(r)].size(), 3u);
         EXPECT_EQ(t[static_cast<std::size_t>(r)][1].column, F);
         EXPECT_EQ(t[static_cast<std::size_t>(r)][2].column, p);
       }
     }},
    {"two-sample tests, t test (mtcars mpg by am)",
     [](ReportCopy& t) {
       t.groups(4, "am", am);
       t.column(5, "mpg", mpg);
       t.sheetwindow()->selectrange(3, 4, 34, 5);
     },
     "MenuItemTwosample", "t_HTMLText", {"1", "N:", "Mean:", "95% conf.:", "Variance:"}, nullptr,
     [](const std::vector<Line>& t) {
       // The second sample's name stands two columns to the right of the first, over its "N:".
       EXPECT_EQ(columnof(t[0], "1"), 0);
       EXPECT_EQ(columnof(t[0], "0"), 2);
       EXPECT_EQ(t[1][2].column, 2);
     }},
    {"two-sample tests, Mood's median test",
     [](ReportCopy& t) {
       t.groups(4, "am", am);
       t.column(5, "mpg", mpg);
       t.sheetwindow()->selectrange(3, 4, 34, 5);
     },
     "MenuItemTwosample", "mood_HTMLText", {"1", "N:", "Chi2:"}},
    {"two-way PERMANOVA",
     [](ReportCopy& t) {
       QStringList a, b;
       for (int i = 0; i < 12; ++i) {
         a << (i < 6 ? "high" : "low");
         b << (i % 2 ? "wet" : "dry");
       }
       t.groups(4, "Nutrient", a);
       t.groups(5, "Water", b);
       t.column(6, "x", sepal.mid(0, 12));
       t.column(7, "y", petal.mid(8, 12));
       t.sheetwindow()->selectrange(3, 4, 14, 7);
     },
     "MenuItemTwoPermanova", "HTMLText1", {"Source", "Nutrient", "Water", "Interaction", "Residual", "Total"}},
    {"linear regression, OLS",
     [](ReportCopy& t) {
       t.column(4, "Sepal.Length", sepal);
       t.column(5, "Petal.Length", petal);
       t.sheetwindow()->selectcolumns({4, 5});
     },
     "MenuItemLinmod", "stat_HTMLText", {"Slope a:", "t:", "Intercept b:"}, nullptr,
     [](const std::vector<Line>& t) {
       // The slope's t stands under the slope, its p under the slope's standard error.
       EXPECT_EQ(t[1][1].column, t[0][1].column);
       EXPECT_EQ(t[1][3].column, t[0][3].column);
     }},
    {"two-way ANOVA, nested (ToothGrowth)",
     [](ReportCopy& t) {
       t.groups(4, "supp", texts(kToothSupp, "s"));
       t.groups(5, "dose", texts(kToothDose, "d"));
       t.column(6, "len", texts(kToothLen));
       t.sheetwindow()->selectrange(3, 4, 62, 6);
     },
     "MenuItemTwowayANOVA", "anova_HTMLText", {"Sum of sqrs", "supp:", "dose(supp):", "Within:", "Total:"},
     [](QWidget* w) { w->findChild<QComboBox*>(QStringLiteral("anovaCombo"))->setCurrentIndex(2); }},
    {"two-way ANOVA, factors named with markup characters",
     [](ReportCopy& t) {
       // R's warpbreaks, wool by tension.
       t.groups(4, "a<b", texts(kWarpWool, "w"));
       t.groups(5, "R&D", texts(kWarpTension, "t"));
       t.column(6, "breaks", texts(kWarpBreaks));
       t.sheetwindow()->selectrange(3, 4, 56, 6);
     },
     "MenuItemTwowayANOVA", "anova_HTMLText",
     {"Sum of sqrs", "a<b:", "R&D:", "Interaction:", "Within:", "Total:"},
     [](QWidget* w) { w->findChild<QComboBox*>(QStringLiteral("anovaCombo"))->setCurrentIndex(1); }},
    {"two-sample tests, labels that look like markup",
     [](ReportCopy& t) {
       QStringList labels;
       for (const QString& a : am) labels << (a == "1" ? QStringLiteral("<b>manual</b>") : QStringLiteral("R&D <br"));
       t.groups(4, "am", labels);
       t.column(5, "mpg", mpg);
       t.sheetwindow()->selectrange(3, 4, 34, 5);
     },
     "MenuItemTwosample", "t_HTMLText", {"<b>manual</b>", "N:", "Mean:"}, nullptr,
     [](const std::vector<Line>& t) { EXPECT_EQ(t[0][1].text, "R&D <br"); }},
    {"two-sample tests, labels with a line break and a TAB",
     [](ReportCopy& t) {
       QStringList labels;
       for (const QString& a : am) labels << (a == "1" ? QStringLiteral("man\nual") : QStringLiteral("auto\tmatic"));
       t.groups(4, "am", labels);
       t.column(5, "mpg", mpg);
       t.sheetwindow()->selectrange(3, 4, 34, 5);
     },
     "MenuItemTwosample", "t_HTMLText", {"man ual", "N:", "Mean:"}, nullptr,
     [](const std::vector<Line>& t) {
       ASSERT_EQ(t[0].size(), 2u);
       EXPECT_EQ(t[0][1].text, "auto matic");
       EXPECT_EQ(t[0][1].column, 2);
     }},
    {"one-sample Wilcoxon test of five values",
     [](ReportCopy& t) {
       t.column(4, "x", {"3", "-1", "4", "1.5", "9"});
       t.sheetwindow()->selectcolumns({4});
     },
     "MenuItemOnesample", "wilcox_HTMLText",
     {"Normal approximation inaccurate (N<6)", "Given median:", "Sample median:", "W :", "Normal appr. z :",
      "p (same median):", "p (exact):"},
     [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("wilcox_computeButton"))->click(); }},
};

// The case's table in the window's copy against the screen.
void checkcopy(QWidget* window, const CopyCase& c)
{
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();
  auto* view = window->findChild<ReportView*>(QString::fromLatin1(c.view));
  auto* form = qobject_cast<AnalysisForm*>(window);
  ASSERT_TRUE(view && form);
  // Copy as the user does it, from the report's page.
  if (auto* tabs = window->findChild<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i) == view || tabs->widget(i)->isAncestorOf(view)) tabs->setCurrentIndex(i);
  const std::vector<Line> lines = shownandcopied(view, form->copytext());

  std::vector<Line> table;
  std::size_t at = 0;
  for (const QString& row : c.rows) {
    while (at < lines.size() && (lines[at].empty() || lines[at][0].text != row)) ++at;
    ASSERT_LT(at, lines.size()) << "no line begins with " << row.toStdString() << "\n" << view->report().toStdString();
    table.push_back(lines[at++]);
  }
  // Texts that start at one place share a column, and a text further right is in a later
  // column; a text pushed a little to the right by a long one before it may share the column of
  // what it has passed.
  for (const Line& a : table)
    for (const Cell& p : a)
      for (const Line& b : table)
        for (const Cell& q : b) {
          const std::string pair = p.text.toStdString() + " / " + q.text.toStdString();
          if (std::abs(p.x - q.x) <= 1) {
            if (!p.pushed && !q.pushed) {
              EXPECT_EQ(p.column, q.column) << pair;
            }
          } else if (p.x < q.x) {
            if (q.pushed) {
              EXPECT_LE(p.column, q.column) << pair;
            } else {
              EXPECT_LT(p.column, q.column) << pair;
            }
          }
        }
  if (c.check) c.check(table);
}

TEST_F(ReportCopy, EveryValueIsInTheColumnOfWhatItStandsUnderOnScreen)
{
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    setrandomseed(-2);
    main->initializeGrid();
    c.sheet(*this);
    choose(c.item);
    QWidget* window = opened();
    if (!window) {
      ADD_FAILURE() << "no window opened";
      continue;
    }
    idle(window);
    if (c.then) {
      c.then(window);
      idle(window);
    }
    checkcopy(window, c);
    window->close();
    QApplication::processEvents();
    scripted().clear();
  }
}

} // namespace
