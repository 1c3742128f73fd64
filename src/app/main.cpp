#include <QApplication>
#include <QLocale>

#include <cstring>

#include "app/aboutForm.h"
#include "app/basketForm.h"
#include "app/expressionForm.h"
#include "app/helpForm.h"
#include "app/importsettingsForm.h"
#include "app/mainForm.h"
#include "app/mixeddistForm.h"
#include "analyses/stratigraphy/stratchartForm.h"
#include "fileformats/excelfile.h"
#include "graphics/grworkbook.h"
#include "numerics/numbers.h"
#include "widgets/QtDialogs.h"
#include "widgets/graphprefForm.h"
#include "widgets/windowedge.h"
#include "widgets/windowplacement.h"
#include "workbench/dialogs.h"

int main(int argc, char* argv[])
{
  // Started by the program itself to read a spreadsheet: no windows, just the reading.
  if (argc > 1 && std::strcmp(argv[1], xlschildargument) == 0) return xlschildmain(argc, argv);
  // Events reach the windows through the window edge: an exception of a computation on the UI
  // thread becomes one message instead of the end of the program.
  QarnApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Qarn"));
  QApplication::setApplicationVersion(programversion());
  const QString point = QLocale::system().decimalPoint();
  numberSettings().decimalSeparator = point == QStringLiteral(",") ? ',' : '.';
  installDialogs(std::make_unique<QtDialogs>());
  installwindowplacement();
  installLibraryHooks();
  installMixedDistanceDialog();
  installHelpWindow();
  installGraphPreferences();
  grinstallworkbookpictures();

  // The start-up windows, in this order: the main window (first, so closing it ends the
  // program), then, hidden and kept for the whole run, the expression evaluator, the graphics
  // basket, the text-import settings and the stratigraphic chart as their windows join.
  TmainForm main;
  main.show();
  new TexpressionForm(&main);   // hidden until its menu command; goes with the main window
  new TbasketForm(&main);       // hidden until its menu command; closing only hides it
  new TimportsettingsForm(&main); // hidden; asked at every spreadsheet import
  new TstratchartForm(&main);   // hidden until its menu command; goes with the main window
  const int rc = QApplication::exec();
  mainForm = nullptr;
  return rc;
}
