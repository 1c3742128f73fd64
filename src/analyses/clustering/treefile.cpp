/*
 * Turns a tree into a Nexus file: labels are quoted where needed, numbers are rounded, and the
 * finished Newick string is wrapped and written in one go.
 */
#include "analyses/clustering/treefile.h"

#include <QFile>
#include <QFileInfo>

#include "numerics/numbers.h"

namespace treefile {

QString newickname(const QString& name)
{
  // Blanks and the punctuation of Newick and Nexus would end or split the label; an underscore
  // would be read as a blank.
  static const QString special = QStringLiteral("()[]{}':;,=\"_/\\*<>`+");
  bool quote = false;
  for (QChar c : name)
    if (c.isSpace() || !c.isPrint() || special.contains(c)) {
      quote = true;
      break;
    }
  if (!quote) return name;
  QString s = name;
  // Doubling has to come before the outer quotes are added, or those would be doubled too: a'b
  // becomes 'a''b'.
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString newicknumber(double x) { return QString::fromStdString(formatgeneral(x, 4, '.', 2)); }

QByteArray nexustext(const QString& tree)
{
  QString s = QStringLiteral("#NEXUS\r\nbegin trees;\r\n\r\nutree QARN_cluster=\r\n");
  s += tree;
  s += QStringLiteral(";\r\n\r\nend;\r\n");
  return s.toUtf8();
}

bool writenexusfile(const QString& filename, const QString& tree, QString& error)
{
  QFile file(filename);
  const QByteArray bytes = nexustext(tree);
  // A short write or a failed flush counts as failure too, so bytes still in the buffer are not
  // reported as saved.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    error = QStringLiteral("Could not write %1: %2").arg(QFileInfo(filename).fileName(), file.errorString());
    return false;
  }
  file.close();
  return true;
}

} // namespace treefile
