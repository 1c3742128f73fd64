#pragma once
// The bubble plot: rows of three columns as circles at (column 1, column 2) whose radius, or
// colour, shows column 3.

#include <QString>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

struct BubblePlotOptions {
  bool labels = false, ellipses = false, spantree = false, flip = false, colormap = false, subtract = false;
  double size = 0; // the "Bubble size" slider, 0..100
};

// The size factor of a slider value: 10^((v - 50) / 25).
double bubblesizefactor(double slider);

// "3 columns required" unless the matrix has exactly three columns; else empty.
QString bubbleplotcheck(const Tmyarray& arr);

// Bubbles largest first, so smaller ones lie on top; row labels (hidden unless asked), the tree
// and the ellipses of the complete rows. The context keeps its settings; its objects are rebuilt.
void bubbleplot(grcontextP grc, const Tmyarray& arr, const BubblePlotOptions& o);
