#pragma once
// Holds one view whose height is its width plus a fixed margin (or, after setshape, a fixed
// proportion of its width plus a margin), as large as the box allows, centred across and at the
// top: a circle drawn in the view stays a circle at every window size.

#include <QWidget>

class SquareBox : public QWidget {
public:
  // Takes `view` as its child; `extra` is the height beyond the width (room for a title).
  SquareBox(QWidget* view, int extra, QWidget* parent = nullptr);

  // The view's height becomes ratio x its width + extra.
  void setshape(double ratio, double extra);
  // Resizes the box's window so that the box holds a view of exactly `size` (a size asked for in
  // the graph's settings, which keeps its shape inside), and keeps the view at that size until
  // the box is resized again.
  void resizeview(QSize size);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void place();
  QWidget* view;
  double ratio = 1;
  double extra;
  int minimum; // the view's least width
  QSize held;  // the size asked for by resizeview, while it holds
  bool holding = false; // resizeview is resizing the window
};
