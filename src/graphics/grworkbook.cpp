#include "graphics/grworkbook.h"

#include "graphics/grdrawers.h"
#include "workbench/workbook.h"

void grinstallworkbookpictures()
{
  grsetsymbolbitmaps([](int n) {
    const Workbook* w = activeworkbook();
    return w && n >= 1 && n <= 8 ? w->symbitmaps[static_cast<std::size_t>(n)] : QImage();
  });
}
