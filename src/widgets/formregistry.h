#pragma once
// The list of open windows in creation order, and the finder that keeps one window per class.

#include <QPointer>
#include <QWidget>
#include <vector>

// Every window adds itself when it is created; closed windows drop out by themselves.
void registerform(QWidget* form);
// A window that has accepted its closing leaves the list at once (it is freed a moment later).
void unregisterform(QWidget* form);
std::vector<QWidget*> openforms();

// The last open window of class T (or of a class derived from it), or a new one owned by `owner`
// (not shown); either way brought to the front.
template <class T>
T* findorcreateform(QWidget* owner)
{
  T* found = nullptr;
  for (QWidget* w : openforms())
    if (auto* candidate = dynamic_cast<T*>(w)) found = candidate;
  if (!found) found = new T(owner);
  found->raise();
  return found;
}
