#pragma once
// The report markup: short texts in a small HTML subset (<b>, <i>, <u>, <sup>, <sub>, <br>, <hr>,
// <p>, <center>, <font>, <a>, and <ind x=N>, which moves the text to pixel column N). One
// tokenizer serves both the plain-text conversion for the clipboard and the report view.

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

struct MarkupToken {
  enum class Kind { Text, Tag };
  Kind kind;
  QString text; // the text as written (entities not decoded), or the whole tag including "<" and ">"
};

// Splits a report into text runs and tags. Only the tags above are markup: any other "<" (as in
// "N<6" or a name such as "a<b") is text.
std::vector<MarkupToken> tokenizemarkup(const QString& report);

// The text a run of report text shows: "&lt;", "&gt;", "&amp;", "&quot;" and "&nbsp;" (in any
// letter case) decoded; any other "&" is itself.
QString decodemarkuptext(QStringView text);

// A text of the user (a column name, a group label, a file name, an edit's text) as report
// markup that shows it as typed: "<", ">" and "&" are written as entities.
QString markuptext(const QString& text);
std::string markuptext(const std::string& text);

// Plain text: "<br>" (and "</br>") becomes CR LF, other tags vanish, entities are decoded, and
// an indent tag becomes TABs, one for each column it moves on. The columns are those of the
// indents of the table the line belongs to, so a value stays under its heading in a spreadsheet
// as it does on screen, even where a line leaves a column empty. A table runs until a line of
// text without indents (a title), and tables that share a column are one table: on screen a text
// at one column stands under every other text at that column, titles between them or not. An
// indent never moves back: one to a column at or left of the text's column still gives one TAB.
QString stripmarkup(const QString& report);
