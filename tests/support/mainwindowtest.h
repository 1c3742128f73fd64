#pragma once
// The main window as the window tests meet it: a fresh TmainForm for each test with the scripted
// dialogs cleared, closed at the end without the question about unsaved changes (its windows go
// with it).

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "app/mainForm.h"

class MainWindowTest : public ::testing::Test {
public:
  // How long a window may compute before a test gives up on it: minutes, as a loaded machine runs
  // a task of seconds many times slower.
  static constexpr int busylimit = 300000;

protected:
  // shown: the window is shown before the test, for tests that need its widgets on screen.
  explicit MainWindowTest(bool shown = false) : shown(shown) {}
  void SetUp() override;
  void TearDown() override;

  // Sheet column c (data from column 4) named name, its values from row 3 ("" leaves a cell empty).
  void column(int c, const QString& name, const QStringList& values);
  // Chooses a menu item by its action's object name, as the user does; an item that is missing or
  // disabled fails the test and is not run.
  void choose(const char* item);
  // "File" > "Open ..." on a text file, imported with the import dialog's defaults.
  void importtext(const QString& file);
  // Chooses a menu item and returns the window it opened (or reused).
  template <class T>
  T* menu(const char* item)
  {
    choose(item);
    return findorcreateform<T>(main);
  }
  // The same for a window that computes in a background task: returns once the task has shown its
  // results (or stopped); a window still busy at the limit fails the test (see idle).
  template <class T>
  T* menudone(const char* item)
  {
    T* form = menu<T>(item);
    idle(form);
    return form;
  }

  // A stop in the middle of a background task: `start` starts a task of `form` (a menu command, a
  // button); at the task's first progress report the task waits while the window's Cancel button
  // is clicked, then goes on. Returns whether that point was reached and the progress reports the
  // task made after it (a task that stops within a second makes none or one).
  struct Stop {
    bool reached = false;
    int reportsafter = 0;
    int lastpercent = -1;
  };
  Stop cancelatfirststep(AnalysisForm* form, const std::function<void()>& start);
  // Processes events until `form` computes no more; a window still busy at the limit fails the
  // test with its name, so that no test compares what it showed before. False then. A window that
  // goes meanwhile is idle.
  static bool idle(QWidget* form, int limit = busylimit);
  // The same for every open window.
  static bool settle(int limit = busylimit);
  // What a window shows in its grids, reports and graphs, to compare before and after a stop.
  static QString showing(const QWidget* form);
  // The texts of every sheet cell.
  QString sheettext() const;
  // The menu items that open an analysis window, each chosen on a small sheet of counts (enough
  // for most windows to open; one that refuses is still created); the windows are closed again.
  // With `menu`, only the items whose path starts with it; `opened`, when given, sees each
  // window an item opened before it is closed.
  QStringList windowitems(const char* menu = "", const std::function<void(const char* item, QWidget* window)>& opened = {});

  TmainForm* main = nullptr;

private:
  bool shown;
};

// Processes events until `done` holds; where it still does not at the limit, fails the test with
// what was still being awaited (`what`), so that the test does not go on to compare a stale
// state. False then.
bool waituntil(const std::function<bool()>& done, const QString& what, int limit = MainWindowTest::busylimit);
