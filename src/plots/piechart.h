#pragma once
// The pie chart: one pie per selected column, at most five side by side.

#include <QString>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

// Colour j (1-based) of the nine of the pies and the stacked chart: grey, blue, orange, light green, pink, brown, purple, yellow,
// red, and again from grey.
TAlphaColor piecolor(int j);

struct PieChartOptions {
  bool rowlabels = false, doughnut = false, explodeall = false, legend = true;
  int explodeone = 0; // the position moved out, 0 for none
};

// "Max 5 columns" for more than five columns, else empty.
QString piechartcheck(const Tcolumns& columns);
// Pies of radius 100 centred 400 apart, the first value's sector from the top and the others
// clockwise. The viewport is fixed and drawn to one scale across and up; the context keeps its
// settings, its objects are rebuilt.
void piechartplot(grcontextP grc, const Tcolumns& columns, const PieChartOptions& o);
// Where the column names of n pies stand (y, their centre), the top of the viewport that holds
// them and the pixels each may take across. The names keep their size in pixels while the pies
// follow the picture: at 165 they are clear of the pies on a large picture; on a small one they
// stand just above the pies (the highest reach 115 when exploded) and the viewport reaches up as
// far as they need. Where they would shrink the pies to less than half they are left out (shown
// false).
struct PieTitles {
  double y = 165, top = 180, width = 1e9;
  bool shown = true;
};
PieTitles piechartitles(grcontextP grc, int n, bool exploded);
// The height of the viewport of n pies (1..5) over its width, which the plot area keeps so that the
// pies are round; 0 for other n.
double piechartaspect(int n);
