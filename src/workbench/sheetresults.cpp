/*
 * Formats computed numbers into a private copy of the sheet's cells, which replaces the sheet only
 * if no infinite or NaN result was noted.
 */
#include "workbench/sheetresults.h"

#include <string_view>

#include "numerics/numbers.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"
#include "workbench/workbook.h"

SheetResults::SheetResults(Workbook& book) : book(&book), g(book.sheet.grid()) {}

// `book` stays null here, so such an object ends with finish(); commit() needs the workbook.
SheetResults::SheetResults(SheetGrid cells) : g(std::move(cells)) {}

void SheetResults::put(int r, int c, double x, int digits, int expdigits)
{
  note(x);
  // A refused command writes nothing, so there is no need to format the rest.
  if (!finite) return;
  char buf[formatgeneralsize];
  const int len = formatgeneralto(buf, x + 0.0, digits, decimalseparator(), expdigits);   // never "-0"
  g.setcell(r, c, std::string_view(buf, static_cast<std::size_t>(len)));
}

bool SheetResults::finish()
{
  if (finite) return true;
  messages.discard();
  dialogs().error(beyondrangemessage());
  return false;
}

bool SheetResults::commit()
{
  if (!finish()) return false;
  // The cells are moved out, so grid() no longer holds the results afterwards.
  book->undostore.commit(std::move(g), true);
  return true;
}
