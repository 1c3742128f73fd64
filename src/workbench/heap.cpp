#include "workbench/heap.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnfreememory()
{
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void returnfreememorylater()
{
  static bool queued = false;
  if (queued || !QCoreApplication::instance()) return;
  queued = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    queued = false;
    returnfreememory();
  });
}

void freeinbackground(std::shared_ptr<const void> held, long long entries)
{
  if (!held || entries < 100000) return;
  // A pool of its own: the program's pool may be busy with long tasks for minutes.
  static QThreadPool* const frees = [] {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    return pool;
  }();
  frees->start([held = std::move(held)]() mutable {
    held.reset();
    returnfreememory();
  });
}
