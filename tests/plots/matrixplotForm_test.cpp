// "Matrix plot" as the user meets it: the block as coloured cells with their colour scale, the
// contour lines and their colour, the labels, missing and large values, and the refusal.
#include <QCheckBox>

#include "plotsheet.h"
#include "plots/matrixplotForm.h"

class MatrixplotWindow : public PlotSheet {
protected:
  void SetUp() override
  {
    PlotSheet::SetUp();
    // Rows r1..r3, columns c1..c4 from sheet column 4: cell (r, c) holds r * c * scale.
    fill(1);
  }
  void fill(double scale)
  {
    for (int c = 1; c <= 4; ++c) main->sheet.setcell(2, 3 + c, QStringLiteral("c%1").arg(c));
    for (int r = 1; r <= 3; ++r) {
      main->sheet.setcell(2 + r, 3, QStringLiteral("r%1").arg(r));
      for (int c = 1; c <= 4; ++c) main->sheet.setcell(2 + r, 3 + c, QString::number(r * c * scale, 'g', 17));
    }
    main->selectrange(3, 4, 5, 7);
  }
  // Every contour point lies among the cell centres.
  static void contoursinside(grcontextP g)
  {
    for (const grobject* p : ofkind(g, otype::Polyline))
      for (std::size_t k = 0; k < p->pointlistx.size(); ++k) {
        EXPECT_GE(p->pointlistx[k], 0.5 - 1e-9);
        EXPECT_LE(p->pointlistx[k], 3.5 + 1e-9);
        EXPECT_GE(p->pointlisty[k], -2.5 - 1e-9);
        EXPECT_LE(p->pointlisty[k], -0.5 + 1e-9);
      }
  }
};

TEST_F(MatrixplotWindow, ABlockAsCellsWithContoursAndLabels)
{
  auto* w = menu<TmatrixplotForm>("Matrixplot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Matrix plot"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  grcontextP g = w->graph();
  EXPECT_TRUE(g->axes);
  EXPECT_EQ(g->xlabeloffset, -0.5);
  const auto cells = ofkind(g, otype::Matrix);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0]->x1, 0);
  EXPECT_EQ(cells[0]->y1, -3);
  EXPECT_EQ(cells[0]->x2, 4);
  EXPECT_EQ(cells[0]->y2, 0);
  EXPECT_FALSE(cells[0]->colormapped);
  ASSERT_EQ(cells[0]->matrix.size(), 4u);
  EXPECT_EQ(cells[0]->matrix[1][1], 1);
  EXPECT_EQ(cells[0]->matrix[3][4], 12);
  EXPECT_TRUE(g->colorscale);
  EXPECT_EQ(g->colorscalemin, 1);
  EXPECT_EQ(g->colorscalemax, 12);
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 4);
  EXPECT_EQ(g->yscalestart, -3);
  EXPECT_EQ(g->yscaleend, 0);
  EXPECT_TRUE(g->negativey);
  EXPECT_FALSE(g->xlabels);
  EXPECT_FALSE(g->ylabels);
  EXPECT_EQ(countkind(g, otype::Polyline), 0);

  w->xlabelsCheck->setChecked(true);
  w->ylabelsCheck->setChecked(true);
  g = w->graph();
  EXPECT_TRUE(g->xlabels);
  EXPECT_EQ(g->M, 4);
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"c1", "c2", "c3", "c4"}));
  EXPECT_TRUE(g->ylabels);
  EXPECT_EQ(g->N, 3);
  EXPECT_EQ(g->ylabelstringlist, (QStringList{"r1", "r2", "r3"}));

  // Black contours through the cell centres under "Cold-hot".
  w->contoursCheck->setChecked(true);
  const auto lines = ofkind(w->graph(), otype::Polyline);
  ASSERT_GT(lines.size(), 0u);
  for (const grobject* l : lines) EXPECT_EQ(l->Color, 0xFF000000u);
  contoursinside(w->graph());
  // Another colour scheme, then any option: blue contours. Smoothing changes only the painting.
  w->graph()->colorscheme = 1;
  w->interCheck->setChecked(true);
  g = w->graph();
  EXPECT_EQ(g->colorscheme, 1);
  EXPECT_TRUE(ofkind(g, otype::Matrix)[0]->colormapped);
  const auto blue = ofkind(g, otype::Polyline);
  EXPECT_EQ(blue.size(), lines.size());
  for (const grobject* l : blue) EXPECT_EQ(l->Color, 0xFF0000FFu);
  EXPECT_EQ(g->colorscalemin, 1);
  EXPECT_EQ(g->colorscalemax, 12);
}

TEST_F(MatrixplotWindow, MissingAndLargeValuesStayOutOfTheScale)
{
  // A missing cell is white and enters neither the colour scale nor the contour levels.
  main->sheet.setcell(5, 7, QString());
  auto* w = menu<TmatrixplotForm>("Matrixplot");
  ASSERT_TRUE(w->isVisible());
  w->contoursCheck->setChecked(true);
  grcontextP g = w->graph();
  EXPECT_EQ(g->colorscalemin, 1);
  EXPECT_EQ(g->colorscalemax, 9);
  EXPECT_EQ(ofkind(g, otype::Matrix)[0]->matrix[3][4], MISSING_VALUE);
  EXPECT_EQ(grcolormap(g, MISSING_VALUE), 0xFFFFFFFFu);
  EXPECT_GE(countkind(g, otype::Polyline), 5);
  contoursinside(g);

  fill(1e6);
  menu<TmatrixplotForm>("Matrixplot");
  g = w->graph();
  EXPECT_EQ(g->colorscalemin, 1e6);
  EXPECT_EQ(g->colorscalemax, 12e6);

  // One row is drawn; contours need two.
  main->selectrange(3, 4, 3, 7);
  menu<TmatrixplotForm>("Matrixplot");
  g = w->graph();
  EXPECT_EQ(g->yscalestart, -1);
  EXPECT_EQ(countkind(g, otype::Matrix), 1);
  EXPECT_EQ(countkind(g, otype::Polyline), 0);
}

TEST_F(MatrixplotWindow, ABlockWithoutNumbersIsRefused)
{
  for (int c = 10; c <= 11; ++c)
    for (int r = 3; r <= 4; ++r) main->sheet.setcell(r, c, QStringLiteral("?"));
  main->selectrange(3, 10, 4, 11);
  auto* w = menu<TmatrixplotForm>("Matrixplot");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No valid data in array")});
  EXPECT_FALSE(w->isVisible());
}
