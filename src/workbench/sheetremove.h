#pragma once
// Removing uninformative rows and columns: deletes every data column and then every data row of
// the whole sheet that matches a chosen kind, whatever is selected. The cells are read as they
// stand: "?" is missing, text the number parser accepts with the program's decimal separator is
// a number, any other text is a label; empty cells do not count.

struct Workbook;

struct RemoveKinds {
  bool allzero = false;      // no known cell other than the number 0
  bool allmissing = false;   // no known cell
  bool singleton = false;    // exactly one known cell other than the number 0
  bool constant = false;     // every number the same; without numbers, every label the same
};

// Columns first, then rows over the columns that remain; lines without any non-empty cell stay.
// Records one undo state of the whole grid and sets the dirty flag, also when nothing matched.
void removeuninformative(Workbook& book, const RemoveKinds& rows, const RemoveKinds& columns);
