#pragma once
// "Import text file": a file that no reader takes, offered as delimited text. The user says where
// names and attributes stand and what separates the fields; "Import" replaces the sheet.

#include <QDialog>
#include <QString>

#include "fileformats/textimport.h"

#include "app/importchoices.h"

class QPushButton;
class QRadioButton;

class TimportfileForm : public QDialog {
  Q_OBJECT
public:
  explicit TimportfileForm(QWidget* owner = nullptr);

  // Reads the lines of the file and shows the dialog (not modally).
  void execute(const QString& fname);
  // The choices of the three groups.
  TextImportChoice choice() const;

  QString filename;
  TextLines slist;

  ImportChoiceGroups groups;
  QRadioButton* norowRadio;
  QRadioButton* rownameRadio;
  QRadioButton* rowsymRadio;
  QRadioButton* rowcolorRadio;
  QRadioButton* nocolumnRadio;
  QRadioButton* columnnameRadio;
  QRadioButton* columntypeRadio;
  QRadioButton* tabRadio;
  QRadioButton* whitespaceRadio;
  QRadioButton* commaRadio;
  QPushButton* okButton;
  QPushButton* cancelButton;

  void okButtonClick();
  void cancelButtonClick();

protected:
  // However it closes, the dialog leaves the open windows and is freed.
  void closeEvent(QCloseEvent* event) override;
  void reject() override { close(); }
};
