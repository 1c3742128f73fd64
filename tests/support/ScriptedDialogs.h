#pragma once
// The Dialogs of the tests: records every message and question, and answers from queues that a
// test fills beforehand. An empty queue answers No / Cancel / nothing, or with `pressEnter` the
// question's default button.

#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>

#include "workbench/dialogs.h"

class ScriptedDialogs final : public Dialogs {
public:
  struct Shown {
    Kind kind;
    QString text;
  };

  std::vector<Shown> messages;   // every message shown, in order
  QStringList questions;         // every confirm / Yes-No-Cancel / input prompt, in order
  std::vector<Answer> presets;   // the default button of every confirm and Yes-No-Cancel, in order
  bool pressEnter = false;       // an empty queue answers a question with its default button
  std::deque<bool> confirmAnswers;
  std::deque<Answer> yesNoCancelAnswers;
  std::deque<QString> inputAnswers;   // a null QString() cancels the box
  std::deque<QString> fileNames;   // answers of open and save dialogs
  std::deque<QString> selectedFilters;   // the filter entries chosen in them (none: the first)
  QStringList suggestedNames;   // the names the save dialogs proposed, in order
  QStringList offeredFilters;   // the filters the save dialogs offered, in order
  std::vector<QImage> printed;
  bool printAccepted = true;
  bool printFails = false;   // the accepted job fails

  void message(Kind kind, const QString& text) override { messages.push_back({kind, text}); }
  using Dialogs::askYesNoCancel;
  using Dialogs::confirm;
  bool confirm(const QString& text, Answer preset) override;
  Answer askYesNoCancel(const QString& text, Answer preset) override;
  std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) override;
  QString openFileName(const QString& caption, const QString& filter, QString* selectedFilter) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& suggestedName,
                       QString* selectedFilter) override;
  PrintResult printImage(const QImage& image, const QString& jobName) override;

  // The texts of the messages shown so far; and forget everything recorded.
  QStringList messageTexts() const;
  void clear();
};

// The scripted dialogs that the test main installed.
ScriptedDialogs& scripted();
