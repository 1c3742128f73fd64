/*
 * Turns a selection of x and y columns into a density map and a table of grid values. Opening the
 * window stores the points with their row attributes, bounding box, convex hull and a proposed
 * radius, and drops any earlier grid. Compute then hands copies of the points and settings to a
 * task, whose publisher stores the finished grid and calls the plot and table routines. Both read
 * that stored grid, so changing a display option redraws without a new computation. The `done`
 * flag says whether a grid belongs to the current points.
 */
#include "analyses/spatial/kerneldens2dForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "analyses/spatial/pointpattern.h"
#include "graphics/grcontour.h"
#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "numerics/convexhull.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

Tkerneldens2dForm::Tkerneldens2dForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Kernel density map"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(360, 380), side);
  functionCombo = named(new QComboBox(Layout1), "functionCombo");
  // The item order must match the Kernel enum, because compute passes the index on as the kernel
  // number.
  functionCombo->addItems(
      {QStringLiteral("Gaussian"), QStringLiteral("Paraboloid"), QStringLiteral("Triangular"), QStringLiteral("Uniform")});
  side->addRow(QStringLiteral("Kernel function"), functionCombo);
  auto spin = [&](const char* caption, const char* name) {
    auto* s = named(new QSpinBox(Layout1), name);
    // The lower limit also keeps the grid code's divisions by rows - 1 and columns - 1 away from
    // zero.
    s->setRange(10, 1000);
    s->setValue(100);
    side->addRow(QString::fromLatin1(caption), s);
    return s;
  };
  rowNumberBox = spin("Rows:", "rowNumberBox");
  columnNumberBox = spin("Columns:", "columnNumberBox");
  radiusEdit = named(new QLineEdit(Layout1), "radiusEdit");
  side->addRow(QStringLiteral("Radius:"), radiusEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);
  auto check = [&](const char* caption, const char* name) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), Layout1), name);
    side->addRow(c);
    // A toggle before the first Compute draws nothing, since columnsplot returns while `done` is
    // false.
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
    return c;
  };
  dataCheck = check("Data points", "dataCheck");
  labelsCheck = check("Labels", "labelsCheck");
  convexhullCheck = check("Convex hulls", "convexhullCheck");
  contourCheck = check("Contours", "contourCheck");
  cropCheck = check("Crop to points", "cropCheck");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void Tkerneldens2dForm::execute()
{
  // A running task publishes a grid made for the old points and box; replacing them now would pair
  // that grid with the wrong ones.
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD x, y;
  int n = 0;
  QString message;
  kerneldens2d::Box b;
  TarrayI rows;
  bool ok = pointpattern::readpoints(*fresh, x, y, n, message, &rows);
  if (ok && !kerneldens2d::boundgridding(x, y, n, b)) {
    ok = false;
    message = QStringLiteral("All points lie at one place");
  }
  if (!ok) {
    // The members are still untouched at this point, so a refused selection leaves the previous
    // points and map in place.
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  // Each point keeps the name, colour and group of its own row, also when incomplete rows were
  // left out before it.
  names.clear();
  colors.assign(static_cast<std::size_t>(n) + 1, 0xFF000000u);
  groups.assign(static_cast<std::size_t>(n) + 1, MISSING_GROUP);
  for (int k = 1; k <= n; ++k) {
    // Converts a row number to a 1-based position in the selection: with firstrow 5, row 7 gives i
    // = 3, which is name index 2 but colour and group index 3.
    const int i = rows[static_cast<std::size_t>(k)] - fresh->firstrow + 1;
    names << fresh->rownames.value(i - 1);
    if (i >= 1 && i < static_cast<int>(fresh->rowcolors.size())) colors[k] = fresh->rowcolors[i];
    if (i >= 1 && i < static_cast<int>(fresh->group1nums.size())) groups[k] = fresh->group1nums[i];
  }
  ngroups = fresh->numgroups1;
  holdcolumns(fresh);
  arrx = std::move(x);
  arry = std::move(y);
  arrM = n;
  bx = b;
  convexhull(arrx, arry, convexx, convexy);
  // compute reads the radius back from this text, so the formatted value is the one used. An x
  // extent of 50 proposes 2.5.
  radiusEdit->setText(QString::fromStdString(formatresult(kerneldens2d::proposeradius(arrx, arry, arrM), 4)));
  // Clearing the flag, grid, bitmap and table together keeps results of the old points from
  // showing beside the new ones.
  done = false;
  grd.clear();
  PaintBox1->graph()->bitmap.fill(0xFFFFFFFFu);
  PaintBox1->update();
  Grid1->grid().setSize(0, 0);
  show();
}

bool Tkerneldens2dForm::compute()
{
  // arrM is 0 until a selection has been accepted, and a single point never gets past the box
  // check.
  if (computing() || arrM < 2) return false;
  double r = 0;
  // A radius of 0 leaves no kernel (the division by pi R^2 has no value): refused like a
  // negative one.
  if (!parsenumber(radiusEdit->text().toStdString(), r) || !(r > 0)) {
    dialogs().error(QStringLiteral("Invalid value for radius"));
    return false;
  }
  const int M = rowNumberBox->value(), cols = columnNumberBox->value();
  // With no item selected the index is -1, which becomes 0, the Gaussian.
  const int kernel = std::max(functionCombo->currentIndex(), 0);
  // The window may be destroyed before the task ends. The task works on its own copies, and the
  // publisher tests this pointer before touching any member.
  QPointer<Tkerneldens2dForm> self(this);
  auto x = std::make_shared<const TarrayD>(arrx), y = std::make_shared<const TarrayD>(arry);
  const int n = arrM;
  const kerneldens2d::Box b = bx;
  return runtask([self, x, y, n, b, r, kernel, M, cols](TaskContext& context) -> TaskRunner::Publisher {
    auto g = std::make_shared<TarrayDD>();
    // A stopped run leaves an incomplete grid, so an empty publisher is returned and the earlier
    // map, radius and table stay.
    if (!kerneldens2d::kerneldens(*x, *y, n, b, r, kernel, M, cols, *g, context.keepgoing())) return {};
    return [self, g, r] {
      if (!self) return;
      // R is stored together with its grid, so radius() describes the map shown even after the
      // edit field changes.
      self->R = r;
      self->grd = std::move(*g);
      self->done = true;
      self->columnsplot();
      self->filltable();
    };
  });
}

void Tkerneldens2dForm::filltable()
{
  CellGrid& grid = Grid1->grid();
  CellGridUpdate update(grid);
  grid.clear();
  const int M = static_cast<int>(grd.size()) - 1;
  const int cols = M > 0 ? static_cast<int>(grd[1].size()) - 1 : 0;
  grid.setSize(M, cols);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(M) * cols);
  // Flattens the grid row by row, skipping the unused element 0 of each row and row 0 itself; 100
  // by 100 nodes give 10000 values.
  for (int r = 1; r <= M; ++r) values.insert(values.end(), grd[r].begin() + 1, grd[r].end());
  grid.setNumbers(0, 0, M, cols, std::move(values), 15);
}

