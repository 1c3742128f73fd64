#pragma once
// "Import text file": a file that no reader takes, offered as delimited text. The user says where
// names and attributes stand and what separates the fields; "Import" replaces the sheet.

#include <QString>
#include <array>
#include <optional>

#include "app/importchoices.h"
#include "fileformats/textimport.h"

class QLabel;
class QTableWidget;

class TimportfileForm : public ImportChoicesDialog {
  Q_OBJECT
public:
  explicit TimportfileForm(QWidget* owner = nullptr);

  // Reads the file (or takes the bytes already read), takes the choices its whole text shows and
  // shows the dialog (not modally).
  void execute(const QString& fname);
  void execute(const QString& fname, const QByteArray& content);
  // The choices of the three groups.
  TextImportChoice choice() const;

  QString filename;
  TextLines slist;

  QRadioButton* tabRadio;
  QRadioButton* whitespaceRadio;
  QRadioButton* commaRadio;
  QRadioButton* semicolonRadio;
  // The file's name, its first lines as the choices put them on the sheet (the names, the first
  // rows and the sheet's first 30 columns), and what the import will say of the whole file under
  // the choices (lines that differ from the rest, numbers that look grouped), shown before it.
  QLabel* fileLabel;
  QTableWidget* previewGrid;
  QLabel* notesLabel;

  void okButtonClick();
  void cancelButtonClick();

private:
  void showpreview();
  std::array<std::optional<TextShape>, std::size(separatorbuttons)> shapes;   // the whole text's, by separator

protected:
  // However it closes, the dialog leaves the open windows and is freed.
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
};
