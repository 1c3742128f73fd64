// The removal of uninformative rows and columns and the in-place transforms, from the menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "app/removenodataForm.h"
#include "mainwindowtest.h"

namespace {

// Runs the sheet's clean-up window and the transforms that rewrite the selected cells, all through
// menu commands on the main window's sheet. The tests write a small column, save an undo state and
// clear the dirty flag, so that a flag found set afterwards comes from the command. They then
// compare cells with worked results and undo. Messages gather in the scripted dialogs.
class SheetTools : public MainWindowTest {
protected:
  QString cell(int r, int c) const { return main->sheet.cell(r, c); }
};

TEST_F(SheetTools, RemoveDeletesTheTickedKindsAndCloses)
{
  // The missing value does not stop this column from counting as all zero: it is the one removed
  // below.
  column(4, QStringLiteral("zero"), {"0", "?", "0"});
  column(5, QStringLiteral("x"), {"1", "2", "3"});
  main->undosave(false);
  main->dirtyflag = false;
  const SheetGrid before = main->sheet.grid();
  auto* f = menu<TremovenodataForm>("MenuItemRemovenodata");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Remove uninformative rows/columns");
  const char* boxes[] = {"allzerorowCheck", "allmissrowCheck", "singletonrowCheck", "constantrowCheck",
                         "allzerocolumnCheck", "allmisscolumnCheck", "singletoncolumnCheck", "constantcolumnCheck"};
  for (const char* name : boxes) {
    auto* box = f->findChild<QCheckBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_FALSE(box->isChecked()) << name;
  }
  f->allzerocolumnCheck->setChecked(true);
  // A QPointer turns null when its object is destroyed, so it can be tested after the form is
  // gone, while f itself must not be used until it is assigned again.
  QPointer<TremovenodataForm> alive(f);
  f->computeButton->click();
  QApplication::processEvents();
  EXPECT_TRUE(alive.isNull()) << "closed and freed";
  // With column 4 deleted, x moves from column 5 into its place.
  EXPECT_EQ(cell(2, 4), "x");
  EXPECT_EQ(cell(3, 4), "1");
  EXPECT_TRUE(main->dirtyflag);
  main->undo();
  EXPECT_EQ(cell(2, 4), "zero");
  EXPECT_EQ(main->sheet.colcount(), before.colcount());

  // "Close" removes nothing; the ticks are not kept.
  main->dirtyflag = false;
  f = menu<TremovenodataForm>("MenuItemRemovenodata");
  EXPECT_FALSE(f->allzerocolumnCheck->isChecked());
  // Ticked again so that Close has a removal it could wrongly carry out.
  f->allzerocolumnCheck->setChecked(true);
  f->closeButton->click();
  QApplication::processEvents();
  EXPECT_EQ(cell(2, 4), "zero");
  EXPECT_FALSE(main->dirtyflag);
}

// Each command of the "Transform" menu on a small selection, and "Undo" after it.
TEST_F(SheetTools, TransformCommandsFromTheMenu)
{
  const struct {
    const char* item;
    QStringList input, expected;
  } cases[] = {
      {"MenuItemLogtrans", {"1", "10", "100"}, {"0", "1", "2"}},
      {"MenuItemSubtractmean", {"1", "?", "3"}, {"-1", "?", "1"}},
      {"MenuItemRemovetrend", {"3", "3", "", "7", "11"}, {"1", "-1", "?", "-1", "1"}},
      {"MenuItemRank", {"10", "20", "20", "5"}, {"2", "3.5", "3.5", "1"}},
      {"MenuItemRowperc", {"4"}, {"100"}},
      {"MenuItemRownormalize", {"-2"}, {"-1"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.item);
    column(4, QStringLiteral("x"), t.input);
    main->undosave(false);
    main->dirtyflag = false;
    main->selectrange(3, 4, 2 + static_cast<int>(t.input.size()), 4);
    choose(t.item);
    QStringList got;
    for (int i = 0; i < t.input.size(); ++i) got << cell(3 + i, 4);
    EXPECT_EQ(got, t.expected);
    EXPECT_TRUE(main->dirtyflag);
    main->undo();
    // The blank that the trend removal turned into "?" must come back as blank.
    for (int i = 0; i < t.input.size(); ++i) EXPECT_EQ(cell(3 + i, 4), t.input[i]);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();

  // Bookstein on one specimen, and a refused log that leaves every cell alone.
  main->sheet.setcell(1, 4, QStringLiteral("-"));
  // One digit per cell gives the landmarks (0, 0), (2, 0), (1, 1). Moving the first two to (0, 0)
  // and (1, 0) halves everything, so the third lands on (0.5, 0.5).
  for (int c = 4; c < 10; ++c) main->sheet.setcell(3, c, QString::fromLatin1(&"002011"[c - 4], 1));
  main->selectrange(3, 4, 3, 9);
  choose("MenuItemBookstein");
  QStringList row;
  for (int c = 4; c < 10; ++c) row << cell(3, c);
  EXPECT_EQ(row, (QStringList{"0", "0", "1", "0", "0.5", "0.5"}));
  column(4, QStringLiteral("x"), {"10", "0", "100"});
  main->selectrange(3, 4, 5, 4);
  choose("MenuItemLogtrans");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Can not log-transform zero or negative values"});
  // The 10 comes before the zero, so it would read 1 if logs were written before the whole
  // selection had been checked.
  EXPECT_EQ(cell(3, 4), "10");
}

} // namespace
