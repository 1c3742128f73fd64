#pragma once
// The main window: the data sheet with its toolbar, the selection readers every analysis calls,
// undo and redo, printing of window contents, and the question about unsaved changes.

#include <QMainWindow>
#include <QString>
#include <functional>

#include "fileformats/savefile.h"
#include "widgets/sheethost.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheettransforms.h"
#include "workbench/taskrunner.h"
#include "workbench/workbook.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QItemSelection;
class QItemSelectionRange;
class QLabel;
class QMimeData;
class QAction;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class TaskRunner;
struct OpenedFile;
class QTableView;
class QToolBar;
class SheetPanes;
class SheetFindDialog;
class SheetReplaceDialog;

class TmainForm : public QMainWindow, public SheetHost {
  Q_OBJECT
public:
  explicit TmainForm(QWidget* parent = nullptr);
  ~TmainForm() override;

  // The selection readers (see workbench/selectionreaders.h): they read the sheet's current selection.
  bool getarray(TmyarrayP& arr, bool acceptempty) override;
  bool getcolumns(TcolumnsP& columns) override;
  int boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) override;
  void boundgrid(int& maxrow, int& maxcol) { ::boundgrid(sheet, maxrow, maxcol); }
  static QString validsymbol(const QString& s);
  // The selection as the readers see it, in grid coordinates.
  SheetSelection selection() const override;
  std::shared_ptr<const DataSheet> sheetcopy() const override;
  QString celltext(int r, int c) const override;
  // Selects grid cells from (top, left) to (bottom, right) as a cell range; whole grid columns
  // as by clicking their headers (with Ctrl for the second and later); whole grid rows likewise.
  void selectrange(int top, int left, int bottom, int right);
  void selectcolumns(const std::vector<int>& gridcolumns);
  void selectrows(const std::vector<int>& gridrows);

  // Undo history (workbench/undo.h).
  void undosave(bool bound) { workbook.undostore.undosave(bound); }
  void undo() { workbook.undostore.undo(); }
  void redo() { workbook.undostore.redo(); }

  // Prints a picture of `layout` (any widget of a window) on one page, through the print dialog.
  void printform(QWidget* layout) override;

  // The sheet reset and the number normaliser, as the file commands call them.
  void initializeGrid();
  static void changecommas(QString& s);
  // Repairs row attributes and column types after a read (fileformats/datafile.h).
  void fixgrid();

  // The "File" commands.
  void MenuNewClick();
  void MenuOpenClick();
  void MenuSaveClick();
  void MenuSaveAsClick();
  void MenuExitClick();
  // Reads a data file into the sheet; on failure one message and nothing changes. A file larger
  // than `largefilebytes` is read in a task while a modal progress window offers Cancel, which
  // leaves the sheet as it was.
  static inline qint64 largefilebytes = 4 << 20;
  void openfile(const QString& fname);
  // A file is being read, or a long sheet command (Paste, Copy, Sort) runs, in a task.
  bool opening() const;
  // Sheet commands on more than this many cells (characters of pasted text) run their long part
  // in a task behind the same progress window, whose Cancel leaves the sheet, its history and the
  // clipboard as they were.
  static inline long long largesheetwork = 200'000;
  // A command of the Transform menu that rewrites the selected numbers where they stand: on a large
  // sheet in a sheet task as above, else at once.
  void transformcommand(const QString& label, SheetTransformWork work);
  // The runner of a sheet command's long part: the sheet task on a large sheet, else none (at once).
  SheetRunner sheetrunner();
  // Writes the own data file: 0 when written, 1 after a message.
  int writeQarn(const QString& filename);
  // The foreign writers of "Save as ...", each 0 when written, 1 after a message.
  int writeText(const QString& filename);
  int writeExcel(const QString& filename);
  int writeRTF(const QString& filename);
  int writeRASC(const QString& filename);
  // Offers a file that no reader takes in the text-import dialog (`content`: its bytes, when
  // already read).
  void readtextfile(const QString& fname, const QByteArray& content = {});
  int writeNexus(const QString& filename);
  int writeTPS(const QString& filename);
  int writeNTSYS(const QString& filename);
  int writeFASTA(const QString& filename);
  // Files dragged onto the sheet: accepted as a move; a drop opens the first file.
  bool MainGridDragOver(const QMimeData* data, Qt::DropAction& operation);
  void MainGridDragDrop(const QMimeData* data);
  // The widths of the sheet's columns, by grid column.
  std::vector<int> columnwidths() const;

  // The menu item named `field` (menudispatch.h), or null.
  QAction* menuitem(const QString& field) const;

  // The data, its history and the state shared with other windows.
  Workbook workbook;
  DataSheet& sheet;
  bool& dirtyflag;
  QString& PathName;
  QString& opendir;
  QString& savedir;
  int& dictionarynum;
  QStringList& dictionarycode;
  QStringList& dictionaryname;
  SymbolPicturesP& symbitmaps;
  std::array<QString, 9>& symbitmapnames;
  std::vector<std::vector<int>>& landmarkpolygons;
  // Commands that write many cells switch recording off while they work (workbench/undo.h).
  bool& doundo;
  bool pasting = false;
  int findstartcol = 4;
  int findstartrow = 3;
  QStringList findhistory;   // the find texts offered by the replace dialog

  // Controls.
  QTableView* MainGrid = nullptr;
  QMenuBar* MainMenu = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QGroupBox* gridGroupBox = nullptr;
  QCheckBox* rowAttribCheck = nullptr;
  QCheckBox* colAttribCheck = nullptr;
  QGroupBox* selGroup = nullptr;
  QRadioButton* selectRadio = nullptr;
  QRadioButton* dragRadio = nullptr;
  QGroupBox* viewGroupBox = nullptr;
  QCheckBox* bandCheck = nullptr;
  QCheckBox* squareCheck = nullptr;
  QPushButton* recoverButton = nullptr;
  QComboBox* decimalCombo = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* editGroupBox = nullptr;
  QPushButton* cutButton = nullptr;
  QPushButton* copyButton = nullptr;
  QPushButton* pasteButton = nullptr;
  QPushButton* selectallButton = nullptr;
  QMenu* editMenu = nullptr;
  // The file was read or written as the own data format, so "Save" may write it back as such.
  bool& pathisqarn;

  // Toolbar handlers.
  void rowAttribCheckChange();
  void colAttribCheckChange();
  void selectRadioChange();
  void dragRadioChange();
  void cutButtonClick();
  void copyButtonClick();
  void pasteButtonClick();
  void selectallButtonClick();
  void bandCheckChange();
  void squareCheckChange();
  void recoverButtonClick();
  void decimalComboChange();

  // The editing commands of the "Edit" menu and its "Rearrange" sub-menu (workbench/sheetcommands.h,
  // workbench/rearrange.h), and the find and replace dialogs.
  void MenuItemCutClick();
  void MenuItemCopyClick();
  void MenuItemPasteClick();
  void MenuItemSelallClick();
  void MenuItemInsertrowsClick();
  void MenuItemInsertcolsClick();
  void MenuItemRemoveClick();
  void MenuItemFillClick();
  void MenuItemFindClick();
  void MenuItemReplaceClick();
  void sortascMenuItemClick();
  void MenuItemSortdescClick();
  void MenuItemTransposeClick();
  void MenuItemGroupcolMultiClick();
  void MenuItemGrouprowMultivarClick();
  void MenuItemNomtoContingClick();
  void MenuItemStackGroupsClick();
  void MenuItemValuePairsClick();
  void FindDialog1Find();
  void FindDialog1FindPrevious();
  void ReplaceDialog1Replace();
  SheetFindDialog* FindDialog1 = nullptr;
  SheetReplaceDialog* ReplaceDialog1 = nullptr;

  // Asked before the window closes: false keeps it open.
  void FormCloseQuery(bool& CanClose);

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  void createtoolbar();
  void createmenus();
  void sheetreset();
  void findcell(bool forward);
  void showfound(int col, int row);
  // Asks before unsaved changes are replaced by another file; true to go on.
  bool discardchanges();
  void openinbackground(const QString& fname);
  // The progress window of a sheet task, shown with `label`; false when another one runs.
  bool startsheettask(const QString& label, bool measured, TaskRunner::Work work);
  // Runs a sheet command's work (sheetcommands.h) on a copy of the grid in a task, and puts its
  // result in place if the sheet is still that grid.
  // `then` follows a change that was put in place.
  void sheetworkintask(const QString& label, std::function<SheetWork(SheetGrid, const SheetKeepgoing&)> work,
                       std::function<void()> then = {});
  void sortrows(bool descending);
  // Saves in the own format, on a large sheet in a sheet task; `saved` runs once it is written.
  void saveqarn(const QString& name, std::function<void()> saved);
  // A large sheet in another format: its bytes made and written in a task from a copy of the sheet.
  void savebytes(const QString& name, SheetBytes bytes, std::function<void()> saved);
  void opened(const OpenedFile& opened);
  TaskRunner* openrunner = nullptr;
  QProgressDialog* openprogress = nullptr;

  // The mode the grid's selection has: the one the last click set while the blocks keep its shape
  // (whole columns, whole rows), else the cell range.
  SelectionMode selectionshape(const QItemSelection& ranges) const;
  // The one rectangle of the cell-range mode: the block holding the current cell (the one marked
  // last), or that cell alone.
  QItemSelectionRange rangeblock(const QItemSelection& ranges) const;
  void keeponerectangle();

  SheetPanes* panes = nullptr;
  SelectionMode selmode = SelectionMode::CellRange;
};
