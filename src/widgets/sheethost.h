#pragma once
// What the windows of the kit, the plots and the analyses need of the main window: the selection
// readers (workbench/selectionreaders.h) and printing. TmainForm implements it; windows reach it through
// `mainForm`, which is null before the main window exists and after it is gone.

#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

#include <QString>
#include <memory>

class QWidget;

class SheetHost {
public:
  virtual bool getarray(TmyarrayP& arr, bool acceptempty) = 0;
  virtual bool getcolumns(TcolumnsP& columns) = 0;
  void getgroups_ascolumns(TcolumnsP srcols, TcolumnsP& destcols) { ::getgroups_ascolumns(srcols, destcols); }
  void freearray(TmyarrayP& arr) { ::freearray(arr); }
  void freecolumns(TcolumnsP& columns) { ::freecolumns(columns); }
  virtual int boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) = 0;
  // The selection as the readers see it, in grid coordinates.
  virtual SheetSelection selection() const = 0;
  // The sheet as it is now, for a background task to read the selection from (getarray on it and
  // selection()); the copy shares the cells.
  virtual std::shared_ptr<const DataSheet> sheetcopy() const = 0;
  // The text of a cell in grid coordinates (data from column 4, row 3), empty outside the sheet.
  virtual QString celltext(int r, int c) const = 0;
  // Prints a picture of `layout` (any widget of a window) on one page, through the print dialog.
  virtual void printform(QWidget* layout) = 0;

protected:
  ~SheetHost() = default;
};

extern SheetHost* mainForm;
