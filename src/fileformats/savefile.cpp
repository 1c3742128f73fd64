/*
 * Writes the bytes to a temporary file that replaces the target only on commit, so a failed or
 * stopped save keeps the old file. Returns 0 when saved, 1 after an error message, 2 when
 * `keepgoing` answers false.
 */
#include "fileformats/savefile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "workbench/dialogs.h"

int savefile(const QString& filename, std::string_view bytes, const std::function<bool(double)>& keepgoing)
{
  QSaveFile file(filename);
  file.setDirectWriteFallback(false);
  const auto size = static_cast<qint64>(bytes.size());
  // Cleared so that an earlier failure's code is not reported below.
  errno = 0;
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes.data(), size) == size;
  if (ok && keepgoing && !keepgoing(1)) {
    file.cancelWriting();
    return 2;
  }
  ok = ok && file.commit();
  if (!ok) {
    // The system's own words (a full disk, a missing permission) where Qt has none.
    const int code = errno;
    QString reason = file.errorString();
    if ((reason.isEmpty() || reason == QLatin1String("Unknown error")) && code != 0) reason = qt_error_string(code);
    file.cancelWriting();
    dialogs().error(QStringLiteral("Could not write %1: %2").arg(QFileInfo(filename).fileName(), reason));
    return 1;
  }
  return 0;
}
