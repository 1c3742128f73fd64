#pragma once
// A loop split over worker threads. Tasks are handed out one at a time from a shared counter, so
// uneven tasks balance themselves; each task must write only its own part of the result, which
// then does not depend on the number of workers.

#include <functional>

// Runs body(t) for t = 0 .. count - 1, on the calling thread alone when there is one task or
// one worker. The first exception a task throws is rethrown after every worker has stopped.
void parallelfor(int count, const std::function<void(int)>& body);

// The number of workers parallelfor uses: the hardware's threads, or the limit set here.
int parallelworkers();
// 0 restores the default; 1 runs every loop on the calling thread (for comparisons in tests).
void setparallelworkers(int limit);