void Tkerneldens2dForm::columnsplot()
{
  if (!done) return;
  grcontextP gr = PaintBox1->graph();
  grclear(gr);
  gr->axes = true;
  gr->xlabels = false;
  grsetscale(gr);
  const int M = static_cast<int>(grd.size()) - 1;
  const int cols = static_cast<int>(grd[1].size()) - 1;
  double zmin = 0, zmax = 0;
  // The range comes from the full grid, so cropping does not shift the colours or the contour
  // range.
  grmatrixrange(grd, zmin, zmax);
  // Cropping blanks cells in a copy only; unticking the box brings them back from `grd`.
  TarrayDD shown = grd;
  const bool crop = cropCheck->isChecked();
  if (crop)
    for (int r = 1; r <= M; ++r)
      for (int i = 1; i <= cols; ++i) {
        // Tests the centre of each cell, with the box split into M by cols equal cells and row 1
        // at the top. For a box from 0 to 100 with 100 rows and columns, the first cell is tested
        // at (0.5, 99.5).
        const double cx = bx.minx + (i - 0.5) * (bx.maxx - bx.minx) / cols;
        const double cy = bx.miny + (M - r + 0.5) * (bx.maxy - bx.miny) / M;
        if (!insideconvex(cx, cy, convexx, convexy)) shown[r][i] = MISSING_VALUE;
      }
  // Contours take the uncropped grid plus the hull, not the copy with missing values.
  if (contourCheck->isChecked())
    grcontourplot(gr, grd, bx.minx, bx.miny, bx.maxx, bx.maxy, crop, convexx, convexy, 10, zmin, zmax,
                  gr->colorscheme == 0 ? 0xFF000000u : 0xFF0000FFu);
  graddmatrix(gr, shown, bx.minx, bx.miny, bx.maxx, bx.maxy, 0, 0, true);
  gr->colorscale = true;
  gr->colorscalemin = zmin;
  gr->colorscalemax = zmax;
  if (dataCheck->isChecked()) grdotpairs(gr, arrx, arry, gr->colorscheme == 1 ? 0xFFFF0000u : 0xFF000000u, false);
  graddlabels(gr, arrx, arry, gr->colorscheme == 0 ? 0xFF000000u : 0xFFFF0000u, names, labelsCheck->isChecked(), false);
  if (convexhullCheck->isChecked()) grhulls(gr, arrx, arry, groups, ngroups, colors, false);
  // The axes span the square box rather than the data: points from 0 to 10 in both directions give
  // -0.25 to 10.25.
  gr->xscalestart = bx.minx;
  gr->xscaleend = bx.maxx;
  gr->yscalestart = bx.miny;
  gr->yscaleend = bx.maxy;
  PaintBox1->redraw();
}
