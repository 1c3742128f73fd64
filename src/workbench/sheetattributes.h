#pragma once
// Row and column attributes of the data sheet: symbol names, column types and row colours.

#include <QString>
#include <QStringList>

#include "numerics/types.h"

// The 24 row symbols in the order the pickers offer them.
const QStringList& symbolnames();
// The six column types, "-" (continuous) first.
const QStringList& columntypes();

// `s` when it is one of the 24 symbol names exactly, else "Dot".
QString validsymbol(const QString& s);

// Row colours are text: a colour name ("Black") or "#" and eight hexadecimal digits (AARRGGBB).
// False for text that is neither; `color` then holds opaque black.
bool colorfromtext(const QString& text, TAlphaColor& color);
// Opaque black for text that is not a colour.
TAlphaColor rowcolor(const QString& text);
// The name of a named colour, else the "#AARRGGBB" form.
QString colortotext(TAlphaColor color);
// The colour names offered by the colour picker, in a fixed order.
const QStringList& colornames();

// Background of the symbol, name, type and column-name cells.
inline constexpr TAlphaColor attributebackground = 0xFFFAEBD7u;
