/*
 * Writes and reads whole files; a failed open is recorded as a non-fatal test failure.
 */
#include "scratchfiles.h"

#include <gtest/gtest.h>

#include <QFile>

QString ScratchFiles::put(const QString& name, const QByteArray& bytes) const
{
  QFile f(path(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Leaving the scope closes f, which flushes the bytes.
  return path(name);
}

QByteArray ScratchFiles::content(const QString& file)
{
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}
