#pragma once
// The main menu as data. Each entry is one menu item: where it sits, its name, its shortcut and
// what choosing it does. createmenus() builds the menu bar from these entries in order, so a
// sub-menu appears where its first item is listed. An entry without a handler is shown disabled.

#include <vector>

class TmainForm;

using MenuHandler = void (*)(TmainForm&);

struct MenuEntry {
  const char* path;       // the captions from the top menu down, joined by ">"
  const char* field;      // the item's name: the objectName of its action
  const char* shortcut;   // "Ctrl+O" ("Ctrl+Y; Ctrl+Shift+Z" for more than one), or nullptr
  MenuHandler handler;    // nullptr: no command (yet); the item is disabled
};

// Every item of the menu bar, menu by menu, in menu order.
const std::vector<MenuEntry>& menuentries();

// The handler of items that are enabled but do nothing.
void donothing(TmainForm&);
