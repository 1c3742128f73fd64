#include "fileformats/savefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include "workbench/dialogs.h"

int savefile(const QString& filename, std::string_view bytes)
{
  QSaveFile file(filename);
  file.setDirectWriteFallback(false);
  const auto size = static_cast<qint64>(bytes.size());
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), size) != size || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    dialogs().error(QStringLiteral("Could not write %1: %2").arg(QFileInfo(filename).fileName(), reason));
    return 1;
  }
  return 0;
}
