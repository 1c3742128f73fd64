/*
 * Keeps the sheet's history in a vector where undopt marks the state on show. User edits arrive
 * through a signal, commands through undosave or commit; each builds a state with newstate, calls
 * makeroom and hands it to append, which cuts off the redo tail. A cell state holds just one text,
 * so undo rebuilds a grid from the nearest earlier snapshot and replays the cell states after it,
 * while redo puts one state on show. The file's path and format flag belong to the caller and are
 * reached through pointers that stay null until trackfile is called.
 */
#include "workbench/undo.h"

#include <algorithm>

#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

UndoStore::UndoStore(DataSheet& s, QObject* parent) : QObject(parent), sheet(s)
{
  connect(&sheet, &DataSheet::userEdited, this, &UndoStore::recordcell);
}

void UndoStore::trackfile(QString& p, bool& own)
{
  path = &p;
  ownformat = &own;
}

undostateT UndoStore::newstate(bool wholegrid) const
{
  undostateT s;
  s.wholegrid = wholegrid;
  s.rowcount = sheet.rowcount();
  s.colcount = sheet.colcount();
  s.cursrow = sheet.toprow;
  s.curscol = sheet.leftcol;
  s.formcaption = sheet.caption();
  if (path) s.pathname = *path;
  if (ownformat) s.ownformat = *ownformat;
  s.maxrow = s.rowcount - 1;
  s.maxcol = s.colcount - 1;
  return s;
}

void UndoStore::droptail()
{
  while (static_cast<int>(undostatelist.size()) - 1 > undopt) dispose_undostate(static_cast<int>(undostatelist.size()) - 1);
}

// Leaves undopt as it is, so append sets it again after trimming the front.
void UndoStore::dispose_undostate(int index)
{
  if (index < 0 || index >= static_cast<int>(undostatelist.size())) return;
  undostatelist.erase(undostatelist.begin() + index);
}

void UndoStore::makeroom()
{
  // States 0 to undopt survive droptail and one more is coming: with undopt at 4 that makes 6. At
  // least doubling the capacity keeps a long run of edits from reallocating each time.
  const std::size_t needed = static_cast<std::size_t>(std::max(undopt + 2, 1));
  if (undostatelist.capacity() < needed) undostatelist.reserve(std::max(needed, 2 * undostatelist.capacity()));
}

void UndoStore::append(undostateT&& s)
{
  droptail();
  undostatelist.push_back(std::move(s));
  int snapshots = 0;
  for (const auto& st : undostatelist) snapshots += st.wholegrid ? 1 : 0;
  // Once the oldest snapshot goes, the cell states left at the front have no grid to build on, so
  // canundo stops at the oldest snapshot kept.
  if (snapshots > maxsnapshots) {
    // Drop from the front up to and including the oldest snapshot; the cell states after it stay.
    bool removed = false;
    while (!removed && !undostatelist.empty()) {
      removed = undostatelist.front().wholegrid;
      dispose_undostate(0);
    }
  }
  undopt = static_cast<int>(undostatelist.size()) - 1;
}

void UndoStore::undosave(bool bound)
{
  if (!doundo) return;
  undostateT s = newstate(true);
  if (bound) boundgrid(sheet, s.maxrow, s.maxcol);
  s.cells = sheet.grid();
  makeroom();
  append(std::move(s));
  if (first) first = false;
  else sheet.dirtyflag = true;
}

void UndoStore::commit(SheetGrid g, bool bound, const std::optional<SheetFile>& file)
{
  const Paused paused(*this);
  // If the caller had already paused recording, the change goes in without a state and the redo
  // tail stays.
  if (!paused.recording()) {
    sheet.setgrid(std::move(g));
    if (file) showfile(*file);
    sheet.dirtyflag = true;
    return;
  }
  undostateT s = newstate(true);
  // newstate measured the old sheet, as g is not in place yet, so the size and extent are taken
  // from g.
  s.rowcount = g.rowcount();
  s.colcount = g.colcount();
  s.maxrow = s.rowcount - 1;
  s.maxcol = s.colcount - 1;
  if (file) {
    s.formcaption = file->caption;
    s.pathname = file->path;
    s.ownformat = file->ownformat;
  }
  s.cells = g;
  makeroom();
  // Nothing below takes memory of its own: the grid moves in and the state moves into the room.
  sheet.setgrid(std::move(g));
  if (file) showfile(*file);
  // Has to follow setgrid, because the extent is found from the sheet and not from g.
  if (bound) boundgrid(sheet, s.maxrow, s.maxcol);
  append(std::move(s));
  first = false;
  sheet.dirtyflag = true;
}

