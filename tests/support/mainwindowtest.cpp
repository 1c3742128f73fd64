#include "mainwindowtest.h"

#include <QAction>
#include <QApplication>

#include "ScriptedDialogs.h"

void MainWindowTest::SetUp()
{
  scripted().clear();
  main = new TmainForm;
  if (shown) {
    main->show();
    QApplication::processEvents();
  }
}

void MainWindowTest::TearDown()
{
  main->dirtyflag = false;
  delete main;
  main = nullptr;
  QApplication::processEvents();
}

void MainWindowTest::column(int c, const QString& name, const QStringList& values)
{
  main->sheet.setcell(2, c, name);
  int r = 3;
  for (const QString& v : values) main->sheet.setcell(r++, c, v);
}

void MainWindowTest::choose(const char* item)
{
  auto* action = main->findChild<QAction*>(QString::fromLatin1(item));
  ASSERT_NE(action, nullptr) << item;
  ASSERT_TRUE(action->isEnabled()) << item;
  action->trigger();
}
