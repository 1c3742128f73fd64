// The spiral window through the menu: the fit of an exact spiral with its report, graph and W,
// the spiral types and check boxes, and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/logspiralForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"

#include "curvefit/logspiral_peer.h"

namespace {

QString g5(double v) { return QString::fromStdString(formatgeneral(v, 5)); }

class SpiralWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: the exact logarithmic spiral about (3, -2), a row without y after its fifth
  // point; column 6 a single column; columns 7, 8 two rows; columns 9, 10 one point three times.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    const SpiralPeerCase& c = kSpiralPeer[0];
    QStringList x, y;
    for (int i = 0; i < c.n; ++i) {
      x << QString::number(c.x[i], 'g', 17);
      y << QString::number(c.y[i], 'g', 17);
      if (i == 4) {
        x << "7";
        y << "";
      }
    }
    column(4, "x", x);
    column(5, "y", y);
    column(6, "one", {"1", "2", "3"});
    column(7, "a", {"1", "2"});
    column(8, "b", {"1", "5"});
    column(9, "p", {"2", "2", "2"});
    column(10, "q", {"1", "1", "1"});
  }
  TlogspiralForm* run() { return menu<TlogspiralForm>("MenuItemLogspiral"); }
};

TEST_F(SpiralWindow, FitsReportsAndDraws)
{
  main->selectcolumns({4, 5});
  TlogspiralForm* f = run();
  ASSERT_TRUE(f->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(f->windowTitle(), "Logarithmic spiral fit");
  EXPECT_EQ(f->N, 30);
  EXPECT_TRUE(f->computed);
  EXPECT_NEAR(f->fit().xfit, 3, 1e-6);
  EXPECT_NEAR(f->fit().yfit, -2, 1e-6);
  EXPECT_EQ(f->wLabel->text(), g5(std::exp(2 * M_PI * 0.15)));
  const QString report = f->stat_HTMLText->plainText();
  EXPECT_TRUE(report.startsWith("Scale a:")) << report.toStdString();
  EXPECT_TRUE(report.contains("Expansion ratio W:"));
  EXPECT_TRUE(report.contains("Angle (degrees):"));

  // 30 points, the centre cross and the 201-point curve; labels only with "Labels".
  grcontextP gr = f->PaintBox1->graph();
  EXPECT_EQ(countkind(gr, otype::Cross), 1);
  auto curves = ofkind(gr, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const std::size_t points = curves[0]->pointlistx.size();
  EXPECT_EQ(points, 201u);
  int visiblelabels = 0;
  for (const grobject* o : ofkind(gr, otype::Txt)) visiblelabels += o->visible;
  EXPECT_EQ(visiblelabels, 0);
  f->labelsCheck->setChecked(true);
  visiblelabels = 0;
  for (const grobject* o : ofkind(gr, otype::Txt)) visiblelabels += o->visible;
  EXPECT_EQ(visiblelabels, 30);
  // Inward extrapolation of a growing spiral starts the curve one angle range earlier: nearer
  // the centre.
  curves = ofkind(gr, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  const double first = std::hypot(curves[0]->pointlistx[0] - 3, curves[0]->pointlisty[0] + 2);
  f->extraCheck->setChecked(true);
  curves = ofkind(gr, otype::Polyline);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_LT(std::hypot(curves[0]->pointlistx[0] - 3, curves[0]->pointlisty[0] + 2), 0.2 * first);

  // "Archimedes" refits the centre and the parameters.
  f->archimedesRadioButton->setChecked(true);
  EXPECT_EQ(f->fit().spirtype, 2);
  EXPECT_GT(f->fit().rms, 1e-3);
  EXPECT_TRUE(f->stat_HTMLText->plainText().startsWith("Inner radius a:"));
  EXPECT_EQ(f->wLabel->text(), g5(std::abs(f->fit().bfit)));
  f->logRadioButton->setChecked(true);
  EXPECT_NEAR(f->fit().xfit, 3, 1e-6);
  ASSERT_NE(f->helpButton, nullptr);
  EXPECT_TRUE(f->close());
}

TEST_F(SpiralWindow, RefusesWithOneMessage)
{
  struct Case {
    std::vector<int> columns;
    QString message;
  };
  const Case cases[] = {
      {{6}, "Two columns must be selected"},
      {{4, 5, 6}, "Two columns must be selected"},
      {{7, 8}, "Need at least 3 rows"},
      {{9, 10}, "The points must not all coincide"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectcolumns(c.columns);
    TlogspiralForm* f = run();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
  // A refusal after a fit keeps the fit and its check boxes.
  main->selectcolumns({4, 5});
  TlogspiralForm* f = run();
  ASSERT_TRUE(f->isVisible());
  main->selectcolumns({7, 8});
  run();
  EXPECT_TRUE(f->computed);
  EXPECT_EQ(f->N, 30);
  f->extraCheck->setChecked(true);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 1);
}

} // namespace
