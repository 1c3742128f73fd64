#pragma once
// The stop of one computation whose parallel loops all ask whether to go on: keepgoing(share done)
// is asked under a lock, so that any thread of the loops may check and a keepgoing that is not
// thread-safe still sees one call at a time; once it has said stop, every later check says so at
// once without asking again (nothing is reported after a stop).

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

class StopCheck {
public:
  using KeepGoing = std::function<bool(double)>;
  explicit StopCheck(const KeepGoing& keepgoing) : keepgoing(keepgoing) {}
  StopCheck(const StopCheck&) = delete;
  StopCheck& operator=(const StopCheck&) = delete;

  // True to go on; done is the share of the whole work done.
  bool operator()(double done)
  {
    if (!keepgoing) return true;
    if (stopped.load(std::memory_order_relaxed)) return false;
    const std::lock_guard<std::mutex> lock(mutex);
    if (stopped.load()) return false;
    if (keepgoing(std::clamp(done, 0.0, 1.0))) return true;
    stopped.store(true);
    return false;
  }
  // Whether a check has said stop.
  bool said() const { return stopped.load(); }
  // The check of a step that is the share from..to of the whole, for a routine of its own.
  KeepGoing part(double from, double to)
  {
    if (!keepgoing) return {};
    return [this, from, to](double f) { return (*this)(from + (to - from) * f); };
  }

private:
  const KeepGoing& keepgoing;
  std::mutex mutex;
  std::atomic<bool> stopped{false};
};
