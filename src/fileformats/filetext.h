#pragma once
// The characters of a data file: every reader decodes its bytes here, so that a file reads alike
// whichever reader takes it, and says alike which lines it could not read as the rest.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string_view>
#include <vector>

// The lines (from 1) of a text that were read as Windows-1252 where the rest is UTF-8: how many,
// and the first few.
struct EightBitLines {
  std::size_t count = 0;
  std::vector<std::size_t> first;
  // The lines named are the other way round: UTF-8 lines of a text that is Windows-1252 otherwise.
  bool utf8 = false;
  static constexpr std::size_t kept = 5;
};

// The text of a data file in UTF-8. Valid UTF-8 stays as it is. A text that is UTF-8 but for a few
// lines (a line pasted in from an older file), or that a byte-order mark says is UTF-8
// (`markedutf8`, the mark already taken off), keeps its UTF-8 and reads those lines as
// Windows-1252, counted in `eightbit`; a text whose lines with other characters than ASCII are
// mostly not UTF-8 is read as Windows-1252 but for its lines that are UTF-8, which are read as
// such and counted in `eightbit` (marked `utf8`). Lines end at CR, LF or CR LF.
QByteArray datafiletext(const QByteArray& raw, EightBitLines* eightbit = nullptr, bool markedutf8 = false);

// What the user is told of such lines, one sentence naming them (and `file`, where the lines are
// those of another file than the one opened); empty when there are none.
QString eightbitnotice(const EightBitLines& lines, const QString& file = {});

// What a file that is no text is, by its first bytes ("a zip archive", "a PDF document", ...) or
// by the byte no text holds where more than one in a hundred are (NUL: "binary data"); empty for text, for
// text in UTF-16 with its byte-order mark or without (unmarkedutf16), and for a text with a few
// NUL bytes (a logger's padding).
QString binarycontent(const QByteArray& raw);

enum class Utf16 { None, LittleEndian, BigEndian };
// Text in UTF-16 without a byte-order mark, as R's fileEncoding writes it: its first bytes in
// pairs whose one byte is NUL (the high byte of ASCII and Latin characters) and the other almost
// never.
Utf16 unmarkedutf16(const QByteArray& raw);

// "5", "5 and 9", "5, 9, 12, 14, 20 and 7 more": the first few of `total` items.
QString listeditems(const QStringList& shown, std::size_t total);

// The bytes are well-formed UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF).
bool validutf8(std::string_view s);
