// The three-dimensional "Landmarks linear regression" window through the menu: lines and Wilks'
// lambda against R's lm and anova(..., test = "Wilks"), the tables, the scene of the predicted
// configuration and its moves with the value, and refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landlinreg3dForm.h"
#include "analyses/landmarks/landscene3dForm.h"
#include "landmarks/landmarks3d.inc"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

namespace {

class Landlinreg3dWindow : public MainWindowTest {
protected:
  // x in column 4, two landmarks in columns 5..10, ten specimens.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList xs;
    for (double v : kReg3dX) xs << QString::number(v, 'g', 15);
    column(4, "age", xs);
    for (int j = 0; j < 6; ++j) {
      QStringList cells;
      for (int i = 0; i < 10; ++i) cells << QString::number(kReg3dY[std::size_t(6 * i + j)], 'g', 15);
      column(5 + j, QStringLiteral("%1%2").arg(QChar("xyz"[j % 3])).arg(j / 3 + 1), cells);
    }
  }
  Tlandlinreg3dForm* run() { return menudone<Tlandlinreg3dForm>("MenuItemLandlinreg3d"); }
};

TEST_F(Landlinreg3dWindow, LinesAndWilksLambdaAgreeWithR)
{
  main->selectrange(3, 4, 12, 10);
  Tlandlinreg3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Landmarks linear regression");
  const landlinreg::Result& r = f->result();
  ASSERT_EQ(r.p, 6);
  for (int j = 1; j <= 6; ++j) {
    SCOPED_TRACE(j);
    const std::size_t k = std::size_t(j), e = k - 1;
    EXPECT_NEAR(r.slopes[k], kReg3dSlopes[e], 1e-10);
    EXPECT_NEAR(r.errslopes[k], kReg3dErrSlopes[e], 1e-10);
    EXPECT_NEAR(r.intercepts[k], kReg3dIntercepts[e], 1e-9);
    EXPECT_NEAR(r.errintercepts[k], kReg3dErrIntercepts[e], 1e-9);
    EXPECT_NEAR(r.rs[k], kReg3dR[e], 1e-12);
    EXPECT_NEAR(r.ps[k], kReg3dP[e], 1e-9 + 1e-7 * kReg3dP[e]);
  }
  ASSERT_TRUE(r.manova.ok);
  EXPECT_NEAR(r.manova.lambda, kReg3dWilks[0], 1e-9 * kReg3dWilks[0]);
  EXPECT_NEAR(r.manova.F, kReg3dWilks[1], 1e-7 * kReg3dWilks[1]);
  EXPECT_EQ(r.manova.df1, kReg3dWilks[2]);
  EXPECT_EQ(r.manova.df2, kReg3dWilks[3]);
  EXPECT_NEAR(r.manova.p, kReg3dWilks[4], 1e-6 * kReg3dWilks[4]);
  EXPECT_TRUE(f->stat_HTMLText->plainText().contains("df1:"));

  // The plot's value labels and the three tables.
  f->varCombo->setCurrentIndex(2);
  EXPECT_NEAR(f->slopeLabel->text().toDouble(), kReg3dSlopes[2], 1e-4 * std::fabs(kReg3dSlopes[2]));
  const CellGrid& g = f->Grid1->grid();
  EXPECT_EQ(g.rows(), 7);
  EXPECT_EQ(g.cell(0, 6), "p");
  EXPECT_EQ(g.cell(4, 0), "x2");
  f->gridCombo->setCurrentIndex(2);
  EXPECT_EQ(g.rows(), 11);
  EXPECT_EQ(g.cols(), 7);
  EXPECT_EQ(g.cell(0, 0), "age");
  EXPECT_NEAR(g.cell(1, 1).toDouble(), kReg3dIntercepts[0] + kReg3dSlopes[0] * kReg3dX[0], 1e-4);
}

