#pragma once
// Keeps the windows the program opens on the screen where the main window is, so that their
// buttons can always be reached.

#include <QRect>

class QWidget;

// Where a window whose outer rectangle (its frame included) is `frame` goes in the screen area
// `available`: moved up and left as far as needed to lie wholly inside, and shrunk only where it
// is larger than the area (its top-left corner then at the area's, title bar in reach).
QRect placewindow(const QRect& frame, const QRect& available);

// Places the top-level `window` by placewindow on the available area of the screen its main
// window is on. A window that nobody has positioned yet is first centred on the window that owns
// it, as dialogs are, and the main window on its screen.
void placeonscreen(QWidget* window);

// From now on every top-level window and dialog is placed by placeonscreen when it is shown, and
// again when it grows while shown (a window laid out after showing, a window filled by its
// computation).
void installwindowplacement();
