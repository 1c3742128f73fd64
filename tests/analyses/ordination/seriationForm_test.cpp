// The seriation window through the menu: the reordered grid with its black cells, the criterion
// and the Monte Carlo labels in both modes, saving the drawing, and the refusal.
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/ordination/seriationForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "scratchfiles.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

namespace {

class SeriationWindow : public MainWindowTest, protected ScratchFiles {
protected:
  SeriationWindow() : MainWindowTest(true) {}
  // Rows 3..6 named a..d, columns 4..8 named c1..c5: a scrambled band, one missing cell.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    const QStringList rows = {"0 0 1 1 1", "1 1 0 0 0", "0 1 1 0 ?", "0 0 0 2 0.5"};
    for (int i = 0; i < 4; ++i) {
      main->sheet.setcell(3 + i, 3, QString(QChar('a' + i)) + (i == 0 ? QStringLiteral("<&") : QString()));
      const QStringList v = rows[i].split(' ');
      for (int j = 0; j < 5; ++j) main->sheet.setcell(3 + i, 4 + j, v[j] == "?" ? QString() : v[j]);
    }
    for (int j = 0; j < 5; ++j) main->sheet.setcell(2, 4 + j, QStringLiteral("c%1").arg(j + 1));
  }
};

TEST_F(SeriationWindow, GridCriterionModesAndSvg)
{
  main->selectrange(3, 4, 6, 8);
  seedPlatformRandom(4);
  TseriationForm* f = menudone<TseriationForm>("MenuItemSeriation");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Seriation");
  const CellGrid& g = f->seriGrid->grid();
  ASSERT_EQ(g.rows(), 5);
  ASSERT_EQ(g.cols(), 6);
  // Rows by the centre of their presences: b (1.5), c (2.5), a<& (4), d (4.5).
  EXPECT_EQ(g.cell(1, 0), "b");
  EXPECT_EQ(g.cell(2, 0), "c");
  EXPECT_EQ(g.cell(3, 0), "a<&");
  EXPECT_EQ(g.cell(4, 0), "d");
  EXPECT_EQ(g.cell(0, 1), "c1");
  EXPECT_EQ(g.cell(4, 4), "2");
  EXPECT_EQ(g.cell(4, 5), "0"); // 0.5 is a presence but shown as 0
  EXPECT_EQ(g.cell(2, 5), "0"); // the missing cell
  // d: presences in 4 and 5, no gap; criterion 1.
  EXPECT_EQ(f->critLabel->text(), "1");
  EXPECT_TRUE(f->meanLabel->isVisible());
  EXPECT_TRUE(f->pLabel->isVisible());
  EXPECT_FALSE(f->meanLabel->text().isEmpty());

  // The black cells: the grid as drawn.
  f->seriGrid->resize(300, 300);
  const QImage shot = f->seriGrid->viewport()->grab().toImage();
  auto centre = [&](int r, int c) {
    const int x = f->seriGrid->columnViewportPosition(c - 1) + f->seriGrid->columnWidth(c - 1) / 2;
    const int y = f->seriGrid->rowViewportPosition(r - 1) + f->seriGrid->rowHeight(r - 1) / 2;
    return shot.pixelColor(x, y);
  };
  EXPECT_EQ(centre(1, 1), QColor(Qt::black));   // b in c1
  EXPECT_EQ(centre(1, 3), QColor(Qt::white));
  EXPECT_EQ(centre(4, 5), QColor(Qt::white));   // 0.5

  f->unconstrainedRadio->setChecked(true);
  f->waitForResults();
  EXPECT_FALSE(f->meanLabel->isVisible());
  EXPECT_FALSE(f->pLabel->isVisible());
  EXPECT_EQ(f->critLabel->text(), "1");

  const QString file = path(QStringLiteral("ser"));
  scripted().fileNames.push_back(file);
  f->saveButton->click();
  const QByteArray svg = content(file + QStringLiteral(".svg"));
  EXPECT_TRUE(svg.startsWith("<svg "));
  EXPECT_TRUE(svg.contains(">a&#60;&#38;</text>"));
  // An unwritable target says so.
  scripted().fileNames.push_back(path(QStringLiteral("no/such/dir/x.svg")));
  f->saveButton->click();
  EXPECT_EQ(scripted().messageTexts().size(), 1);
}

TEST_F(SeriationWindow, TooSmallIsRefused)
{
  // The selection is read and refused in the window's task.
  main->selectrange(3, 4, 3, 8);
  TseriationForm* f = menudone<TseriationForm>("MenuItemSeriation");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows and 2 columns required"});
  EXPECT_FALSE(f->isVisible());
  // Shown in whole numbers: a value whose whole part is no Integer was shown as -2147483648.
  for (const char* big : {"1e308", "-3e9"}) {
    scripted().clear();
    main->sheet.setcell(4, 5, QString::fromLatin1(big));
    main->selectrange(3, 4, 6, 8);
    menudone<TseriationForm>("MenuItemSeriation");
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Values must lie between -2147483647 and 2147483647"}) << big;
    EXPECT_FALSE(f->isVisible());
  }
}

} // namespace
