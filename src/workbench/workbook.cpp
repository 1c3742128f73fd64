/*
 * Publishes the newest workbook through one global pointer, hands its file path and format flag to
 * the undo store, and resets everything to the start-up state.
 */
#include "workbench/workbook.h"

#include "workbench/sheetreset.h"
#include "numerics/random.h"

namespace {
Workbook* active = nullptr;
}

Workbook* activeworkbook() { return active; }

Workbook::Workbook()
{
  active = this;
  undostore.trackfile(PathName, pathisqarn);
}

Workbook::~Workbook()
{
  // A newer workbook may have taken over the pointer and must keep it.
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
  // undosave records only with doundo on, and leaves dirtyflag false only while first is set.
  undostore.first = true;
  undostore.undostatelist.clear();
  undostore.undosave(false);
  undostore.undopt = 0;
  platformRandom();
  setrandomseed(-2);
  resetnormaldeviate(0);
  landmarkpolygons.clear();
  symbitmaps = nopictures();
  for (int k = 1; k <= 8; ++k) symbitmapnames[static_cast<std::size_t>(k)].clear();
}

void Workbook::setpicture(int k, const QImage& picture, const QString& file)
{
  if (k < 1 || k > 8) return;
  symbitmaps = withpicture(symbitmaps, k, picture);
  symbitmapnames[static_cast<std::size_t>(k)] = file;
}