TEST_F(Landlinreg3dWindow, TheSceneFollowsTheValueOfTheVariable)
{
  main->landmarkpolygons = {{1, 2}};
  main->selectrange(3, 4, 12, 10);
  Tlandlinreg3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  LandScene3DPage* page = f->deformPage;
  Scene3D& s = page->scene();
  EXPECT_EQ(page->indvarLabel->text(), "age");
  const landlinreg::Result& r = f->result();
  const double middle = (r.minsco + r.maxsco) / 2;
  EXPECT_NEAR(page->scoreSpin->value(), middle, 1e-3);
  const double shownmiddle = page->scoreSpin->value();
  EXPECT_EQ(s.count(Shape3D::Sphere), 2);
  EXPECT_EQ(s.count(Shape3D::Cylinder), 2 + 1 + 3);
  // Blue spheres, as the vectors.
  EXPECT_EQ(s.find(Shape3D::Sphere, 1)[0]->material->diffuse, QColor(Qt::blue));
  // At the middle the predicted shape is the reference, whatever the control's decimals round.
  for (int p = 1; p <= 2; ++p) {
    const landscene3d::View& v = page->view();
    const QVector3D ref = v.toscene(v.vecx[std::size_t(p)], v.vecy[std::size_t(p)], v.vecz[std::size_t(p)]);
    EXPECT_LT((s.find(Shape3D::Sphere, p)[0]->position - ref).length(), 1e-5);
  }
  const QVector3D axis = s.find(Shape3D::Cylinder, 0)[0]->position;
  // One range of x above the middle: the spheres at the landmarks predicted there, the steps
  // taken from the middle.
  const double value = middle + (r.maxsco - r.minsco);
  page->scoreSpin->setValue(value);
  const double shown = page->scoreSpin->value();
  const TarrayD t = landlinreg::predict(r, landlinreg::valueat(r, shown, shownmiddle));
  const landscene3d::View& v = page->view();
  for (int p = 1; p <= 2; ++p) {
    const QVector3D want = v.toscene(t[std::size_t(3 * p - 2)], t[std::size_t(3 * p - 1)], t[std::size_t(3 * p)]);
    EXPECT_LT((s.find(Shape3D::Sphere, p)[0]->position - want).length(), 1e-5);
  }
  EXPECT_TRUE(s.find(Shape3D::Cone, -1)[0]->visible);
  EXPECT_EQ(s.find(Shape3D::Cylinder, 0)[0]->position, axis);
  // A new computation starts at the middle again, with a fresh set of objects.
  f->execute();
  f->waitForResults();
  EXPECT_NEAR(page->scoreSpin->value(), middle, 1e-3);
  EXPECT_EQ(s.size(), std::size_t(2 + 2 + 2 + 1 + 3));
}

TEST_F(Landlinreg3dWindow, RefusalsAndPartialFailures)
{
  struct Case {
    int bottom, right;
    const char* message;
    bool shown;
  } cases[] = {
      {4, 10, "At least 3 rows and 4 columns required", false},
      {12, 6, "At least 3 rows and 4 columns required", false},
      {12, 9, "Incorrect number of columns (require x variable plus x-y-z landmarks)", false},
      // Three coordinates need five rows for the test; the lines are still drawn.
      {5, 7, "Need two more cases than variables for MANOVA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    main->selectrange(3, 4, c.bottom, c.right);
    scripted().clear();
    Tlandlinreg3dForm* f = run();
    EXPECT_EQ(f->isVisible(), c.shown);
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    if (c.shown) {
      EXPECT_TRUE(f->stat_HTMLText->plainText().contains("FAILED"));
    }
    f->hide();
  }
  // x constant: no results, the window hidden.
  for (int r = 3; r <= 12; ++r) main->sheet.setcell(r, 4, QStringLiteral("2"));
  main->selectrange(3, 4, 12, 10);
  scripted().clear();
  Tlandlinreg3dForm* f = run();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on X"});
  // A missing x: "?" in the predictions, the rest computed on the mean of x.
  for (int r = 3; r <= 12; ++r) main->sheet.setcell(r, 4, QString::number(kReg3dX[std::size_t(r - 3)], 'g', 15));
  main->sheet.setcell(5, 4, QStringLiteral("?"));
  scripted().clear();
  f = run();
  ASSERT_TRUE(f->isVisible());
  f->gridCombo->setCurrentIndex(1);
  EXPECT_EQ(f->Grid1->grid().cell(3, 0), "?");
  EXPECT_TRUE(f->Grid1->grid().cell(3, 1).isEmpty());
}

TEST_F(Landlinreg3dWindow, ASecondMenuCallDuringTheComputationStartsNothing)
{
  main->selectrange(3, 4, 12, 10);
  Tlandlinreg3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->execute();
  // While it computes: busy, Close locked, closing refused when the user keeps the computation,
  // and a second menu call on another selection starts nothing.
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_TRUE(f->cancelButton->isVisible());
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(f->close());
  main->selectrange(3, 4, 12, 7);
  run();
  EXPECT_EQ(f->result().p, 6);
  EXPECT_EQ(f->deformPage->scene().count(Shape3D::Sphere), 2);
  EXPECT_FALSE(f->processing());
  // After "Zero variance on X" the window keeps the results it had and the record behind them.
  for (int r = 3; r <= 12; ++r) main->sheet.setcell(r, 4, QStringLiteral("1"));
  scripted().clear();
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on X"});
  EXPECT_TRUE(f->computed());
  EXPECT_EQ(f->result().p, 6);
  EXPECT_EQ(f->varCombo->count(), 6);
  f->varCombo->setCurrentIndex(1);
  f->deformPage->scoreSpin->setValue(3);
}

} // namespace