void UndoStore::renamecurrent()
{
  if (undopt < 0 || undopt >= static_cast<int>(undostatelist.size())) return;
  const undostateT now = newstate(false);
  undostateT& s = undostatelist[static_cast<std::size_t>(undopt)];
  s.formcaption = now.formcaption;
  s.pathname = now.pathname;
  s.ownformat = now.ownformat;
}

void UndoStore::recordcell(int r, int c)
{
  undostateT s = newstate(false);
  s.cellrow = r;
  s.cellcol = c;
  s.cellstring = sheet.cell(r, c);
  makeroom();
  append(std::move(s));
  sheet.dirtyflag = true;
}

bool UndoStore::canundo() const
{
  for (int k = undopt - 1; k >= 0; --k)
    if (undostatelist[static_cast<std::size_t>(k)].wholegrid) return true;
  return false;
}

void UndoStore::restorefile(const undostateT& s)
{
  // Back to another file's data: that file was not saved with what the sheet shows now.
  if ((path && *path != s.pathname) || (ownformat && *ownformat != s.ownformat)) sheet.dirtyflag = true;
  // Comes after the test above, which needs the old path and flag that showfile overwrites.
  showfile(SheetFile{s.formcaption, s.pathname, s.ownformat});
}

void UndoStore::showfile(const SheetFile& file)
{
  if (path) *path = file.path;
  if (ownformat) *ownformat = file.ownformat;
  sheet.setcaption(file.caption);
}

void UndoStore::undo()
{
  if (undopt <= 0 || !canundo()) {
    dialogs().error(QStringLiteral("Cannot undo"));
    return;
  }
  // With undopt at 5 and the nearest snapshot at 2, states 3 and 4 are replayed and state 4 is
  // shown. canundo has already found a snapshot, so the walk ends before index -1.
  int k = undopt - 1;
  while (!undostatelist[static_cast<std::size_t>(k)].wholegrid) --k;
  // The nearest snapshot and the cell states after it, built aside.
  const undostateT& base = undostatelist[static_cast<std::size_t>(k)];
  SheetGrid g = base.cells;
  for (int i = k + 1; i <= undopt - 1; ++i) {
    const undostateT& s = undostatelist[static_cast<std::size_t>(i)];
    const QByteArray text = s.cellstring.toUtf8();
    g.setcell(s.cellrow, s.cellcol, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  }
  const Paused paused(*this);
  sheet.setgrid(std::move(g));
  --undopt;
  restorefile(base);
  sheet.requestscroll(base.cursrow, base.curscol);
}

void UndoStore::redo()
{
  if (!canredo()) {
    dialogs().error(QStringLiteral("Cannot redo"));
    return;
  }
  const undostateT& s = undostatelist[static_cast<std::size_t>(undopt + 1)];
  // The sheet shows state undopt, so a cell state needs only its own size and text applied on top.
  SheetGrid g = s.wholegrid ? s.cells : sheet.grid();
  if (!s.wholegrid) {
    // A cell state carries the grid's size and caption too.
    g.resize(std::max(s.rowcount, 1), std::max(s.colcount, 1));
    const QByteArray text = s.cellstring.toUtf8();
    g.setcell(s.cellrow, s.cellcol, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  }
  const Paused paused(*this);
  sheet.setgrid(std::move(g));
  ++undopt;
  restorefile(s);
  if (s.wholegrid) sheet.requestscroll(s.cursrow, s.curscol);
}
