#pragma once
// Lays out a report written in the report markup as a rich-text document: bold, italic,
// superscript, subscript, font colours, centred and left-aligned paragraphs, horizontal rules,
// links, and <ind x=N>, which becomes a tab stop at pixel column N of its line.

#include <QString>

class QTextDocument;

void buildreportdocument(QTextDocument& doc, const QString& markup);
