#pragma once
// The main window: holds the data sheet and the menus.

#include <QMainWindow>

class TmainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TmainForm(QWidget* parent = nullptr);
};

// The one main window, created at start-up.
extern TmainForm* mainForm;
