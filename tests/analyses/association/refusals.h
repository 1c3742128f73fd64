#pragma once
// The refusal check of the report windows: every refused selection gives exactly its one message
// and leaves the unopened window hidden; once a report is on view, the same refusals leave the
// window and its report as they were.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "ScriptedDialogs.h"
#include "widgets/ReportView.h"

struct Refusal {
  int top, bottom, right;
  const char* message;
};

template <class Form>
void expectrefusals(const std::vector<Refusal>& cases, const std::function<Form*(int top, int bottom, int right)>& run,
                    const Refusal& good, ReportView* Form::*view)
{
  Form* form = nullptr;
  for (const Refusal& k : cases) {
    scripted().clear();
    form = run(k.top, k.bottom, k.right);
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(k.message)}) << k.top << ".." << k.bottom;
    EXPECT_FALSE(form->isVisible());
  }
  scripted().clear();
  run(good.top, good.bottom, good.right);
  const QString shown = (form->*view)->report();
  for (const Refusal& k : cases) run(k.top, k.bottom, k.right);
  EXPECT_EQ(scripted().messageTexts().size(), static_cast<qsizetype>(cases.size()));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ((form->*view)->report(), shown);
}
