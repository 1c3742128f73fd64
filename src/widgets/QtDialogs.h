/*
 * Declares the on-screen implementation of Dialogs; it keeps no state, so nothing carries over
 * from one call to the next.
 */
#pragma once
// The Dialogs of the running program: Qt's message boxes, input and file dialogs and printer.

#include "workbench/dialogs.h"

class QtDialogs final : public Dialogs {
public:
  void message(Kind kind, const QString& text) override;
  using Dialogs::askYesNoCancel;
  using Dialogs::confirm;
  // Without the using lines above, this override and the next would hide the base's other
  // overloads of the same names from callers that hold a QtDialogs.
  bool confirm(const QString& text, Answer preset) override;
  Answer askYesNoCancel(const QString& text, Answer preset) override;
  std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) override;
  QString openFileName(const QString& caption, const QString& filter, QString* selectedFilter) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& suggestedName,
                       QString* selectedFilter) override;
  PrintResult printImage(const QImage& image, const QString& jobName) override;
};
