// "Save as ..." with the exchange types, and the saved files opened again through "Open ...".
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"
#include "app/mainForm.h"

namespace {

class ExchangeSave : public MainWindowTest, protected ScratchFiles {};

TEST_F(ExchangeSave, EachTypeSavesWithItsExtensionAndOpensAgain)
{
  struct Case {
    const char* filter;
    const char* file;
    QByteArray start;
  };
  const Case cases[] = {
      {"Nexus (*.nex)", "out.nex", "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=2;"},
      {"TPS (*.tps)", "out.tps", "LM=1\n1 2\nID=a\n"},
      {"NTSYS (*.nts)", "out.nts", "1 2B 2L 0\n"},
      {"FASTA (*.fas)", "out.fas", ">a\n12\n>b\n34\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    column(4, QStringLiteral("x"), {QStringLiteral("1"), QStringLiteral("3")});
    column(5, QStringLiteral("y"), {QStringLiteral("2"), QStringLiteral("4")});
    main->sheet.setcell(3, 3, QStringLiteral("a"));
    main->sheet.setcell(4, 3, QStringLiteral("b"));
    main->selectrange(3, 4, 4, 5);
    main->dirtyflag = true;
    scripted().clear();
    scripted().fileNames = {path(QStringLiteral("out.txt"))};
    scripted().selectedFilters = {QLatin1String(c.filter)};
    choose("MenuSaveAs");
    const QString file = path(QLatin1String(c.file));
    EXPECT_TRUE(content(file).startsWith(c.start)) << content(file).toStdString();
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    EXPECT_FALSE(main->dirtyflag);
    EXPECT_TRUE(scripted().messages.empty());

    scripted().clear();
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};
    choose("MenuOpen");
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    EXPECT_EQ(main->sheet.cell(4, 3), QStringLiteral("b"));
    EXPECT_EQ(main->sheet.cell(4, 5), QStringLiteral("4"));
  }
}

} // namespace
