#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrent>
#include <thread>

#include "ScriptedDialogs.h"
#include "numerics/hooks.h"
#include "workbench/dialogs.h"

namespace {

TEST(LibraryHooks, MessagesShowOnTheUiThreadAndAreCollectedInTasks)
{
  scripted().clear();
  librarymessage("Error in betacf");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Error in betacf")});
  EXPECT_EQ(scripted().messages[0].kind, Dialogs::Kind::Error);

  scripted().clear();
  const auto collected = QtConcurrent::run([] {
                           MessageCollector collector;
                           librarymessage("Error in GETZ: Iter > ItMax");
                           return collector.messages();
                         }).result();
  EXPECT_EQ(collected, std::vector<std::string>{"Error in GETZ: Iter > ItMax"});
  EXPECT_TRUE(scripted().messages.empty()) << "no dialog from a background task";

  // A routine that calls the dialogs itself inside a task: its message goes with the task's, and
  // a question there is answered as cancelled rather than shown off the user interface's thread.
  scripted().confirmAnswers = {true};
  bool answered = true;
  std::vector<std::string> fromdialogs;
  std::thread([&] {
    MessageCollector collector;
    dialogs().warning(QStringLiteral("Warning: rho estimation: < 0"));
    answered = dialogs().confirm(QStringLiteral("Continue?"));
    fromdialogs = collector.messages();
  }).join();
  EXPECT_EQ(fromdialogs, std::vector<std::string>{"Warning: rho estimation: < 0"});
  EXPECT_FALSE(answered);
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_TRUE(scripted().questions.isEmpty());
  scripted().clear();
}

// A routine failing at every step of a command's loop is reported once; each distinct message in
// the order it first came; a command that reports its own failure can forget them.
TEST(LibraryHooks, ACommandShowsEachDistinctMessageOnce)
{
  scripted().clear();
  {
    CommandMessages command;
    for (int step = 0; step < 10000; ++step) librarymessage("SVD did not converge");
    librarymessage("Jacobi did not converge");
    librarymessage("SVD did not converge");
    EXPECT_TRUE(scripted().messages.empty()) << "nothing before the command ends";
  }
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"SVD did not converge", "Jacobi did not converge"}));

  scripted().clear();
  {
    CommandMessages command;
    librarymessage("Error in betacf");
    command.discard();
    librarymessage("Error in gcf");
  }
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Error in gcf"});

  // Inside a task's collector the command's messages go on to the task, once each.
  {
    MessageCollector task;
    {
      CommandMessages command;
      librarymessage("Eigenanalysis did not converge");
      librarymessage("Eigenanalysis did not converge");
    }
    librarymessage("Error in betacf");
    EXPECT_EQ(task.messages(), (std::vector<std::string>{"Eigenanalysis did not converge", "Error in betacf"}));
  }
  EXPECT_EQ(distinctmessages({"a", "b", "a", "c", "b"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LibraryHooks, DiagnosticsGoToTheLog)
{
  logline("GSER: a too large");
  EXPECT_TRUE(recentLogLines().contains(QStringLiteral("GSER: a too large")));
}

TEST(ScriptedDialogsTest, AnswersFromQueuesAndRecordsQuestions)
{
  scripted().clear();
  scripted().confirmAnswers = {true};
  EXPECT_TRUE(dialogs().confirm(QStringLiteral("Sure?")));
  EXPECT_FALSE(dialogs().confirm(QStringLiteral("Again?"))) << "an empty queue answers No";
  scripted().inputAnswers = {QStringLiteral("12")};
  EXPECT_EQ(dialogs().input(QStringLiteral("Count"), QStringLiteral("Number"), QStringLiteral("1")), QStringLiteral("12"));
  EXPECT_EQ(scripted().questions, (QStringList{QStringLiteral("Sure?"), QStringLiteral("Again?"), QStringLiteral("Number")}));
}

} // namespace
