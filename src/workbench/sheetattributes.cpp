/*
 * Holds the fixed vocabularies for the sheet's attribute cells and converts row colours between
 * text and 32-bit values. One table of named colours serves three uses: a lower-cased hash made
 * from it answers lookups by name, a front-to-back scan finds the name of a value, and a filtered
 * pass yields the list for the picker. The lists and the hash are function-local statics, built on
 * first use and returned by const reference, so no call builds them again.
 */
#include "workbench/sheetattributes.h"

#include <QHash>

namespace {

struct NamedColor {
  const char* name;
  TAlphaColor value;
};

// The named colours (the common web names, written with a capital letter as the sheet stores
// them). Where two names share a value the first one is written.
const NamedColor namedcolors[] = {
    {"Black", 0xFF000000}, {"White", 0xFFFFFFFF}, {"Red", 0xFFFF0000}, {"Lime", 0xFF00FF00},
    {"Blue", 0xFF0000FF}, {"Yellow", 0xFFFFFF00}, {"Aqua", 0xFF00FFFF}, {"Fuchsia", 0xFFFF00FF},
    {"Gray", 0xFF808080}, {"Silver", 0xFFC0C0C0}, {"Maroon", 0xFF800000}, {"Green", 0xFF008000},
    {"Navy", 0xFF000080}, {"Olive", 0xFF808000}, {"Purple", 0xFF800080}, {"Teal", 0xFF008080},
    {"Orange", 0xFFFFA500}, {"Brown", 0xFFA52A2A}, {"Pink", 0xFFFFC0CB}, {"Gold", 0xFFFFD700},
    {"Darkgreen", 0xFF006400}, {"Darkblue", 0xFF00008B}, {"Darkred", 0xFF8B0000}, {"Darkgray", 0xFFA9A9A9},
    {"Lightgray", 0xFFD3D3D3}, {"Lightblue", 0xFFADD8E6}, {"Lightgreen", 0xFF90EE90}, {"Violet", 0xFFEE82EE},
    {"Indigo", 0xFF4B0082}, {"Coral", 0xFFFF7F50}, {"Crimson", 0xFFDC143C}, {"Chocolate", 0xFFD2691E},
    {"Tomato", 0xFFFF6347}, {"Turquoise", 0xFF40E0D0}, {"Skyblue", 0xFF87CEEB}, {"Steelblue", 0xFF4682B4},
    {"Royalblue", 0xFF4169E1}, {"Seagreen", 0xFF2E8B57}, {"Forestgreen", 0xFF228B22}, {"Khaki", 0xFFF0E68C},
    {"Salmon", 0xFFFA8072}, {"Tan", 0xFFD2B48C}, {"Orchid", 0xFFDA70D6}, {"Plum", 0xFFDDA0DD},
    {"Sienna", 0xFFA0522D}, {"Slategray", 0xFF708090}, {"Cyan", 0xFF00FFFF}, {"Magenta", 0xFFFF00FF},
    {"Grey", 0xFF808080}, {"Antiquewhite", 0xFFFAEBD7}, {"Null", 0x00000000},
};

const QHash<QString, TAlphaColor>& byname()
{
  // Lower-cased keys make the lookup blind to case, as colorfromtext lowers its text too:
  // "darkGREEN" finds Darkgreen.
  static const QHash<QString, TAlphaColor> table = [] {
    QHash<QString, TAlphaColor> t;
    for (const auto& n : namedcolors) t.insert(QString::fromLatin1(n.name).toLower(), n.value);
    return t;
  }();
  return table;
}

} // namespace

const QStringList& symbolnames()
{
  static const QStringList names = {
      QStringLiteral("Dot"), QStringLiteral("Plus"), QStringLiteral("Square"), QStringLiteral("Fill square"),
      QStringLiteral("X"), QStringLiteral("O"), QStringLiteral("Diamond"), QStringLiteral("Star"),
      QStringLiteral("Triangle"), QStringLiteral("Dash"), QStringLiteral("Bar"), QStringLiteral("Oval"),
      QStringLiteral("Fill triang"), QStringLiteral("Inv. triang"), QStringLiteral("Fill inv. tri"),
      QStringLiteral("Fill diamond"), QStringLiteral("Image 1"), QStringLiteral("Image 2"),
      QStringLiteral("Image 3"), QStringLiteral("Image 4"), QStringLiteral("Image 5"), QStringLiteral("Image 6"),
      QStringLiteral("Image 7"), QStringLiteral("Image 8")};
  return names;
}

const QStringList& columntypes()
{
  static const QStringList types = {QStringLiteral("-"), QStringLiteral("Group"), QStringLiteral("Ordinal"),
                                    QStringLiteral("Nominal"), QStringLiteral("Binary"), QStringLiteral("String")};
  return types;
}

// The list's own text: rows that share a symbol then share it without counting references.
QString validsymbol(const QString& s)
{
  // The match is exact and minds case, so "square" is not found and becomes "Dot", not "Square".
  const qsizetype i = symbolnames().indexOf(s);
  return i >= 0 ? symbolnames()[i] : QStringLiteral("Dot");
}

bool colorfromtext(const QString& text, TAlphaColor& color)
{
  // Set before anything can fail, so each false return leaves opaque black; rowcolor relies on
  // this and ignores the result.
  color = 0xFF000000u;
  const QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('#'))) {
    // "#" and eight digits are nine characters. A six-digit form such as "#FF0000" has no alpha
    // part and is refused.
    if (t.size() != 9) return false;
    bool ok = false;
    const uint v = t.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    color = v;
    return true;
  }
  const auto it = byname().constFind(t.toLower());
  if (it == byname().constEnd()) return false;
  color = it.value();
  return true;
}

TAlphaColor rowcolor(const QString& text)
{
  TAlphaColor c;
  colorfromtext(text, c);
  return c;
}

QString colortotext(TAlphaColor color)
{
  // The first match wins, so the table's order decides the name: 0xFF00FFFF is written "Aqua"
  // although "Cyan" has the same value, and 0 is written "Null".
  for (const auto& n : namedcolors)
    if (n.value == color) return QString::fromLatin1(n.name);
  // The padding to eight digits matters, because colorfromtext refuses shorter text: 0x00010203
  // becomes "#00010203" and reads back as the same value.
  return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

const QStringList& colornames()
{
  static const QStringList names = [] {
    QStringList out;
    for (const auto& n : namedcolors) {
      const QString name = QString::fromLatin1(n.name);
      // Aliases and the transparent entry are read but not offered.
      if (name == QLatin1String("Cyan") || name == QLatin1String("Magenta") || name == QLatin1String("Grey") ||
          name == QLatin1String("Null"))
        continue;
      out << name;
    }
    return out;
  }();
  return names;
}
