#pragma once
// A refusal's rule without the detail that follows it (the spans of two columns of unequal
// length, analyses/shared/pairspans.h), for tables of refusals that compare the rule alone.

#include <QString>
#include <QStringList>

inline QString messagerule(const QString& message) { return message.section(QStringLiteral(": column \""), 0, 0); }
inline QStringList messagerules(QStringList messages)
{
  for (QString& m : messages) m = messagerule(m);
  return messages;
}
