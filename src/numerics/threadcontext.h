#pragma once
// What a thread works with that belongs to whoever it works for rather than to the program: the
// decimal separator of the numbers it writes and reads, the random streams it draws from and the
// collector of the library's messages. A background task puts its own on its thread for its
// length (copies taken when it starts, workbench/taskrunner.h), a drawing pass its own separator;
// a parallel loop runs its indices on other threads in the context of the thread that started it.
// Nothing here is shared between threads, so a task never reads what the user interface changes,
// nor the other way round.

class MessageCollector;
class TaskStreams;

struct ThreadContext {
  char separator = 0;                    // 0: the program's (numberSettings)
  TaskStreams* streams = nullptr;        // null: the program's shared streams (numerics/random.h)
  MessageCollector* collector = nullptr; // null: messages go to the installed hook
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
