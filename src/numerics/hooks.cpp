#include "numerics/hooks.h"

#include <iostream>
#include <mutex>

namespace {

std::mutex hookMutex;
std::function<void(const std::string&)> messageHook;
std::function<void()> pumpHook;
std::function<void(const std::string&)> logHook;
thread_local MessageCollector* currentCollector = nullptr;

template <class F>
F copyHook(const F& hook)
{
  std::lock_guard lock(hookMutex);
  return hook;
}

} // namespace

MessageCollector::MessageCollector() : outer(currentCollector) { currentCollector = this; }
MessageCollector::~MessageCollector() { currentCollector = outer; }

void librarymessage(const std::string& text)
{
  if (currentCollector) {
    currentCollector->collected.push_back(text);
    return;
  }
  if (auto hook = copyHook(messageHook)) hook(text);
  else logline(text);
}

void setLibraryMessageHook(std::function<void(const std::string&)> hook)
{
  std::lock_guard lock(hookMutex);
  messageHook = std::move(hook);
}

void pumpevents()
{
  if (auto hook = copyHook(pumpHook)) hook();
}

void setPumpHook(std::function<void()> hook)
{
  std::lock_guard lock(hookMutex);
  pumpHook = std::move(hook);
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
