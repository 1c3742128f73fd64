#include "workbench/heap.h"

#include <QCoreApplication>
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
