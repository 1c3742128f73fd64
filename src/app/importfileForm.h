#pragma once
// "Import text file": a file that no reader takes, offered as delimited text. The user says where
// names and attributes stand and what separates the fields; "Import" replaces the sheet.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "app/importchoices.h"
#include "fileformats/textimport.h"

class QLabel;
class QProgressBar;
class QTableWidget;
class TaskRunner;

class TimportfileForm : public ImportChoicesDialog {
  Q_OBJECT
public:
  explicit TimportfileForm(QWidget* owner = nullptr);

  // Reads the file (or takes the bytes already read), takes the choices its whole text shows and
  // shows the dialog (not modally). A file of more work than a blink's (more than `atoncebytes`,
  // or more than `atoncefields` fields however few its bytes: a line of 400,000) shows its first
  // lines at once and is judged whole in a task, with progress, which then sets the choices the
  // whole text shows (unless the user has chosen meanwhile) and fills in the notes; its import runs
  // in a task too, which Cancel stops, the sheet as it was.
  static inline qsizetype atoncebytes = 4 << 20;
  static inline qsizetype atoncefields = 100000;
  void execute(const QString& fname);
  void execute(const QString& fname, const QByteArray& content);
  // The choices of the three groups.
  TextImportChoice choice() const;
  // A task judges the whole file, or imports it.
  bool judging() const;
  bool importing() const;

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
  QProgressBar* progressBar;

  void okButtonClick();
  void cancelButtonClick();

private:
  void showpreview();
  void judge();
  void startimport();
  void setchoice(const TextImportChoice& c);
  void fillpreview(const SheetGrid& g, int top, int left);
  std::array<std::optional<TextShape>, std::size(separatorbuttons)> shapes;   // the whole text's, by separator
  // A large file: its bytes, its first lines and their shapes until the whole text is judged,
  // and the notes of the choices judged so far.
  bool large = false;
  QByteArray bytes;
  TextLines head;
  std::array<std::optional<TextShape>, std::size(separatorbuttons)> headshapes;
  std::shared_ptr<const TextLines> whole;
  std::map<int, QStringList> judgednotes;
  bool chosen = false;   // the user changed a choice since the file was opened
  bool choosing = false;   // the dialog sets the choices itself
  TaskRunner* judgerunner;
  TaskRunner* importrunner;

protected:
  // However it closes, the dialog leaves the open windows and is freed.
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
};
