#pragma once
// The data sheet of the plot window tests: a main window whose sheet the test fills, the menu as
// the user chooses from it, and counts of the graph objects a window built.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "ScriptedDialogs.h"
#include "graphics/graphics.h"
#include "widgets/formregistry.h"
#include "workbench/mainForm.h"

class PlotSheet : public ::testing::Test {
protected:
  void SetUp() override
  {
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    scripted().clear();
    main = new TmainForm;
  }
  void TearDown() override
  {
    main->dirtyflag = false;
    delete main; // its windows with it
    QApplication::processEvents();
  }
  // Sheet column c (data from column 4) named name, its values from row 3 ("" leaves a cell empty).
  void column(int c, const QString& name, const QStringList& values)
  {
    main->sheet.setcell(2, c, name);
    int r = 3;
    for (const QString& v : values) main->sheet.setcell(r++, c, v);
  }
  // Chooses a menu item and returns the window it opened (or reused).
  template <class T>
  T* menu(const char* item)
  {
    auto* action = main->findChild<QAction*>(QString::fromLatin1(item));
    EXPECT_NE(action, nullptr) << item;
    EXPECT_TRUE(action && action->isEnabled()) << item;
    if (action) action->trigger();
    return findorcreateform<T>(main);
  }
  static std::vector<const grobject*> ofkind(grcontextP g, otype k)
  {
    std::vector<const grobject*> out;
    for (const auto& o : g->grobjects)
      if (o->otyp == k) out.push_back(o.get());
    return out;
  }
  static int countkind(grcontextP g, otype k) { return static_cast<int>(ofkind(g, k).size()); }

  TmainForm* main = nullptr;
};
