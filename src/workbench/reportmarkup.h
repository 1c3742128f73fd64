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

// Plain text: "<br>" becomes CR LF, other tags vanish, "&lt;" becomes "<", and an indent tag
// becomes TABs, one for each column it moves on. The columns of a table are the indents' columns
// in its lines (a table runs until a line of text without indents, such as a title), so a value
// stays under its heading in a spreadsheet as it does on screen, even where a line leaves a
// column empty. An indent never moves back: one to a column at or left of the text's column
// still gives one TAB.
QString stripmarkup(const QString& report);
