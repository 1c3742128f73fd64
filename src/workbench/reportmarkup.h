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
// letter case) decoded; any other "&" is itself. A TAB or a line break in the run is a blank, as
// in HTML: only tags break lines and only indents make columns.
QString decodemarkuptext(QStringView text);

// A text of the user (a column name, a group label, a file name, an edit's text) as report
// markup that shows it as typed: "<", ">" and "&" are written as entities, and a line break or a
// TAB becomes a blank, so that a name never splits a line or adds a column.
QString markuptext(const QString& text);
std::string markuptext(const std::string& text);

// A text of the user on one line, for a message or a caption that quotes it: a line break (CR LF
// counting once) or a TAB becomes a blank.
QString onelinetext(const QString& text);

// The name of a tag of the markup in lower case, without "<", "/" and attributes ("br" for
// "<BR/>", "p" for "</p>").
QString markuptagname(const QString& tag);
// How many lines a tag ends in the report view, given whether the line so far holds nothing:
// "<br>" ends it always; "<p>" and "<center>", opening or closing, end a line that holds
// something; "<hr>" ends such a line, and then the line of its rule.
int markuplinebreaks(const QString& tagname, bool lineempty);

// Plain text: each line of the report view becomes a line (CR LF between them), tags vanish,
// entities are decoded, and an indent tag becomes TABs, one for each column it moves on. The columns are those of the
// indents of the table the line belongs to, so a value stays under its heading in a spreadsheet
// as it does on screen, even where a line leaves a column empty. A table runs until a line of
// text without indents (a title), and tables that share a column are one table: on screen a text
// at one column stands under every other text at that column, titles between them or not. An
// indent never moves back: one to a column at or left of the text's column still gives one TAB.
QString stripmarkup(const QString& report);
