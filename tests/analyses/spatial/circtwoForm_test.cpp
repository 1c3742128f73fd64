// The two-sample circular window through the menu: the report, the axial option, Copy, and the
// refusals that keep what is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/circtwoForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"

namespace {

// Drives the two-sample window as a user would: the fixture fills three columns of the sheet, a
// test selects columns, and run() chooses the menu command and hands back the window. The
// selection has to be made before run(), because the command works on the columns selected at that
// moment. One test follows a successful run through to the clipboard, the other checks that a
// refused run leaves the earlier report standing.
class CirctwoWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "north", {"350", "5", "12", "-20", "33", "?", "300", "355", "8", "27"});
    column(5, "east", {"80", "95", "120", "70", "100", "85"});
    column(6, "one", {"1", "?"});
  }
  TcirctwoForm* run() { return menu<TcirctwoForm>("MenuItemCirctwo"); }
};

TEST_F(CirctwoWindow, ReportOptionAndCopy)
{
  main->selectcolumns({4, 5});
  TcirctwoForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Circular analysis, two samples"));
  // Ten cells less the "?" leave 9 angles, centred near 0 degrees against near 90 for the other
  // sample, hence the tiny p.
  EXPECT_EQ(form->result().n1, 9);
  EXPECT_EQ(form->result().n2, 6);
  EXPECT_LT(form->result().pmean, 0.001);
  const QString report = form->circtwo_HTMLText->report();
  EXPECT_TRUE(report.startsWith("<i><b>north</b></i><ind x=\"200\"><i><b>east</b></i><br><br>"
                                "<b><i>N</i>:</b><ind x=\"100\">9<ind x=\"200\"><b><i>N</i> :</b><ind x=\"310\">6<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Mardia-Watson-Wheeler test for equal distributions</b><br>"));
  // The box acts at once, with no button to press, and clearing it must restore the identical
  // text.
  form->orientationsCheck->setChecked(true);
  EXPECT_NE(form->circtwo_HTMLText->report(), report);
  form->orientationsCheck->setChecked(false);
  EXPECT_EQ(form->circtwo_HTMLText->report(), report);

  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->circtwo_HTMLText->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("north"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CirctwoWindow, Refusals)
{
  main->selectcolumns({4});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns must be selected"});
  // Emptied so that the exact list comparison below sees the second refusal alone.
  scripted().clear();

  main->selectcolumns({4, 5});
  TcirctwoForm* form = run();
  const QString report = form->circtwo_HTMLText->report();
  // Column 6 holds one number and a "?", which is too few for a sample.
  main->selectcolumns({4, 6});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More than one value must be given"});
  EXPECT_EQ(form->circtwo_HTMLText->report(), report);
}

} // namespace
