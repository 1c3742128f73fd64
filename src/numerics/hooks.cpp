/*
 * Routes a library message to the innermost collector of the current thread's context, else to the
 * message hook, else to the log, which falls back to the standard log stream. One mutex guards
 * both hooks. Collectors nest through a saved outer pointer, so they must end in reverse order on
 * the thread that made them.
 */
#include "numerics/hooks.h"

#include "numerics/threadcontext.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace {

std::mutex hookMutex;
std::function<void(const std::string&)> messageHook;
std::function<void(const std::string&)> logHook;

template <class F>
F copyHook(const F& hook)
{
  // The copy is called after this lock is released, so a hook may itself log or install a hook
  // without deadlock.
  std::lock_guard lock(hookMutex);
  return hook;
}

} // namespace

MessageCollector::MessageCollector() : outer(threadcontext().collector) { threadcontext().collector = this; }
MessageCollector::~MessageCollector() { threadcontext().collector = outer; }

void librarymessage(const std::string& text)
{
  if (MessageCollector* collector = threadcontext().collector) {
    const std::lock_guard lock(collector->mutex);
    collector->collected.push_back(text);
    return;
  }
  if (auto hook = copyHook(messageHook)) hook(text);
  else logline(text);
}

std::vector<std::string> distinctmessages(const std::vector<std::string>& messages)
{
  std::vector<std::string> out;
  for (const std::string& m : messages)
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  return out;
}

CommandMessages::~CommandMessages()
{
  const std::vector<std::string>& all = collector->messages();
  // Copied, since the reset destroys the list behind `all`. With A, B, A gathered and from = 1, B
  // and A go on.
  const std::vector<std::string> kept =
      distinctmessages(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()));
  // The collector goes first, so that the messages go on to whatever was there before it.
  collector.reset();
  for (const std::string& m : kept) librarymessage(m);
}

void setLibraryMessageHook(std::function<void(const std::string&)> hook)
{
  std::lock_guard lock(hookMutex);
  messageHook = std::move(hook);
}

void logline(const std::string& text)
{
  if (auto hook = copyHook(logHook)) hook(text);
  else std::clog << "qarn: " << text << '\n';
}

void setLogHook(std::function<void(const std::string&)> hook)
{
  std::lock_guard lock(hookMutex);
  logHook = std::move(hook);
}
