#pragma once
// Undo and redo of the data sheet: a linear history of states, each the sheet after a change.
// A whole-grid snapshot is recorded by a command after it has changed the sheet (a sort records
// after sorting, like every other command); a single-cell state by the user's own edit of a cell.
// Snapshots share the sheet's unchanged cell blocks, so any sheet size can be recorded and ten
// snapshots of a large sheet cost little more than what changed between them.

#include <QObject>
#include <QString>
#include <optional>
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

// The file a sheet shows: the window's caption, the data file's path and whether it holds the
// own format.
struct SheetFile {
  QString caption, path;
  bool ownformat = false;
};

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
  // A command's change of the sheet: `g` takes the sheet's place and is recorded as one
  // snapshot (as undosave), the dirty flag set; with `file`, the sheet then shows that file and
  // the snapshot names it. All or nothing: the snapshot and the room for it are made before the
  // sheet changes, so when memory runs out the sheet, its views and the history stay as they
  // were. While doundo is off only the grid (and file) change.
  void commit(SheetGrid g, bool bound, const std::optional<SheetFile>& file = std::nullopt);
  // The sheet as it is now was saved under another name: the state it shows takes the new caption,
  // path and format, while the states before it keep the file they came from.
  void renamecurrent();
  // Records the user's edit of cell (r, c); whatever doundo is.
  void recordcell(int r, int c);
  // Step back and forth; "Cannot undo" / "Cannot redo" when there is nothing to step to. The
  // dirty flag stays, unless the step goes to a state of another file: then it is set. All or
  // nothing: the sheet to show is built before it replaces the one shown.
  void undo();
  void redo();
  void dispose_undostate(int index);

  bool canundo() const;
  bool canredo() const { return undopt < static_cast<int>(undostatelist.size()) - 1; }

  static constexpr int maxsnapshots = 10;

  bool doundo = true;   // commands that write many cells turn recording off while they work
  // Recording off while it lives, then back as it was, also when the work fails.
  class Paused {
  public:
    explicit Paused(UndoStore& store) : store(store), was(store.doundo) { store.doundo = false; }
    ~Paused() { store.doundo = was; }
    // Whether recording was on when it paused.
    bool recording() const { return was; }
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;

  private:
    UndoStore& store;
    bool was;
  };
  bool first = true;    // the first snapshot does not mark the sheet as changed
  std::vector<undostateT> undostatelist;
  int undopt = -1;      // index of the state the sheet shows

private:
  undostateT newstate(bool wholegrid) const;
  void droptail();
  // Room for one more state after the redo tail is dropped, so that append cannot fail.
  void makeroom();
  void append(undostateT&& s);
  void restorefile(const undostateT& s);
  void showfile(const SheetFile& file);

  DataSheet& sheet;
  QString* path = nullptr;
  bool* ownformat = nullptr;
};
