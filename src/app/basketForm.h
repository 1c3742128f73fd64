#pragma once
// "Graphic basket": copies of graphs collected from any window's graph settings ("Put in
// basket"), shown one at a time or merged, deleted, and saved to and loaded from a file of their
// own. One window for the whole run, made at start-up; closing it only hides it.

#include <QWidget>
#include <vector>

#include "graphics/grcontext.h"

class QListWidget;
class QPushButton;

class TbasketForm : public QWidget {
  Q_OBJECT
public:
  explicit TbasketForm(QWidget* parent = nullptr);
  ~TbasketForm() override;

  // Appends a copy of gr (gr stays with its caller) and its thumbnail and name to the selector.
  void add(grcontextP gr);

  void showButtonClick();
  void mergeButtonClick();
  void deleteButtonClick();
  void saveButtonClick();
  void loadButtonClick();
  void closeButtonClick();

  // The copies, owned here; entry i is item i of the selector.
  std::vector<grcontextP> basket;

  QListWidget* BitmapSelector1;
  QPushButton *showButton, *deleteButton, *mergeButton, *loadButton, *saveButton, *closeButton;

private:
  // The merge window for index (-1: all graphs merged).
  void showmerged(int index);
};

// The program's one basket window (null before start-up and after it has gone).
extern TbasketForm* basketForm;
