#pragma once
// What a thread works with that belongs to whoever it works for rather than to the program: the
// decimal separator of the numbers it writes and reads, the random streams it draws from, the
// collector of the library's messages and the pictures its graphs draw for the markers "Image 1"
// to "Image 8". A background task puts its own on its thread for its length (copies taken when it
// starts, workbench/taskrunner.h), a drawing pass its own separator; a parallel loop runs its
// indices on other threads in the context of the thread that started it. Nothing here is changed
// by another thread (the pictures are a set that is never changed, workbench/symbolpictures.h), so
// a task never reads what the user interface changes, nor the other way round.

#include <memory>

class MessageCollector;
class TaskStreams;
struct SymbolPictures;

struct ThreadContext {
  char separator = 0;                    // 0: the program's (numberSettings)
  TaskStreams* streams = nullptr;        // null: the program's shared streams (numerics/random.h)
  MessageCollector* collector = nullptr; // null: messages go to the installed hook
  std::shared_ptr<const SymbolPictures> pictures; // null: the program's, on the UI thread only
};

// This thread's context.
ThreadContext& threadcontext();

// Puts a whole context on this thread for its lifetime; the one before comes back after.
class ThreadContextScope {
public:
  explicit ThreadContextScope(const ThreadContext& context) : saved(threadcontext()) { threadcontext() = context; }
  ~ThreadContextScope() { threadcontext() = saved; }
  ThreadContextScope(const ThreadContextScope&) = delete;
  ThreadContextScope& operator=(const ThreadContextScope&) = delete;

private:
  ThreadContext saved;
};
