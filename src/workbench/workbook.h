#pragma once
// What the main window holds for the whole run besides its controls: the data sheet, its undo
// history, the user's symbol pictures, the landmark links and the taxon dictionary. Core code
// (file formats, the graphics engine's image markers) reaches it through activeworkbook().

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "workbench/datasheet.h"
#include "workbench/undo.h"

struct Workbook {
  Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  ~Workbook();

  // The start-up state: the empty sheet, the first undo snapshot, the library stream seeded
  // with -2, no symbol pictures, no landmark links.
  void startup();

  DataSheet sheet;
  UndoStore undostore{sheet};
  QString PathName, opendir, savedir;
  int dictionarynum = 0;
  QStringList dictionarycode, dictionaryname;   // 3001 entries each, 0 to 3000
  std::array<QImage, 9> symbitmaps;             // pictures of "Image 1" to "Image 8", entries 1 to 8
  std::array<QString, 9> symbitmapnames;        // their files, empty when none
  std::vector<std::vector<int>> landmarkpolygons;   // each link a list of 1-based landmark numbers
};

// The workbook of the main window (the most recently created one); null before start-up.
Workbook* activeworkbook();
