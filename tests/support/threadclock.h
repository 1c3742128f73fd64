#pragma once
// How long a piece of work took of its own, whatever else the machine runs: the processor time
// that the busiest thread of this process spent since the clock started. A machine busy with
// other programs stretches the wall clock of a task several times over, but not the time its
// threads compute (a parallel loop's threads each count for themselves, as they run side by side
// on a quiet machine). Where the threads' times cannot be read (no /proc), the wall clock.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#if defined(__linux__)
#include <unistd.h>
#endif

class ThreadClock {
public:
  ThreadClock() { start(); }
  void start()
  {
    wall.start();
    begin = times();
  }
  // Milliseconds of the busiest thread since start.
  qint64 elapsed() const
  {
    if (begin.empty()) return wall.elapsed();
    long long most = 0;
    for (const auto& [thread, now] : times()) {
      const auto then = begin.find(thread);
      most = std::max(most, now - (then == begin.end() ? 0 : then->second));
    }
    return static_cast<qint64>(most / 1000000);
  }

private:
  QElapsedTimer wall;
  std::map<QString, long long> begin;

  // Nanoseconds each thread has run, by its id: the scheduler's count where the kernel keeps it,
  // else the ticks of user and system time.
  static std::map<QString, long long> times()
  {
    std::map<QString, long long> found;
#if defined(__linux__)
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile sched(tasks + '/' + thread + QStringLiteral("/schedstat"));
      if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const long long ns = QString::fromLatin1(sched.readAll()).section(' ', 0, 0).toLongLong(&ok);
        if (ok) {
          found[thread] = ns;
          continue;
        }
      }
      QFile stat(tasks + '/' + thread + QStringLiteral("/stat"));
      if (!stat.open(QIODevice::ReadOnly)) continue;
      // The fields after the name, which is in parentheses and may hold blanks: utime and stime
      // are the 14th and 15th of the line.
      const QString line = QString::fromLatin1(stat.readAll());
      const QStringList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
      if (fields.size() < 13) continue;
      static const long long tick = 1000000000LL / std::max(1L, sysconf(_SC_CLK_TCK));
      found[thread] = (fields[11].toLongLong() + fields[12].toLongLong()) * tick;
    }
#endif
    return found;
  }
};

// Handles events while `going` holds (at most `limit` milliseconds of the wall clock), sleeping
// between them: the waiting takes no processor time of its own, which a ThreadClock would count
// as the program's.
inline void waitwhile(const std::function<bool()>& going, int limit = 60000)
{
  QTimer wake;
  wake.start(5);
  QElapsedTimer t;
  t.start();
  while (going() && t.elapsed() < limit) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
