// The "Remove size from distances" window through the menu: the projection written in place and
// undone as one change, and refusals that leave the sheet, its changed mark and the history alone.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/remsizedistForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"

namespace {

class RemsizedistWindow : public MainWindowTest {
protected:
  // Four specimens of three distances, all multiples of (1, 2, 0.5), in columns 4..6.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "a", {"1", "2", "3", "5"});
    column(5, "b", {"2", "4", "6", "10"});
    column(6, "c", {"0.5", "1", "1.5", "2.5"});
    main->undosave(true);
  }
  TremsizedistForm* open() { return menu<TremsizedistForm>("MenuItemRemsizedist"); }
};

TEST_F(RemsizedistWindow, ProjectsInPlaceAndUndoes)
{
  main->selectrange(3, 4, 6, 6);
  const SheetGrid before = main->sheet.grid();
  main->sheet.dirtyflag = false;
  TremsizedistForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Remove size from distances");
  EXPECT_TRUE(f->RadioIsoBurnaby->isChecked());
  f->computeButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->sheet.dirtyflag);
  // Rows along one vector have no size-free part left.
  for (int r = 3; r <= 6; ++r)
    for (int c = 4; c <= 6; ++c) {
      double x = 1;
      ASSERT_TRUE(parsenumber(main->sheet.cell(r, c).toStdString(), x));
      EXPECT_NEAR(x, 0, 1e-6);
    }
  main->undo();
  for (int r = 3; r <= 6; ++r)
    for (int c = 4; c <= 6; ++c) EXPECT_EQ(main->sheet.cellview(r, c), before.cell(r, c));
}

TEST_F(RemsizedistWindow, RefusalsChangeNothing)
{
  main->sheet.setcell(5, 5, QStringLiteral("0"));
  main->undosave(true);
  struct Case {
    int bottom;
    bool allometric;
    const char* message;
  } cases[] = {{6, true, "Can not log-transform zero or negative values"}, {3, false, "At least 2 rows required"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    main->selectrange(3, 4, c.bottom, 6);
    const SheetGrid before = main->sheet.grid();
    main->sheet.dirtyflag = false;
    scripted().clear();
    TremsizedistForm* f = open();
    (c.allometric ? f->RadioAlloStandard : f->RadioIsoBurnaby)->setChecked(true);
    f->computeButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(main->sheet.dirtyflag);
    for (int r = 3; r <= 6; ++r)
      for (int col = 4; col <= 6; ++col) EXPECT_EQ(main->sheet.cellview(r, col), before.cell(r, col));
  }
  scripted().clear();
}

} // namespace
