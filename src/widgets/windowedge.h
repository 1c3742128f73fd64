#pragma once
// The edge of the windows. A command of the user (a menu item, a button, any control of a
// window) runs inside it, so that a computation on the UI thread that throws (memory that cannot
// be had, a numerical library's error, any std::exception) ends that command with one message
// instead of ending the program: the sheet and the other windows stay as they were, and the
// window whose computation failed is left idle (its RunGuard and BusyScope have let go).

#include <QApplication>
#include <functional>

// Runs one command of the user; false when it threw, after its message. Every idle window then
// ends the command (AnalysisForm::endcommand): none shows a report saying it is computing, and
// after a failure the setting controls of each window show the settings of the results
// on screen again, as after Cancel.
bool runcommand(const std::function<void()>& command);

// The program's application: every event that reaches a window on the UI thread (clicks, keys,
// timers, paints, queued calls) is delivered inside the edge.
class QarnApplication : public QApplication {
public:
  QarnApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
