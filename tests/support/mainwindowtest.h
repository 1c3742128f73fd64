#pragma once
// The main window as the window tests meet it: a fresh TmainForm for each test with the scripted
// dialogs cleared, closed at the end without the question about unsaved changes (its windows go
// with it).

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "widgets/formregistry.h"
#include "app/mainForm.h"

class MainWindowTest : public ::testing::Test {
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
  // Chooses a menu item and returns the window it opened (or reused).
  template <class T>
  T* menu(const char* item)
  {
    choose(item);
    return findorcreateform<T>(main);
  }

  TmainForm* main = nullptr;

private:
  bool shown;
};
