#pragma once
// The stacked chart: each selected row as a stack of its values, as bars or areas, in the pie
// chart's colours.

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

struct StackedChartOptions {
  bool area = false, flip = false, percentages = false;
};
// Stacked bars of width 0.6 at rows 1..N, or stacked areas; with percentages each row scaled to
// a total of 100 and the value axis ending at 100.01.
void stackedchartplot(grcontextP grc, const Tmyarray& arr, const StackedChartOptions& o);
