#pragma once
// The pictures of the sheet's edit buttons: the desktop theme's standard edit icons, and where
// the theme has none, small ones of our own in the same spirit.

#include <QIcon>
#include <QString>

// name: a freedesktop icon name, "edit-cut", "edit-copy", "edit-paste" or "edit-select-all".
QIcon editicon(const QString& name);
