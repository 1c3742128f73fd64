#pragma once
// The main window of the plot window tests, drawing with the fixed font, and counts of the graph
// objects a window built.

#include <QAction>
#include <QApplication>

#include "ScriptedDialogs.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "mainwindowtest.h"

class PlotSheet : public MainWindowTest {
protected:
  void SetUp() override
  {
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    MainWindowTest::SetUp();
  }
};
