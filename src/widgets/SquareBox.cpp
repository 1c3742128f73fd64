#include "widgets/SquareBox.h"

#include <algorithm>

SquareBox::SquareBox(QWidget* child, int margin, QWidget* parent)
    : QWidget(parent), view(child), extra(margin), minimum(std::max(child->minimumWidth(), child->minimumHeight() - margin))
{
  view->setParent(this);
  // The box keeps the view's least size; the view itself must follow the box's proportion.
  view->setMinimumSize(0, 0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize SquareBox::sizeHint() const { return {minimum, minimum + extra}; }

QSize SquareBox::minimumSizeHint() const { return {minimum, minimum + extra}; }

void SquareBox::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  const int w = std::max(1, std::min(width(), height() - extra));
  view->setGeometry((width() - w) / 2, 0, w, w + extra);
}
