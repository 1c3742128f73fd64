#pragma once
// "Remove uninformative rows/columns": tick the kinds of rows and columns to delete from the whole
// sheet; "Remove" deletes them (workbench/sheetremove.h) and closes the dialog.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

class TremovenodataForm : public QWidget {
  Q_OBJECT
public:
  explicit TremovenodataForm(QWidget* owner);

  // Shows the dialog; reads nothing.
  void execute();
  void computeButtonClick();
  void closeButtonClick();

  QLabel* Label1;
  QCheckBox* allzerorowCheck;
  QCheckBox* allmissrowCheck;
  QCheckBox* singletonrowCheck;
  QCheckBox* constantrowCheck;
  QCheckBox* allzerocolumnCheck;
  QCheckBox* allmisscolumnCheck;
  QCheckBox* singletoncolumnCheck;
  QCheckBox* constantcolumnCheck;
  QPushButton* closeButton;
  QPushButton* computeButton;
};
