#include "graphics/grworkbook.h"

#include "workbench/symbolpictures.h"
#include "workbench/workbook.h"

void grinstallworkbookpictures()
{
  // Asked on the UI thread alone: a task draws the set it took when it started.
  grsetsymbolbitmaps([] {
    const Workbook* w = activeworkbook();
    return w ? w->symbitmaps : nullptr;
  });
}
