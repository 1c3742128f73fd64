#pragma once
// The mosaic plot of a contingency table: tiles whose widths follow the column totals and whose
// heights follow the shares within each column, for a block of counts with two columns or for
// one column of counts classified by two or three group columns.

#include <QString>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

// Colour of level b (1-based) of the stacked factor: nine colours, then again from the first.
TAlphaColor mosaiccolor(int b);

enum class MosaicAnnotation { None, Given, Percentages };

struct MosaicOptions {
  double spacing = 2;
  MosaicAnnotation annotation = MosaicAnnotation::None;
  bool hidezero = false;
};

// Checks the selection and prepares it for drawing: dims is 2 or 3 on success (table mode is a
// two-factor table of the rows by the two columns), and missing counts become 0. On refusal the
// message, and the record is left as it was.
QString mosaiccheck(Tmyarray& arr, int& dims);

// Builds the mosaic into the context (cleared first; its settings stay) and sets the viewport.
// A zero total of a column, band or the whole table gives no tiles for it.
void mosaicplot(grcontextP grc, const Tmyarray& arr, int dims, const MosaicOptions& o);
