// The one-sample circular window through the menu: the report, its two options, Copy, and the
// refusals that keep what is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QClipboard>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/spatial/circoneForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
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
  TcirconeForm* run() { return menudone<TcirconeForm>("MenuItemCircone"); }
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
  form->waitForResults();
  EXPECT_NE(form->HTMLText1->report(), report);
  EXPECT_FALSE(form->HTMLText1->report().startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>"));
  form->orientCheck->setChecked(false);
  form->waitForResults();
  form->geoCheck->setChecked(true);
  form->waitForResults();
  EXPECT_TRUE(form->HTMLText1->report().startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>"));
  EXPECT_DOUBLE_EQ(form->result().vec[1], 90 - 12);

  form->TabControl1->setCurrentWidget(form->HTMLText1);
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
  form->waitForResults();
  EXPECT_NE(form->HTMLText1->report(), report);
}

TEST_F(CirconeWindow, RoseTabOptions)
{
  main->selectcolumns({4});
  TcirconeForm* form = run();
  EXPECT_EQ(form->TabControl1->tabText(0), QStringLiteral("Plot"));
  EXPECT_EQ(form->TabControl1->tabText(1), QStringLiteral("Statistics"));
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(g->title, QStringLiteral("dir"));
  auto count = [&](otype t) {
    return std::count_if(g->grobjects.begin(), g->grobjects.end(), [t](const auto& o) { return o->otyp == t; });
  };
  // Ten sectors of the 20 angles; the largest holds 6 (36..72 degrees).
  EXPECT_EQ(count(otype::Sector), 10);
  EXPECT_DOUBLE_EQ(g->xscaleend, 1.25 * 6);

  form->plotbinsEdit->setText("4");
  EXPECT_EQ(count(otype::Sector), 4);
  // No positive integer: the drawing stays, without a message.
  form->plotbinsEdit->setText("x");
  form->plotbinsEdit->setText("-3");
  EXPECT_EQ(count(otype::Sector), 4);
  form->plotbinsEdit->setText("4");

  form->arrowRadio->setChecked(true);
  EXPECT_EQ(count(otype::Sector), 0);
  EXPECT_EQ(count(otype::Line), 20 + 12);
  form->meanCheck->setChecked(true);
  EXPECT_EQ(count(otype::Arc), 1);
  form->kdeCheck->setChecked(true);
  EXPECT_EQ(count(otype::Polyline), 1);
  form->noneRadio->setChecked(true);
  EXPECT_EQ(count(otype::Ellipse), 0);

  // Axial data recompute first: the rose doubles every orientation.
  form->roseRadio->setChecked(true);
  form->plotbinsEdit->setText("1");
  form->orientCheck->setChecked(true);
  form->waitForResults();
  ASSERT_EQ(count(otype::Sector), 1);
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Sector) {
      EXPECT_DOUBLE_EQ(o->r, 40);
    }

  // Copy on the plot tab puts the picture on the clipboard.
  form->TabControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The rose's paint box stays 20 pixels taller than wide at every window size, so the rose is a
// circle and its spokes keep their angles.
TEST_F(CirconeWindow, RoseStaysRoundWhenResized)
{
  main->selectcolumns({4});
  TcirconeForm* form = run();
  ASSERT_TRUE(form->isVisible());
  for (const QSize size : {QSize(1400, 560), QSize(520, 1100), QSize(900, 700)}) {
    form->resize(size);
    QApplication::processEvents();
    const QSize box = form->PaintBox1->size();
    EXPECT_EQ(box.height(), box.width() + 20) << size.width() << " x " << size.height();
    EXPECT_GE(box.width(), 385);
    EXPECT_EQ(form->PaintBox1->graph()->bitmap.size(), box);
  }
}

} // namespace
