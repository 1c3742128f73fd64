#include "app/beep.h"

#include <QApplication>

namespace {
BeepHook& hook()
{
  static BeepHook h;
  return h;
}
} // namespace

void systembeep(int hertz, int milliseconds)
{
  if (hook()) {
    hook()(hertz, milliseconds);
    return;
  }
  // No audio output is linked, so the pitch and length are the platform's own.
  QApplication::beep();
}

BeepHook installbeep(BeepHook h)
{
  BeepHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}
