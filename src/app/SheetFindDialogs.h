#pragma once
// The data sheet's find and replace dialogs. They hold the search options and tell the main
// window when a button is pressed; the main window searches.

#include <QDialog>

#include "workbench/sheetcommands.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class SheetFindDialog : public QDialog {
  Q_OBJECT
public:
  explicit SheetFindDialog(QWidget* parent = nullptr);

  QString findtext() const;
  FindOptions options() const;
  bool closeiffound() const;
  // The texts searched for before, offered in the drop-down.
  void sethistory(const QStringList& texts);

  QComboBox* findEdit = nullptr;
  QCheckBox* caseCheck = nullptr;
  QCheckBox* wholeCheck = nullptr;
  QCheckBox* closeCheck = nullptr;
  QPushButton* findButton = nullptr;
  QPushButton* previousButton = nullptr;
  QPushButton* closeButton = nullptr;

signals:
  void find();
  void findPrevious();
};

class SheetReplaceDialog : public QDialog {
  Q_OBJECT
public:
  explicit SheetReplaceDialog(QWidget* parent = nullptr);

  QString findtext() const;
  QString replacetext() const;
  FindOptions options() const;
  void sethistory(const QStringList& texts);

  QComboBox* findEdit = nullptr;
  QComboBox* replaceEdit = nullptr;
  QCheckBox* caseCheck = nullptr;
  QCheckBox* wholeCheck = nullptr;
  QPushButton* replaceButton = nullptr;
  QPushButton* closeButton = nullptr;

signals:
  void replace();
};
