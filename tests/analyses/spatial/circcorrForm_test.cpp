// The circular correlation window through the menu: the report, the axial option, Copy, and the
// refusals that keep what is shown.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/circcorrForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"

namespace {

// Columns 4 and 5 hold twelve angles each, with one "?" apiece in different rows. Column 6 is too
// short to pair with them and column 7 has a single repeated value, so one sheet serves both the
// accepted and the refused selections.
class CirccorrWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "wind", {"10", "35", "80", "120", "200", "?", "290", "330", "355", "15", "60", "170"});
    column(5, "drift", {"20", "50", "75", "130", "190", "240", "?", "320", "5", "30", "70", "160"});
    column(6, "short", {"1", "2"});
    column(7, "flat", {"30", "30", "30", "30", "30", "30", "30", "30", "30", "30", "30", "30"});
  }
  // Goes through the menu on each call, with whatever columns are selected at that moment, so the
  // selection has to come first.
  TcirccorrForm* run() { return menu<TcirccorrForm>("MenuItemCirccorr"); }
};

TEST_F(CirccorrWindow, ReportOptionAndCopy)
{
  main->selectcolumns({4, 5});
  TcirccorrForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Circular correlation"));
  // Of twelve rows, the sixth lacks wind and the seventh lacks drift, which leaves ten complete
  // pairs.
  EXPECT_EQ(form->result().n, 10);
  EXPECT_GT(form->result().r, 0.9);
  const QString report = form->circcorr_HTMLText->report();
  EXPECT_TRUE(report.startsWith("<i><b>wind</b></i><ind x=\"200\"><i><b>drift</b></i><br><br>"
                                "<b><i>N</i>:</b><ind x=\"100\">10<br>"))
      << report.toStdString();
  // Toggling must refresh the report at once, as it is read without waiting; switching back has to
  // restore the identical text.
  form->orientationsCheck->setChecked(true);
  EXPECT_NE(form->circcorr_HTMLText->report(), report);
  form->orientationsCheck->setChecked(false);
  EXPECT_EQ(form->circcorr_HTMLText->report(), report);

  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->circcorr_HTMLText->plainText());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("wind"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CirccorrWindow, RefusalsAndNoSpread)
{
  main->selectcolumns({4});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns must be selected"});
  // The message list is compared whole, so earlier refusals must be cleared before the next one is
  // checked.
  scripted().clear();

  main->selectcolumns({4, 5});
  TcirccorrForm* form = run();
  const QString report = form->circcorr_HTMLText->report();
  main->selectcolumns({4, 6});
  run();
  EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{"Columns of different lengths"});
  EXPECT_EQ(form->circcorr_HTMLText->report(), report);
  scripted().clear();

  // A constant column is no refusal: no message appears, and the form obtained earlier now carries
  // the new, uncomputable result.
  main->selectcolumns({4, 7});
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(form->result().computable);
  EXPECT_TRUE(form->circcorr_HTMLText->report().contains("not computable"));
}

} // namespace
