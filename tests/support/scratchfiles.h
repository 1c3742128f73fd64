#pragma once
// A temporary folder for the files a test writes and reads back; removed after the test.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class ScratchFiles {
protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  // Writes bytes to the file name in the folder and returns its path.
  QString put(const QString& name, const QByteArray& bytes) const;
  // The bytes of a file, which must be readable.
  static QByteArray content(const QString& file);

  QTemporaryDir dir;
};
