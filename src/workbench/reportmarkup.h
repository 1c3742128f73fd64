#pragma once
// The report markup: short texts in a small HTML subset (<b>, <i>, <sup>, <sub>, <br>, <hr>,
// paragraphs, font colours, and <ind x=N>, which moves the text to pixel column N). One tokenizer
// serves both the plain-text conversion for the clipboard and the report view.

#include <QString>
#include <QStringView>
#include <vector>

struct MarkupToken {
  enum class Kind { Text, Tag };
  Kind kind;
  QString text; // the text, or the whole tag including "<" and ">"
};

// Splits a report into text runs and tags. A "<" without a closing ">" is kept as text.
std::vector<MarkupToken> tokenizemarkup(const QString& report);

// Plain text: "<br>" becomes CR LF, an indent tag a TAB, other tags vanish; "&lt;" becomes "<".
QString stripmarkup(const QString& report);
