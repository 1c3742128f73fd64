// "Mosaic plot", "Radar chart", "Polar plot", "Network plot" and "Ternary plot" as the user meets
// them: the menu command, option changes, and a refused second selection that leaves the window
// with its graph.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "numerics/random.h"
#include "plots/mosaicForm.h"
#include "plots/networkForm.h"
#include "plots/plotoptionsForm.h"
#include "plots/polarplotForm.h"
#include "plots/radarForm.h"
#include "plots/ternaryForm.h"
#include "plotsheet.h"
#include "widgets/GraphView.h"

class DiagramWindows : public PlotSheet {
protected:
  void SetUp() override
  {
    PlotSheet::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    main->sheet.setcell(1, 5, QStringLiteral("Group"));
    column(4, QStringLiteral("sex"), {"f", "m", "f"});
    column(5, QStringLiteral("site"), {"x", "x", "y"});
    column(6, QStringLiteral("n"), {"4", "6", "5"});
    column(7, QStringLiteral("a"), {"1", "3", "2"});
    column(8, QStringLiteral("b"), {"2", "0", "2"});
    column(9, QStringLiteral("c"), {"3", "1", "0"});
    column(10, QStringLiteral("z"), {"10", "20", "?"});
  }
};

TEST_F(DiagramWindows, MosaicPlot)
{
  main->selectcolumns({4, 5, 6});
  auto* w = menu<TmosaicForm>("MenuItemMosaic");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Mosaic plot"));
  EXPECT_EQ(w->dims, 2);
  EXPECT_FALSE(w->graph()->axes);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 3);
  EXPECT_EQ(w->Label1->text(), QStringLiteral("Spacing: 2"));
  w->spacingTrack->setFraction(0.5);
  EXPECT_EQ(w->Label1->text(), QStringLiteral("Spacing: 0.5"));
  EXPECT_EQ(w->graph()->yscaleend, 2 * 0.5 + 115);
  w->givenRadio->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Txt), 2 + 3);

  // Three data columns are refused; the window keeps its table and its options redraw it.
  main->selectcolumns({6, 7, 8});
  menu<TmosaicForm>("MenuItemMosaic");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Too many columns - must be either 2, or 1 with groups")});
  EXPECT_TRUE(w->isVisible());
  w->percentRadio->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 3);
  scripted().clear();

  // Two data columns: a table of the rows by the two columns.
  main->selectcolumns({7, 8});
  menu<TmosaicForm>("MenuItemMosaic");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  w->hidezeroCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 5);
}

TEST_F(DiagramWindows, RadarChart)
{
  main->selectcolumns({7, 8, 9});
  // The chart is built and drawn in the window's task: each step waits for it.
  auto* w = menudone<TradarForm>("MenuItemRadar");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Radar chart"));
  ASSERT_NE(w->helpButton, nullptr);
  EXPECT_TRUE(w->graph()->filledpoly);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 3);
  EXPECT_TRUE(w->graph()->legend);
  EXPECT_EQ(countkind(w->graph(), otype::Ellipse), 0);
  w->typePolarbutton->setChecked(true);
  w->waitForResults();
  EXPECT_GT(countkind(w->graph(), otype::Ellipse), 0);
  w->pointsCheck->setChecked(true);
  w->waitForResults();
  EXPECT_EQ(countkind(w->graph(), otype::Dot), 9);

  // Two columns are refused; settings made in "Graph settings" live on over a new run.
  w->graph()->frame = true;
  main->selectcolumns({7, 8});
  menudone<TradarForm>("MenuItemRadar");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Either one, or at least three, columns must be given")});
  EXPECT_TRUE(w->isVisible());
  w->typeNonebutton->setChecked(true);
  w->waitForResults();
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 3);
  main->selectcolumns({7});
  menudone<TradarForm>("MenuItemRadar");
  EXPECT_TRUE(w->graph()->frame);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 1);
  EXPECT_FALSE(w->graph()->legend);
}

TEST_F(DiagramWindows, PolarPlot)
{
  main->selectcolumns({7, 8});
  auto* w = menu<TpolarplotForm>("MenuItemPolar");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Polar plot"));
  EXPECT_TRUE(w->graph()->polargrid);
  EXPECT_EQ(countkind(w->graph(), otype::Ellipse), 4);
  // Angle 3, radius 0 and angle 1, radius 2 ...: rmax 2.
  EXPECT_NEAR(w->graph()->xscaleend, 2.5, 1e-12);
  w->coarseRadio->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Ellipse), 2);
  w->arrowCheck->setChecked(true);
  w->geoCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Line), 2 + 3);

  main->selectcolumns({7, 8, 9});
  menu<TpolarplotForm>("MenuItemPolar");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Even number of columns required")});
  EXPECT_TRUE(w->isVisible());
  w->noneRadio->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Line), 3);
}

