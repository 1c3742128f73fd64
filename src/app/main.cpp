#include <QApplication>
#include <QLocale>

#include "numerics/numbers.h"
#include "widgets/QtDialogs.h"
#include "workbench/dialogs.h"
#include "workbench/mainForm.h"

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Qarn"));
  const QString point = QLocale::system().decimalPoint();
  numberSettings().decimalSeparator = point == QStringLiteral(",") ? ',' : '.';
  installDialogs(std::make_unique<QtDialogs>());
  installLibraryHooks();

  TmainForm main;
  mainForm = &main;
  main.show();
  const int rc = QApplication::exec();
  mainForm = nullptr;
  return rc;
}
