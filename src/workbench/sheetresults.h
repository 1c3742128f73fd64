#pragma once
// What every command that writes computed numbers into the data sheet shares: the results go into
// a copy of the sheet's cells, and only when every one of them is a finite number does the copy
// take the sheet's place, as one change (the changed mark set, one undo state). Otherwise nothing
// is written and the user is told once.
//
// A command makes its SheetResults before it computes: from then on the library's messages are
// gathered and each distinct one is shown once when the SheetResults goes, so that a routine that
// fails at every step of a loop is reported once; a refused commit forgets them, its message
// being the one the command shows. A background task makes its SheetResults on a copy of the
// sheet's cells and finishes it; its publisher then puts grid() in place with UndoStore::commit.

#include <cmath>

#include "numerics/hooks.h"
#include "workbench/sheetgrid.h"

struct Workbook;

class SheetResults {
public:
  explicit SheetResults(Workbook& book);
  // In a task: the results go into `cells`, a copy of the sheet's cells the task was given.
  explicit SheetResults(SheetGrid cells);
  SheetResults(const SheetResults&) = delete;
  SheetResults& operator=(const SheetResults&) = delete;

  // The copy being written: what is not a computed number (names, types, "?") goes here directly.
  SheetGrid& grid() { return g; }
  // Cell (r, c) := x in the general format with `digits` significant digits (and at least
  // `expdigits` exponent digits) and the program's decimal separator; a result that is not finite
  // is noted instead and refuses the command at commit.
  void put(int r, int c, double x, int digits = 15, int expdigits = 0);
  // Notes a result that reaches the copy by other means (a writer of whole blocks).
  void note(double x)
  {
    if (!std::isfinite(x)) finite = false;
  }
  bool allfinite() const { return finite; }
  // The copy into the sheet and true; or, when a result was not finite, false after the one
  // message (beyondrangemessage) with the sheet as it was.
  bool commit();
  // What commit checks, without the write (a task's results): true when every result was
  // finite, else false after the one message.
  bool finish();

private:
  CommandMessages messages;   // first made, last gone
  Workbook* book = nullptr;
  SheetGrid g;
  bool finite = true;
};
