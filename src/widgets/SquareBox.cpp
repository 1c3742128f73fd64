/*
 * Keeps a single child view in proportion inside a box of any size. Resizes and shape changes end
 * in place(), which uses the size held from resizeview if there is one and otherwise fits the
 * largest shape.
 */
#include "widgets/SquareBox.h"

#include <algorithm>
#include <cmath>

SquareBox::SquareBox(QWidget* child, int margin, QWidget* parent)
    : QWidget(parent), view(child), extra(margin), minimum(std::max(child->minimumWidth(), child->minimumHeight() - margin))
{
  view->setParent(this);
  // The box keeps the view's least size; the view itself must follow the box's proportion.
  view->setMinimumSize(0, 0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SquareBox::setshape(double r, double e)
{
  // Written as a negation so that NaN is refused as well as zero and negative ratios.
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(e)) return;
  if (r == ratio && e == extra) return;
  ratio = r;
  extra = e;
  updateGeometry();
  place();
}

QSize SquareBox::sizeHint() const { return minimumSizeHint(); }

QSize SquareBox::minimumSizeHint() const
{
  return {minimum, static_cast<int>(std::ceil(minimum * ratio + extra))};
}

void SquareBox::resizeview(QSize size)
{
  if (size.width() <= 0 || size.height() <= 0) return;
  // Both are set before the window is resized, so a resizeEvent arriving during it keeps the held
  // size.
  held = size;
  holding = true;
  QWidget* win = window();
  win->resize(win->size() + size - this->size());
  holding = false;
  place();
}

void SquareBox::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Any other resize (the user's) gives the view back its shape.
  if (!holding) held = QSize();
  place();
}

void SquareBox::place()
{
  if (held.isValid()) {
    view->setGeometry(std::max(0, (width() - held.width()) / 2), 0, held.width(), held.height());
    return;
  }
  // With ratio 1 and extra 20, a 400 x 320 box gives min(400, 300) = 300: a 300 x 320 view at x =
  // 50.
  const int w = std::max(1, static_cast<int>(std::min<double>(width(), std::floor((height() - extra) / ratio))));
  view->setGeometry((width() - w) / 2, 0, w, std::max(1, static_cast<int>(std::lround(w * ratio + extra))));
}