TEST_F(DiagramWindows, NetworkPlot)
{
  main->selectcolumns({7, 8, 9});
  auto* w = menudone<TnetworkForm>("MenuItemNetwork");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Network plot"));
  EXPECT_EQ(w->corrCombo->count(), 25);
  EXPECT_EQ(w->corrCombo->currentText(), QStringLiteral("Euclidean"));
  EXPECT_EQ(countkind(w->graph(), otype::Bubble), 3);
  const auto first = ofkind(w->graph(), otype::Bubble)[0];
  EXPECT_EQ(first->x1, 1);
  EXPECT_EQ(first->y1, 0);
  // The picture drawn in the task is the one a redraw here gives, at the view's size.
  const QImage published = w->graph()->bitmap;
  EXPECT_EQ(published.size(), w->PaintBox1->size());
  w->columnsplot();
  EXPECT_EQ(w->graph()->bitmap, published);

  w->cutoffEdit->setText(QStringLiteral("abc"));
  w->cutoffEditChange();
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Invalid value for cutoff")});
  EXPECT_EQ(w->cutoff, 50);
  EXPECT_EQ(w->cutoffEdit->text(), QStringLiteral("50")) << "the cut-off of the network shown";
  scripted().clear();
  w->cutoffEdit->setText(QStringLiteral("0"));
  w->cutoffEditChange();
  w->waitForResults();
  EXPECT_EQ(countkind(w->graph(), otype::Line), 3);

  // The force-directed layout; ticking the boxes never moves a node.
  seedPlatformRandom(11);
  w->algoCombo->setCurrentIndex(1);
  w->waitForResults();
  auto positions = [w] {
    std::vector<std::pair<double, double>> p;
    for (const grobject* b : ofkind(w->graph(), otype::Bubble)) p.push_back({b->x1, b->y1});
    return p;
  };
  const auto before = positions();
  w->labelsCheck->setChecked(true);
  w->scalenodesCheck->setChecked(false);
  w->edgelengthCheck->setChecked(false);
  EXPECT_EQ(positions(), before);
  EXPECT_EQ(countkind(w->graph(), otype::Txt), 3);
  EXPECT_EQ(ofkind(w->graph(), otype::Line)[0]->width, -1);

  // One row is refused; the window keeps its network, and the cut-off.
  w->graph()->axes = true;
  main->selectrange(3, 7, 3, 9);
  menu<TnetworkForm>("MenuItemNetwork");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("At least 2 rows and 2 columns required")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->cutoff, 0);
  w->redrawButton->click();
  w->waitForResults();
  EXPECT_EQ(countkind(w->graph(), otype::Bubble), 3);
  // A new run starts from the cut-off 50 and keeps the graph's settings.
  main->selectcolumns({7, 8});
  menudone<TnetworkForm>("MenuItemNetwork");
  EXPECT_EQ(w->cutoff, 50);
  EXPECT_EQ(w->cutoffEdit->text(), QStringLiteral("50"));
  EXPECT_TRUE(w->graph()->axes);

  // A network of many edges is drawn in a task also when a check box changes: the box waits
  // meanwhile, the picture is the one drawn here, and after Cancel the box names what is drawn.
  const long long many = TnetworkForm::backgroundedges;
  TnetworkForm::backgroundedges = -1;
  const bool labels = w->labelsCheck->isChecked();
  w->labelsCheck->setChecked(!labels);
  EXPECT_TRUE(w->busy());
  EXPECT_FALSE(w->labelsCheck->isEnabled());
  w->waitForResults();
  EXPECT_TRUE(w->labelsCheck->isEnabled());
  EXPECT_EQ(countkind(w->graph(), otype::Txt), labels ? 0 : 2);
  const QImage labelled = w->graph()->bitmap;
  TnetworkForm::backgroundedges = many;
  w->columnsplot();
  EXPECT_EQ(w->graph()->bitmap, labelled);
  TnetworkForm::backgroundedges = -1;
  w->labelsCheck->setChecked(labels);
  ASSERT_TRUE(w->busy());
  w->cancelButton->click();
  w->waitForResults();
  EXPECT_EQ(w->labelsCheck->isChecked(), !labels);
  EXPECT_EQ(w->graph()->bitmap, labelled);
  TnetworkForm::backgroundedges = many;
}

TEST_F(DiagramWindows, TernaryPlot)
{
  main->selectcolumns({7, 8, 9});
  auto* w = menu<TternaryForm>("Ternary");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Ternary plot"));
  EXPECT_TRUE(w->graph()->ternary);
  EXPECT_TRUE(w->GroupBox1->isHidden());
  EXPECT_TRUE(w->subtractCheck->isHidden());
  EXPECT_EQ(countkind(w->graph(), otype::Dot), 3);
  EXPECT_EQ(w->graph()->ternarylabel1, QStringLiteral("a"));
  // The triangle stays equilateral at every window size, and in the size asked for in the graph
  // settings; a small window draws what fits.
  expectonescale(w);
  expectaskedsize(w, QSize(1000, 400));
  expectnotblank(w);
  w->densityCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Matrix), 1);
  EXPECT_TRUE(w->graph()->colorscale);

  main->selectcolumns({7, 8, 9, 10});
  menu<TternaryForm>("Ternary");
  EXPECT_FALSE(w->GroupBox1->isHidden());
  EXPECT_EQ(countkind(w->graph(), otype::Bubble), 2);
  EXPECT_FALSE(w->graph()->colorscale);
  w->mapRadio->setChecked(true);
  EXPECT_TRUE(w->bubbleComboTrackBar->isHidden());
  EXPECT_TRUE(w->graph()->colorscale);
  // Two rows with a fourth value: reported once, however often the options change.
  w->densityCheck->setChecked(false);
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Need at least 3 unique points for gridding")});
  w->finegridCheck->setChecked(true);
  w->labelsCheck->setChecked(true);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(countkind(w->graph(), otype::Matrix), 0);
  scripted().clear();

  // A row of three zeros: one message for the selection, and the graph is not drawn.
  main->sheet.setcell(3, 8, QStringLiteral("0"));
  main->sheet.setcell(3, 9, QStringLiteral("0"));
  main->selectcolumns({7, 8, 9});
  main->sheet.setcell(3, 7, QStringLiteral("0"));
  menu<TternaryForm>("Ternary");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("A row contains all zeros")});
  EXPECT_TRUE(w->isVisible());
  w->convexCheck->setChecked(true);
  w->finegridCheck->setChecked(false);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  scripted().clear();

  main->selectcolumns({7, 8});
  menu<TternaryForm>("Ternary");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("3 or 4 columns required")});
}
