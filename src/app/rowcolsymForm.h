#pragma once
// "Row colors/symbols": one colour and one symbol per group of the selection, written into the
// rows of the sheet (workbench/rowcolsym.h), and the pictures of the image symbols "Image 1" to
// "Image 8", which the main window keeps for the whole run.

#include <QWidget>
#include <array>

#include "workbench/selectionreaders.h"

class QLabel;
class QPushButton;
class QTableWidget;

class TrowcolsymForm : public QWidget {
  Q_OBJECT
public:
  explicit TrowcolsymForm(QWidget* owner);
  ~TrowcolsymForm() override;

  // Reads the selection, fills the grid with its groups and shows the dialog.
  void execute();
  // After an edit of grid cell (col, row): every group's colour and symbol go into the sheet.
  void symGridCellEditDone(int col, int row);
  // Loads picture file fname as image symbol num (1 to 8); a file that cannot be read leaves the
  // symbol without picture and file name.
  void openimage(const QString& fname, int num);
  void closeButtonClick();

  QLabel* Label2;
  QTableWidget* symGrid;
  QLabel* loadLabel;
  std::array<QPushButton*, 8> imageButtons{};   // imageButton1 .. imageButton8
  QPushButton* closeButton;
  TmyarrayP arr = nullptr;

private:
  void imageButtonClick(int num);
  void showpicture(int num);
  void fillgrid();
  bool filling = false;
};
