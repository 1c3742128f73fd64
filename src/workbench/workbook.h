#pragma once
// What the main window holds for the whole run besides its controls: the data sheet, its undo
// history, the user's symbol pictures, the landmark links and the taxon dictionary. Core code
// (file formats, the graphics engine's image markers) reaches it through activeworkbook().

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "workbench/symbolpictures.h"
#include "workbench/datasheet.h"
#include "workbench/undo.h"

// One panel of the stratigraphic chart, as the data file carries it: the texts of its edits and
// the item indexes of its combo boxes.
struct StratPanelSetup {
  QString width = QStringLiteral("100");
  QString title;
  int levelcolumn = 0, datastart = 0, dataend = 0, type = 0;
  bool levelsleft = false, levelsright = false;
  QString xstart = QStringLiteral("100");
};

// The stratigraphic chart's set-up: kept with the data and saved in the own data file.
struct StratChartSetup {
  int chartheight = 375;
  double bottomlevel = 0, toplevel = 0;
  bool depths = false;
  QString fontname = QStringLiteral("Segoe UI");
  double fontsize = 9;
  int levelticks = 11;
  std::vector<StratPanelSetup> panels;
};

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
  // PathName was read or written as the own data format, so "Save" may write it back as such.
  bool pathisqarn = false;
  int dictionarynum = 0;
  QStringList dictionarycode, dictionaryname;   // 3001 entries each, 0 to 3000
  // The pictures of "Image 1" to "Image 8", entries 1 to 8: a set never changed, replaced whole
  // (setpicture, opening a file, startup) on the UI thread alone, so that tasks drawing the set
  // they took at their start share nothing that changes.
  SymbolPicturesP symbitmaps = nopictures();
  std::array<QString, 9> symbitmapnames;        // their files, empty when none
  // Picture k (1 to 8) loaded from `file` (a null picture and an empty name: none).
  void setpicture(int k, const QImage& picture, const QString& file);
  std::vector<std::vector<int>> landmarkpolygons;   // each link a list of 1-based landmark numbers
  StratChartSetup stratchart;
};

// The workbook of the main window (the most recently created one); null before start-up.
Workbook* activeworkbook();
