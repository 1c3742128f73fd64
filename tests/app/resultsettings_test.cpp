// No window shows results under a setting they were not computed with. A run refused on a setting
// that waits for it ("Correlation" chosen, then Recompute) leaves the results on screen and puts
// the setting back to theirs; while a run goes on, the reports it replaces say "Computing ...", at
// every run, not at the first only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

class ResultSettings : public MainWindowTest {
protected:
  // Columns of numbers from row 3, column 4 on ("" empty), selected.
  void sheet(const std::vector<QStringList>& columns)
  {
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const int c = 4 + static_cast<int>(j);
      main->sheet.setcell(2, c, QStringLiteral("c%1").arg(j + 1));
      for (int r = 0; r < columns[j].size(); ++r)
        if (!columns[j][r].isEmpty()) main->sheet.setcell(3 + r, c, columns[j][r]);
    }
    int rows = 0;
    for (const QStringList& c : columns) rows = std::max(rows, static_cast<int>(c.size()));
    main->selectrange(3, 4, 2 + rows, 3 + static_cast<int>(columns.size()));
  }
  AnalysisForm* window()
  {
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w)) return f;
    return nullptr;
  }
  // Everything the window's grids and reports show.
  static QString results(const AnalysisForm* form)
  {
    QString s;
    for (auto* g : form->findChildren<ResultGrid*>()) s += g->text() + '\n';
    for (auto* r : form->findChildren<ReportView*>()) s += r->report() + '\n';
    return s;
  }
};

template <class T>
T* child(AnalysisForm* form, const char* name)
{
  auto* c = form->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Windows whose run on a setting that waits for it is refused in their task: the setting goes back
// to the one of the results shown, which stay, and the window said why.
TEST_F(ResultSettings, ARefusedRunPutsItsSettingBackToTheResultsShown)
{
  const struct Case {
    const char* item;
    std::vector<QStringList> data;
    const char* combo;
    int choice;
    const char* button;
    const char* message;
  } cases[] = {
      // A column that is constant once its missing cell is filled has no correlation.
      {"MenuItemPCA",
       {{"1", "2", "4", "3", "6", "5"}, {"2", "3", "3", "5", "4", "7"}, {"3", "3", "?", "3", "3", "3"}},
       "matrixCombo",
       1,
       "recomputeButton",
       "Zero variance in column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    sheet(c.data);
    choose(c.item);
    settle();
    AnalysisForm* form = window();
    ASSERT_NE(form, nullptr);
    auto* combo = child<QComboBox>(form, c.combo);
    ASSERT_NE(combo, nullptr);
    const int shown = combo->currentIndex();
    const QString before = results(form);
    ASSERT_FALSE(before.trimmed().isEmpty());
    scripted().clear();
    combo->setCurrentIndex(c.choice);
    QApplication::processEvents();
    child<QPushButton>(form, c.button)->click();
    settle();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(combo->currentIndex(), shown) << "the setting of the results shown";
    EXPECT_EQ(results(form), before) << "the results shown stay";
    TearDown();
    SetUp();
  }
}

// Every run says "Computing ..." in the reports it replaces until its results come: the two-sample
// tests on each Recompute, and windows of one report run again on a new selection.
TEST_F(ResultSettings, EveryRunSaysComputingUntilItsResultsCome)
{
  const QStringList a{"3.1", "4.5", "2.8", "5.0", "3.9", "4.2", "3.3", "4.8"}, b{"5.2", "6.1", "4.9", "6.6", "5.8", "6.3", "5.1", "6.0"};
  const struct Case {
    const char* item;
    const char* report;
    std::function<void(AnalysisForm*)> again; // runs it again
  } cases[] = {
      {"MenuItemTwosample", "t_HTMLText", [](AnalysisForm* f) { child<QPushButton>(f, "computeButton")->click(); }},
      {"MenuItemTwosample", "F_HTMLText", [](AnalysisForm* f) { child<QPushButton>(f, "F_computeButton")->click(); }},
      {"MenuItemTwosample", "mann_HTMLText", [](AnalysisForm* f) { child<QPushButton>(f, "mann_computeButton")->click(); }},
      {"MenuItemTwosample", "ks_HTMLText", [](AnalysisForm* f) { child<QPushButton>(f, "ks_computeButton")->click(); }},
      {"MenuItemTwosample", "cvar_HTMLText", [](AnalysisForm* f) { child<QPushButton>(f, "cvar_computeButton")->click(); }},
      {"MenuItemTwosamplepaired", "HTMLText1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.report);
    sheet({a, b});
    choose(c.item);
    settle();
    AnalysisForm* form = window();
    ASSERT_NE(form, nullptr);
    auto* report = child<ReportView>(form, c.report);
    ASSERT_NE(report, nullptr);
    const QString first = report->report();
    ASSERT_FALSE(report->awaitsresults());
    if (c.again) c.again(form);
    else choose(c.item);
    EXPECT_TRUE(form->busy());
    EXPECT_EQ(report->report(), QStringLiteral("Computing ...")) << "while it runs";
    settle();
    EXPECT_FALSE(report->awaitsresults());
    EXPECT_FALSE(report->report().isEmpty());
    TearDown();
    SetUp();
  }
}

} // namespace
