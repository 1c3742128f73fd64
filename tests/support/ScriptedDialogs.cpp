/*
 * Each dialog call notes what it was asked in a list the test can read afterwards, then takes its
 * reply from the front of a queue the test filled. Printing has no queue: two flags decide its
 * outcome. Replies are used up in call order, so one left over would answer a later dialog.
 * clear() empties lists and queues and resets the flags.
 */
#include "ScriptedDialogs.h"

namespace {
template <class T>
T takeFront(std::deque<T>& queue, T fallback)
{
  if (queue.empty()) return fallback;
  T v = std::move(queue.front());
  queue.pop_front();
  return v;
}
} // namespace

bool ScriptedDialogs::confirm(const QString& text, Answer preset)
{
  questions << text;
  presets.push_back(preset);
  // A queued answer wins over the preset. With the queue empty and pressEnter set, a preset of Yes
  // gives true and any other gives false.
  return takeFront(confirmAnswers, pressEnter ? preset == Answer::Yes : false);
}

Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString& text, Answer preset)
{
  questions << text;
  presets.push_back(preset);
  return takeFront(yesNoCancelAnswers, pressEnter ? preset : Answer::Cancel);
}

std::optional<QString> ScriptedDialogs::input(const QString&, const QString& prompt, const QString&)
{
  questions << prompt;
  const QString answer = takeFront(inputAnswers, QString());
  // Only a null string cancels; a queued "" is not null and is returned as an answer.
  if (answer.isNull()) return std::nullopt;
  return answer;
}

QString ScriptedDialogs::openFileName(const QString&, const QString&, QString* selectedFilter)
{
  // Open and save dialogs share this queue, and an entry is taken even when the caller passes no
  // selectedFilter.
  const QString filter = takeFront(selectedFilters, QString());
  if (selectedFilter) *selectedFilter = filter;
  return takeFront(fileNames, QString());
}

QString ScriptedDialogs::saveFileName(const QString&, const QString& offered, const QString& suggestedName, QString* selectedFilter)
{
  suggestedNames << suggestedName;
  offeredFilters << offered;
  const QString filter = takeFront(selectedFilters, QString());
  if (selectedFilter) *selectedFilter = filter;
  return takeFront(fileNames, QString());
}

Dialogs::PrintResult ScriptedDialogs::printImage(const QImage& image, const QString&)
{
  if (!printAccepted) return PrintResult::Cancelled;
  if (printFails) return PrintResult::Failed;
  printed.push_back(image);
  return PrintResult::Printed;
}

QStringList ScriptedDialogs::messageTexts() const
{
  QStringList out;
  for (const auto& m : messages) out << m.text;
  return out;
}

void ScriptedDialogs::clear()
{
  messages.clear();
  questions.clear();
  presets.clear();
  pressEnter = false;
  confirmAnswers.clear();
  yesNoCancelAnswers.clear();
  inputAnswers.clear();
  fileNames.clear();
  selectedFilters.clear();
  suggestedNames.clear();
  offeredFilters.clear();
  printed.clear();
  printAccepted = true;
  printFails = false;
}
