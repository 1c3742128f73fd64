// The landmark links editor through both menus: the panels of the stored links, adding and
// deleting, the write-back on closing (dropping short lists, marking the data as changed), and
// the links' round trip through the own data file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landlink3dForm.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"

namespace {

class LinksEditor : public MainWindowTest, protected ScratchFiles {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList cells{"1", "2"};
    for (int c = 4; c <= 13; ++c) column(c, QStringLiteral("v%1").arg(c), cells);
    main->sheet.dirtyflag = false;
  }
  using Panel = Tlandlink3dForm::Tcpanel;
};

TEST_F(LinksEditor, EditsAndWritesBackTheSharedLinks)
{
  main->landmarkpolygons = {{1, 2}, {2, 3, 4}, {5, 1}};
  main->selectrange(3, 4, 4, 13);
  Tlandlink3dForm* f = menu<Tlandlink3dForm>("MenuItemLandlink2d");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Edit landmark lines/polygons");
  ASSERT_EQ(f->cpanels.size(), 3u);
  EXPECT_EQ(f->cpanels[1]->numbers(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(f->cpanels[1]->listeditor->item(2)->text(), "4");
  EXPECT_EQ(f->cpanels[0]->addpointCombo->count(), 5);
  EXPECT_EQ(f->cpanels[0]->addpointCombo->itemText(4), "5");

  // The middle panel goes; the third moves up.
  f->cpanels[1]->deletebutton->click();
  ASSERT_EQ(f->cpanels.size(), 2u);
  EXPECT_EQ(f->cpanels[1]->index, 2);
  EXPECT_EQ(f->N, 2);
  // A new panel with landmarks 4, 4 and 2 (a repeat stays); another with one landmark, one empty.
  f->addButton->click();
  Panel* p = f->cpanels.back();
  for (int position : {3, 3, 1}) emit p->addpointCombo->activated(position);
  f->addButton->click();
  emit f->cpanels.back()->addpointCombo->activated(0);
  f->addButton->click();
  EXPECT_EQ(f->N, 5);
  EXPECT_TRUE(main->landmarkpolygons.size() == 3u); // nothing written before closing
  f->closeButton->click();
  EXPECT_EQ(main->landmarkpolygons, (std::vector<std::vector<int>>{{1, 2}, {5, 1}, {4, 4, 2}}));
  EXPECT_TRUE(main->sheet.dirtyflag);
}

TEST_F(LinksEditor, ThreeDimensionalMenuKeepsNumbersBeyondTheSelection)
{
  main->landmarkpolygons = {{1, 7}};
  main->selectrange(3, 4, 4, 13);
  Tlandlink3dForm* f = menu<Tlandlink3dForm>("MenuItemLandlink3d");
  ASSERT_EQ(f->cpanels.size(), 1u);
  EXPECT_EQ(f->cpanels[0]->addpointCombo->count(), 3);
  EXPECT_EQ(f->cpanels[0]->numbers(), (std::vector<int>{1, 7}));
  // Closing by the close box writes back too; an unchanged list leaves the data unchanged.
  f->close();
  EXPECT_EQ(main->landmarkpolygons, (std::vector<std::vector<int>>{{1, 7}}));
  EXPECT_FALSE(main->sheet.dirtyflag);
  // One column in three dimensions: no landmark to offer, the stored links stay.
  main->selectrange(3, 4, 4, 4);
  f = menu<Tlandlink3dForm>("MenuItemLandlink3d");
  ASSERT_EQ(f->cpanels.size(), 1u);
  EXPECT_EQ(f->cpanels[0]->addpointCombo->count(), 0);
  f->close();
  EXPECT_EQ(main->landmarkpolygons, (std::vector<std::vector<int>>{{1, 7}}));
}

TEST_F(LinksEditor, LinksTravelInTheOwnDataFile)
{
  main->selectrange(3, 4, 4, 13);
  Tlandlink3dForm* f = menu<Tlandlink3dForm>("MenuItemLandlink2d");
  f->addButton->click();
  for (int position : {0, 1, 2}) emit f->cpanels.back()->addpointCombo->activated(position);
  f->close();
  const QString file = path(QStringLiteral("links.dat"));
  ASSERT_EQ(main->writeQarn(file), 0);
  main->landmarkpolygons.clear();
  main->openfile(file);
  EXPECT_EQ(main->landmarkpolygons, (std::vector<std::vector<int>>{{1, 2, 3}}));
}

} // namespace
