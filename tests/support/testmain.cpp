// The main of every test binary: an offscreen Qt application with the scripted dialogs and the
// library hooks installed, then GoogleTest. QARN_WIDGET_TESTS selects a QApplication.
#include <gtest/gtest.h>

#include <QLocale>
#ifdef QARN_WIDGET_TESTS
#include "widgets/windowedge.h"
#include "widgets/windowplacement.h"
using TestApplication = QarnApplication;   // the program's own, which delivers events at the window edge
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstring>

#include "ScriptedDialogs.h"
#include "fileformats/excelfile.h"
#include "graphics/grdraw.h"
#include "graphics/grworkbook.h"
#include "numerics/numbers.h"
#include "numerics/random.h"

namespace {
ScriptedDialogs* installed = nullptr;
}

ScriptedDialogs& scripted() { return *installed; }

int main(int argc, char** argv)
{
  // A test that opens a spreadsheet starts this binary as the program's spreadsheet reader.
  if (argc > 1 && std::strcmp(argv[1], xlschildargument) == 0) return xlschildmain(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", "/tmp");
  TestApplication app(argc, argv);
  auto impl = std::make_unique<ScriptedDialogs>();
  installed = impl.get();
  installDialogs(std::move(impl));
  installLibraryHooks();
  grinstallworkbookpictures();
  grnotedrawntexts(true);   // the tests compare the screen's texts with the exports'
#ifdef QARN_WIDGET_TESTS
  installwindowplacement();   // windows open on screen, as in the program
#endif
  numberSettings().decimalSeparator = '.';
  setrandomseed(-2);
  resetnormaldeviate(0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
