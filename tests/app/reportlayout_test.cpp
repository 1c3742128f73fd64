// The reports of several windows, laid out in the report view at the program's font and at 1.5
// times its size: every text that follows an indent starts at the indent's column scaled to the
// font, or one space after the text before it where that text reaches further, never at a later
// indent's column; no two texts of a line overlap. Measured on the laid-out lines.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"
#include "workbench/reportdocument.h"

namespace {

class ReportLayout : public MainWindowTest {
public:
  using MainWindowTest::column;
  TmainForm* sheetwindow() const { return main; }

protected:
  // The visible window the last command opened.
  QWidget* opened() const
  {
    QWidget* last = nullptr;
    for (QWidget* w : openforms())
      if (w != main && w->isVisible()) last = w;
    return last;
  }
};

struct ReportCase {
  const char* name;
  std::function<void(ReportLayout&)> sheet;        // fills and selects
  const char* item;                                // the menu command
  std::function<void(QWidget*)> then = nullptr;   // what the user does in the window
};

// The columns of the indents of a report, in order (each becomes one TAB of the document).
std::vector<double> indentcolumns(const QString& markup)
{
  static const QRegularExpression ind(QStringLiteral("<ind\\s+x\\s*=\\s*[\"']?([0-9.]+)"));
  std::vector<double> xs;
  for (auto it = ind.globalMatch(markup); it.hasNext();) xs.push_back(it.next().captured(1).toDouble());
  return xs;
}

// Checks every indent of the view's report; returns how many were measured.
int checkindents(ReportView* view, const std::string& what)
{
  QTextDocument* doc = view->document();
  doc->documentLayout()->blockBoundingRect(doc->lastBlock());   // lays the whole report out
  const QFont font = doc->defaultFont();
  const double scale = reportcolumnscale(font);
  const double space = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
  const std::vector<double> xs = indentcolumns(view->report());
  std::size_t next = 0;
  int measured = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (!text.contains(QLatin1Char('\t'))) continue;
    QTextLayout* layout = block.layout();
    EXPECT_EQ(layout->lineCount(), 1) << what << ": a report line stays one line: " << text.toStdString();
    if (layout->lineCount() != 1) return measured;
    const QTextLine line = layout->lineAt(0);
    const double origin = line.cursorToX(0);
    qsizetype segment = 0;   // where the text before the TAB begins
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] != QLatin1Char('\t')) continue;
      if (next >= xs.size()) {
        ADD_FAILURE() << what << ": more TABs than indents";
        return measured;
      }
      const double column = xs[next++] * scale;
      const bool textbefore = i > segment;
      const double before = line.cursorToX(int(i)) - origin;        // end of the text before
      const double after = line.cursorToX(int(i) + 1) - origin;     // start of the text after
      const double expected = textbefore ? std::max(column, before + space) : std::max(column, before);
      const std::string where = what + ", \"" + text.toStdString() + "\" at TAB " + std::to_string(measured);
      EXPECT_GE(after, column - 1) << where;
      if (textbefore) {
        EXPECT_GE(after - before, space - 1) << where;
      }
      // Not later either: the text does not slip to a later indent's column.
      EXPECT_LE(after, expected + 1.5) << where;
      segment = i + 1;
      ++measured;
    }
  }
  EXPECT_EQ(next, xs.size()) << what << ": every indent is one TAB";
  return measured;
}


// Sepal lengths of three iris species, ten of each.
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

const ReportCase cases[] = {
    {"one-way ANOVA",
     [](ReportLayout& t) {
       t.sheetwindow()->sheet.setcell(1, 4, QStringLiteral("Group"));
       t.column(4, "Species", species);
       t.column(5, "Sepal.Length", sepal);
       t.sheetwindow()->selectrange(3, 4, 32, 5);
     },
     "MenuItemANOVA"},
    {"one-way PERMANOVA",
     [](ReportLayout& t) {
       t.sheetwindow()->sheet.setcell(1, 4, QStringLiteral("Group"));
       t.column(4, "Species", species);
       t.column(5, "Sepal.Length", sepal);
       t.column(6, "Petal.Length", petal);
       t.sheetwindow()->selectrange(3, 4, 32, 6);
     },
     "MenuItemOnePermanova"},
    {"two-sample tests",
     [](ReportLayout& t) {
       t.column(4, "setosa", sepal.mid(0, 10));
       t.column(5, "virginica", sepal.mid(20, 10));
       t.sheetwindow()->selectcolumns({4, 5});
     },
     "MenuItemTwosample"},
    {"paired tests",
     [](ReportLayout& t) {
       t.column(4, "sepal", sepal.mid(10, 10));
       t.column(5, "petal", petal.mid(10, 10));
       t.sheetwindow()->selectcolumns({4, 5});
     },
     "MenuItemTwosamplepaired"},
    {"circular, one sample",
     [](ReportLayout& t) {
       t.column(4, "dir", {"12", "25", "31", "40", "44", "51", "58", "63", "70", "77", "85",
                                                        "93", "101", "118", "130", "151", "200", "305", "340", "355"});
       t.sheetwindow()->selectcolumns({4});
     },
     "MenuItemCircone"},
    {"single proportion", [](ReportLayout&) {}, "MenuItemProportion",
     [](QWidget* w) {
       w->findChild<QLineEdit*>(QStringLiteral("obsEdit"))->setText(QStringLiteral("0.3"));
       w->findChild<QLineEdit*>(QStringLiteral("nEdit"))->setText(QStringLiteral("50"));
       w->findChild<QPushButton*>(QStringLiteral("tcomputeButton"))->click();
     }},
    {"multiple regression",
     [](ReportLayout& t) {
       t.column(4, "Sepal.Length", sepal);
       t.column(5, "Petal.Length", petal);
       QStringList third;
       for (int i = 0; i < 30; ++i) third << QString::number((i * 7) % 11 + 0.5);
       t.column(6, "other", third);
       t.sheetwindow()->selectrange(3, 4, 32, 6);
     },
     "MenuItemMultiple"},
};

TEST_F(ReportLayout, IndentsStartAtTheirScaledColumnsAndNeverOverlap)
{
  const QFont base = QApplication::font();
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    setrandomseed(-2);
    main->initializeGrid();
    c.sheet(*this);
    choose(c.item);
    QWidget* window = opened();
    ASSERT_NE(window, nullptr);
    idle(window);
    if (c.then) {
      c.then(window);
      idle(window);
    }
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();
    int measured = 0;
    for (ReportView* view : window->findChildren<ReportView*>()) {
      if (view->report().isEmpty()) continue;
      for (double factor : {1.0, 1.5}) {
        QFont font = base;
        if (base.pointSizeF() > 0) font.setPointSizeF(base.pointSizeF() * factor);
        else font.setPixelSize(qRound(base.pixelSize() * factor));
        view->setFont(font);
        measured += checkindents(view, std::string(c.name) + " at " + std::to_string(factor) + "x, " +
                                           view->objectName().toStdString());
      }
    }
    EXPECT_GT(measured, 4) << "the window's reports hold indents";
    window->close();
    QApplication::processEvents();
    scripted().clear();
  }
}

} // namespace
