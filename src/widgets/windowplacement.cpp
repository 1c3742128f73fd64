#include "widgets/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect placewindow(const QRect& frame, const QRect& available)
{
  if (!available.isValid()) return frame;
  const int w = std::min(frame.width(), available.width());
  const int h = std::min(frame.height(), available.height());
  const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - w);
  const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - h);
  return {x, y, w, h};
}

namespace {

// The window at the top of the chain of owners: the main window for every window it owns.
QWidget* ownerwindow(QWidget* window)
{
  QWidget* top = window;
  while (QWidget* parent = top->parentWidget()) top = parent->window();
  return top;
}

// The window system's frame around the client area; none until the window has been shown.
QMargins framemargins(const QWidget* w)
{
  const QRect outer = w->frameGeometry();
  const QRect inner = w->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

bool placeable(const QWidget* w)
{
  const Qt::WindowType type = w->windowType();
  return w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet);
}

class PlacementFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType() && !busy) {
      auto* w = static_cast<QWidget*>(watched);
      if (placeable(w) && (type == QEvent::Show || w->isVisible())) {
        busy = true;
        placeonscreen(w);
        busy = false;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool busy = false;
};

} // namespace

void placeonscreen(QWidget* window)
{
  if (!window || !window->isWindow()) return;
  // The window system places maximised and full-screen windows itself.
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  QWidget* owner = ownerwindow(window);
  QScreen* screen = owner->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // Before the window system has framed the window, its owner's frame stands in.
  QMargins margins = framemargins(window);
  if (margins.isNull() && owner != window) margins = framemargins(owner);

  const bool moved = window->testAttribute(Qt::WA_Moved);
  QRect outer = window->geometry().marginsAdded(margins);
  if (!moved) outer.moveCenter(owner != window && owner->isVisible() ? owner->frameGeometry().center() : available.center());
  outer = placewindow(outer, available);
  const QSize client = outer.marginsRemoved(margins).size();
  if (client != window->size()) window->resize(client);
  // A window that cannot shrink below its minimum keeps its top-left corner in reach.
  outer = placewindow(QRect(outer.topLeft(), window->size().grownBy(margins)), available);
  if (!moved || outer.topLeft() != window->frameGeometry().topLeft()) window->move(outer.topLeft());
}

void installwindowplacement()
{
  static PlacementFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new PlacementFilter(qApp);
  qApp->installEventFilter(filter);
}
