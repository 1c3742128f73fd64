#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrent>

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
                           pumpevents(); // a no-op off the UI thread
                           return collector.messages();
                         }).result();
  EXPECT_EQ(collected, std::vector<std::string>{"Error in GETZ: Iter > ItMax"});
  EXPECT_TRUE(scripted().messages.empty()) << "no dialog from a background task";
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
