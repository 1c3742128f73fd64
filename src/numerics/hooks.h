#pragma once
// How library routines reach the outside without knowing about windows: messages for the user
// and a diagnostics log. The program installs the hooks at start.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A failure message of a library routine ("Error in betacf"). Inside a MessageCollector's scope on
// the same thread (or on a thread of a parallel loop started there) the message is collected;
// otherwise it goes to the installed hook (the program shows it as an error dialog) or, with no
// hook, to the log.
void librarymessage(const std::string& text);
void setLibraryMessageHook(std::function<void(const std::string&)> hook);

// Collects the library messages of the current thread for as long as it lives; a background task
// uses one and shows what it gathered when it publishes its results.
class MessageCollector {
public:
  MessageCollector();
  ~MessageCollector();
  MessageCollector(const MessageCollector&) = delete;
  MessageCollector& operator=(const MessageCollector&) = delete;
  // Once the threads that report to it are done.
  const std::vector<std::string>& messages() const { return collected; }

private:
  std::vector<std::string> collected;
  std::mutex mutex;  // the threads of a parallel loop report at once
  MessageCollector* outer;
  friend void librarymessage(const std::string& text);
};

// For the length of one command: the library's messages are gathered, and when the scope ends
// each distinct one goes on once (to an enclosing collector, or to the hook), in the order they
// first came. A routine that fails at every step of a loop is so reported once, not at every step.
class CommandMessages {
public:
  CommandMessages() { collector.emplace(); }
  ~CommandMessages();
  CommandMessages(const CommandMessages&) = delete;
  CommandMessages& operator=(const CommandMessages&) = delete;
  // Forgets what was gathered so far: the command's own message says what went wrong.
  void discard() { from = collector->messages().size(); }

private:
  std::optional<MessageCollector> collector;
  std::size_t from = 0;
};

// Each distinct message once, in the order they first came.
std::vector<std::string> distinctmessages(const std::vector<std::string>& messages);


// Diagnostics that are for the developer, not the user.
void logline(const std::string& text);
void setLogHook(std::function<void(const std::string&)> hook);
