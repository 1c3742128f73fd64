#pragma once
// The tooltip a view shows over one of its cells, as when the pointer rests there.

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

// The tooltip's text, or "" when none shows.
inline QString celltooltip(QAbstractItemView* view, const QModelIndex& index)
{
  const QPoint at = view->visualRect(index).center();
  QHelpEvent e(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &e);
  // A view that shows none leaves the event unaccepted (the last tip fades out, still visible).
  return e.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}
