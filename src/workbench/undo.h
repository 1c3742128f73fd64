#pragma once
// Undo and redo of the data sheet: a linear history of states, each the sheet after a change.
// A whole-grid snapshot is recorded by a command after it has changed the sheet (a sort records
// after sorting, like every other command); a single-cell state by the user's own edit of a cell.
// Snapshots share the sheet's unchanged cell blocks, so any sheet size can be recorded and ten
// snapshots of a large sheet cost little more than what changed between them.

#include <QObject>
#include <QString>
#include <vector>

#include "workbench/sheetgrid.h"

class DataSheet;

struct undostateT {
  bool wholegrid = false;
  int rowcount = 0, colcount = 0;   // grid size, header row and column included
  int cursrow = 0, curscol = 0;     // top visible row and left visible column
  int cellrow = 0, cellcol = 0;     // single-cell state: the edited cell
  int maxrow = 0, maxcol = 0;       // the used extent when recorded
  SheetGrid cells;                  // snapshot: every cell of the grid
  QString formcaption;
  // The data file the caption names and whether it holds the own format: they go back with the
  // caption, so that "Save" never writes one file's data under another file's name.
  QString pathname;
  bool ownformat = false;
  QString cellstring;               // single-cell state: the cell's new text
};
using undostateP = undostateT*;

class UndoStore : public QObject {
  Q_OBJECT
public:
  // Records the user's cell edits of `sheet` as single-cell states.
  explicit UndoStore(DataSheet& sheet, QObject* parent = nullptr);
  // The data file's path and own-format flag that each state carries and undo and redo restore.
  void trackfile(QString& path, bool& ownformat);

  // Records a whole-grid snapshot of the sheet as it is now. `bound` records the used extent
  // only as information: the whole grid is kept either way, so undo gives back exactly what was
  // shown. Nothing is recorded while `doundo` is off. Sets the dirty flag except for the first.
  void undosave(bool bound);
  // The sheet as it is now was saved under another name: the state it shows takes the new caption,
  // path and format, while the states before it keep the file they came from.
  void renamecurrent();
  // Records the user's edit of cell (r, c); whatever doundo is.
  void recordcell(int r, int c);
  // Step back and forth; "Cannot undo" / "Cannot redo" when there is nothing to step to. The
  // dirty flag stays, unless the step goes to a state of another file: then it is set.
  void undo();
  void redo();
  void dispose_undostate(int index);

  bool canundo() const;
  bool canredo() const { return undopt < static_cast<int>(undostatelist.size()) - 1; }

  static constexpr int maxsnapshots = 10;

  bool doundo = true;   // commands that write many cells turn recording off while they work
  bool first = true;    // the first snapshot does not mark the sheet as changed
  std::vector<undostateT> undostatelist;
  int undopt = -1;      // index of the state the sheet shows

private:
  undostateT newstate(bool wholegrid) const;
  void droptail();
  void restore(const undostateT& s);
  void restorefile(const undostateT& s);

  DataSheet& sheet;
  QString* path = nullptr;
  bool* ownformat = nullptr;
};
