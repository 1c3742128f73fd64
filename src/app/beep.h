#pragma once
// The system beep with a pitch and a length: a tone on the default audio output where there is
// one, else the platform's plain beep (which has neither). Tests install a hook that records the
// calls.

#include <QByteArray>
#include <functional>

using BeepHook = std::function<void(int hertz, int milliseconds)>;

void systembeep(int hertz, int milliseconds);
// Installs a hook (an empty one restores the sound) and returns the previous one.
BeepHook installbeep(BeepHook hook);

// The tone as 16-bit signed mono samples (native byte order) at `samplerate`: a sine of `hertz`
// for `milliseconds`, faded in and out over its first and last 5 ms so that it does not click.
QByteArray tonesamples(int hertz, int milliseconds, int samplerate);
