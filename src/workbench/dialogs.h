#pragma once
// Every message, question, input box, file dialog and print dialog goes through this interface,
// so that all of the program runs headless: the program installs the Qt implementation, tests a
// scripted one.

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Dialogs {
public:
  enum class Kind { Error, Warning, Information };
  enum class Answer { Yes, No, Cancel };
  enum class PrintResult { Printed, Cancelled, Failed };

  virtual ~Dialogs() = default;

  // A modal message with one OK button.
  virtual void message(Kind kind, const QString& text) = 0;
  void error(const QString& text) { message(Kind::Error, text); }
  void information(const QString& text) { message(Kind::Information, text); }
  void warning(const QString& text) { message(Kind::Warning, text); }

  // A question with Yes and No; true for Yes. `preset` is the default button, the one that Enter
  // presses (Yes unless a question says otherwise).
  virtual bool confirm(const QString& text, Answer preset) = 0;
  bool confirm(const QString& text) { return confirm(text, Answer::Yes); }
  // A question with Yes, No and Cancel, `preset` its default button.
  virtual Answer askYesNoCancel(const QString& text, Answer preset) = 0;
  Answer askYesNoCancel(const QString& text) { return askYesNoCancel(text, Answer::Yes); }
  // A one-line input box; nothing when cancelled.
  virtual std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
  // File dialogs: the chosen path, or an empty string when cancelled. `filter` uses Qt's filter
  // syntax ("Data files (*.dat);;All files (*)"); `selectedFilter` gets the chosen entry.
  virtual QString openFileName(const QString& caption, const QString& filter, QString* selectedFilter = nullptr) = 0;
  virtual QString saveFileName(const QString& caption, const QString& filter, const QString& suggestedName,
                               QString* selectedFilter = nullptr) = 0;
  // Shows the print dialog and prints the image on one page where printplacement (printing.h)
  // puts it. A failed job is aborted and reported as Failed, for the caller to say so.
  virtual PrintResult printImage(const QImage& image, const QString& jobName) = 0;
};

// The installed implementation (never null once the program or a test has started). Off the UI
// thread, where no dialog can show, a message goes with the library's messages (a background task
// shows them when it ends) and every question is answered as cancelled.
Dialogs& dialogs();
// Installs an implementation and returns the previous one.
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> impl);

// Routes the numerical library's hooks through the Qt world: library messages to an error dialog
// on the UI thread (collected inside background tasks, logged elsewhere), diagnostics to the log.
void installLibraryHooks();

// The diagnostics log: lines kept in memory (the last few thousand) and written to stderr.
QStringList recentLogLines();
