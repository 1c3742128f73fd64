#pragma once
// The system beep with a pitch and a length. The program's default sounds the platform's beep
// (which has neither); tests install a hook that records the calls.

#include <functional>

using BeepHook = std::function<void(int hertz, int milliseconds)>;

void systembeep(int hertz, int milliseconds);
// Installs a hook (an empty one restores the platform beep) and returns the previous one.
BeepHook installbeep(BeepHook hook);
