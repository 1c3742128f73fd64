#include "workbench/workbook.h"

#include "fileformats/sheetreset.h"
#include "graphics/grdrawers.h"
#include "numerics/random.h"

namespace {
Workbook* active = nullptr;
}

Workbook* activeworkbook() { return active; }

Workbook::Workbook()
{
  active = this;
  undostore.trackfile(PathName, pathisqarn);
  // The graph markers "Image 1" to "Image 8" draw the pictures of the main window's workbook.
  grsetsymbolbitmaps([](int n) {
    const Workbook* w = activeworkbook();
    return w && n >= 1 && n <= 8 ? w->symbitmaps[static_cast<std::size_t>(n)] : QImage();
  });
}

Workbook::~Workbook()
{
  if (active == this) active = nullptr;
}

void Workbook::startup()
{
  initializeGrid(sheet);
  undostore.doundo = true;
  dictionarynum = 0;
  dictionarycode = QStringList(3001, QString());
  dictionaryname = QStringList(3001, QString());
  sheet.dirtyflag = false;
  undostore.first = true;
  undostore.undostatelist.clear();
  undostore.undosave(false);
  undostore.undopt = 0;
  platformRandom();
  setrandomseed(-2);
  resetnormaldeviate(0);
  landmarkpolygons.clear();
  for (int k = 1; k <= 8; ++k) {
    symbitmaps[static_cast<std::size_t>(k)] = QImage();
    symbitmapnames[static_cast<std::size_t>(k)].clear();
  }
}
