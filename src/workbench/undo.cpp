#include "workbench/undo.h"

#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"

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

void UndoStore::dispose_undostate(int index)
{
  if (index < 0 || index >= static_cast<int>(undostatelist.size())) return;
  undostatelist.erase(undostatelist.begin() + index);
}

void UndoStore::undosave(bool bound)
{
  if (!doundo) return;
  undostateT s = newstate(true);
  if (bound) boundgrid(sheet, s.maxrow, s.maxcol);
  s.cells = sheet.grid();
  droptail();
  undostatelist.push_back(std::move(s));
  int snapshots = 0;
  for (const auto& st : undostatelist) snapshots += st.wholegrid ? 1 : 0;
  if (snapshots > maxsnapshots) {
    // Drop from the front up to and including the oldest snapshot; the cell states after it stay.
    bool removed = false;
    while (!removed && !undostatelist.empty()) {
      removed = undostatelist.front().wholegrid;
      dispose_undostate(0);
    }
  }
  undopt = static_cast<int>(undostatelist.size()) - 1;
  if (first) first = false;
  else sheet.dirtyflag = true;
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
  droptail();
  undostatelist.push_back(std::move(s));
  undopt = static_cast<int>(undostatelist.size()) - 1;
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
  sheet.setcaption(s.formcaption);
  if (path) *path = s.pathname;
  if (ownformat) *ownformat = s.ownformat;
}

void UndoStore::restore(const undostateT& s)
{
  sheet.setgrid(s.cells);
  restorefile(s);
  sheet.requestscroll(s.cursrow, s.curscol);
}

void UndoStore::undo()
{
  if (undopt <= 0 || !canundo()) {
    dialogs().error(QStringLiteral("Cannot undo"));
    return;
  }
  doundo = false;
  sheet.beginbatch();
  int k = undopt - 1;
  while (!undostatelist[static_cast<std::size_t>(k)].wholegrid) --k;
  restore(undostatelist[static_cast<std::size_t>(k)]);
  for (int i = k + 1; i <= undopt - 1; ++i) {
    const undostateT& s = undostatelist[static_cast<std::size_t>(i)];
    sheet.setcell(s.cellrow, s.cellcol, s.cellstring);
  }
  --undopt;
  sheet.endbatch();
  doundo = true;
}

void UndoStore::redo()
{
  if (!canredo()) {
    dialogs().error(QStringLiteral("Cannot redo"));
    return;
  }
  sheet.beginbatch();
  doundo = false;
  const undostateT& s = undostatelist[static_cast<std::size_t>(undopt + 1)];
  if (s.wholegrid) {
    restore(s);
  } else {
    sheet.setsize(s.rowcount, s.colcount);
    restorefile(s);
    sheet.setcell(s.cellrow, s.cellcol, s.cellstring);
  }
  ++undopt;
  sheet.endbatch();
  doundo = true;
}
