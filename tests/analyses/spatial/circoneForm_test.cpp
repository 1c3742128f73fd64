// The one-sample circular window through the menu: the report, its two options, Copy, and the
// refusals that keep what is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/circoneForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/ReportView.h"

namespace {

class CirconeWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "dir", {"12", "25", "31", "40", "44", "51", "58", "63", "70", "77", "85", "93", "101", "118", "130",
                      "151", "200", "305", "340", "355"});
    column(5, "other", {"1", "2"});
    column(6, "none", {"?", "?"});
    setrandomseed(-2);
  }
  TcirconeForm* run() { return menu<TcirconeForm>("MenuItemCircone"); }
};

TEST_F(CirconeWindow, ReportOptionsAndCopy)
{
  main->selectcolumns({4});
  TcirconeForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Circular analysis, one sample"));
  EXPECT_EQ(form->error, 0);
  const QString report = form->HTMLText1->report();
  EXPECT_TRUE(report.startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>")) << report.toStdString();
  EXPECT_TRUE(report.contains("(df=3)"));

  // Axial data give another mean from the same column; the geographic convention moves none.
  form->orientCheck->setChecked(true);
  EXPECT_NE(form->HTMLText1->report(), report);
  EXPECT_FALSE(form->HTMLText1->report().startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>"));
  form->orientCheck->setChecked(false);
  form->geoCheck->setChecked(true);
  EXPECT_TRUE(form->HTMLText1->report().startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>"));
  EXPECT_DOUBLE_EQ(form->result().vec[1], 90 - 12);

  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->HTMLText1->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Circular mean:\t60.787"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CirconeWindow, RefusalsKeepTheReport)
{
  main->selectcolumns({4, 5});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Please select one column"});

  main->selectcolumns({4});
  TcirconeForm* form = run();
  const QString report = form->HTMLText1->report();
  scripted().clear();
  main->selectcolumns({6});
  run();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(form->HTMLText1->report(), report);
  // The window still works on the column it shows.
  form->orientCheck->setChecked(true);
  EXPECT_NE(form->HTMLText1->report(), report);
}

} // namespace
