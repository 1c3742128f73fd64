#pragma once
#include <memory>
// The allocator's hold on freed memory. glibc keeps what a thread frees in that thread's pool for
// reuse and gives little of it back: after a window of a large computation has gone, or a test has
// freed its windows, that is up to gigabytes the program no longer uses.

// Gives the free memory of every pool back to the system (glibc; nothing elsewhere). Takes a few
// milliseconds for a large heap: after big frees, not in loops.
void returnfreememory();
// The same once the events now queued have run (a window freed later in its close): several calls
// meanwhile return it once. On the UI thread only.
void returnfreememorylater();
// Frees what `held` alone holds (plain data, never a QObject) on a thread kept for it: a record
// or table of millions of entries takes tens of milliseconds to free, which the UI thread would
// spend holding the window; the freed memory then goes back to the system. A small one is freed
// at once.
void freeinbackground(std::shared_ptr<const void> held, long long entries);
