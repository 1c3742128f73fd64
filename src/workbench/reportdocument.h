#pragma once
// Lays out a report written in the report markup as a rich-text document: bold, italic,
// superscript, subscript, font colours, centred and left-aligned paragraphs, horizontal rules,
// links, and <ind x=N>, which becomes a TAB whose text starts at column N scaled to the
// document's font, and never less than one space after the text before it.

#include <QString>

class QFont;
class QTextDocument;

void buildreportdocument(QTextDocument& doc, const QString& markup);
// Places the indents again for the document's current default font (after a font change).
void layoutreportindents(QTextDocument& doc);
// The factor from the markup's pixel columns to columns of `font`.
double reportcolumnscale(const QFont& font);
