/*
 * Turns a pitch and a length into sound. systembeep gives the call to an installed hook; without
 * one, playtone synthesises the samples and feeds them to an audio sink, and the plain beep stands
 * in when that fails. The hook and the sink now playing are function-local statics, so one of each
 * serves the whole program.
 */
#include "app/beep.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

BeepHook& hook()
{
  static BeepHook h;
  return h;
}

// The tone on the default output. False when there is no output or it refuses the format; a
// failure that shows only once the sound has started falls back to the plain beep then.
bool playtone(int hertz, int milliseconds)
{
  // A QPointer, because the sink deletes itself when done and this must then read as null.
  static QPointer<QAudioSink> playing;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioFormat format;
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  format.setSampleRate(44100);
  if (!device.isFormatSupported(format)) return false;
  if (playing) playing->deleteLater(); // a new count cuts the last tone short
  auto* sink = new QAudioSink(device, format, qApp);
  // A child of the sink, so the samples stay while it plays and go with it.
  auto* buffer = new QBuffer(sink);
  buffer->setData(tonesamples(hertz, milliseconds, format.sampleRate()));
  buffer->open(QIODevice::ReadOnly);
  QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
    if (state == QAudio::IdleState) {
      sink->stop();
      sink->deleteLater();
    } else if (state == QAudio::StoppedState && sink->error() != QAudio::NoError) {
      QApplication::beep();
      sink->deleteLater();
    }
  });
  sink->start(buffer);
  if (sink->error() != QAudio::NoError) {
    sink->deleteLater();
    return false;
  }
  playing = sink;
  return true;
}

} // namespace

QByteArray tonesamples(int hertz, int milliseconds, int samplerate)
{
  // Widened before multiplying: 44100 * 60000 would overflow an int. 130 ms at 44100 gives 5733
  // samples.
  const int n = std::max(0, static_cast<int>(static_cast<long long>(samplerate) * milliseconds / 1000));
  const int fade = std::max(1, samplerate / 200);
  QByteArray data(static_cast<qsizetype>(n) * static_cast<qsizetype>(sizeof(std::int16_t)), Qt::Uninitialized);
  auto* out = reinterpret_cast<std::int16_t*>(data.data());
  const double step = 2 * std::numbers::pi * hertz / samplerate;
  for (int i = 0; i < n; ++i) {
    // The smallest of the three wins: 0 at the first and last sample, changing by 1/220 per sample
    // at 44100 Hz, and 1 in between.
    const double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(n - 1 - i) / fade});
    out[i] = static_cast<std::int16_t>(std::lround(0.4 * 32767 * envelope * std::sin(step * i)));
  }
  return data;
}

void systembeep(int hertz, int milliseconds)
{
  if (hook()) {
    hook()(hertz, milliseconds);
    return;
  }
  if (!playtone(hertz, milliseconds)) QApplication::beep();
}

BeepHook installbeep(BeepHook h)
{
  BeepHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}
