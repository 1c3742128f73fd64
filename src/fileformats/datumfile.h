#pragma once
// Stratigraphic range charts in DATUM files: for each section its range of levels and each
// taxon's first and last level there. They become a presence/absence sheet with one row per level
// of each section, a group column naming the section, and one column per taxon. A dictionary
// beside the file (same base name, ".dct") supplies the taxon names for the codes.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "fileformats/qarnfile.h"

// The tokenizer of these files: TAB, LF, CR, blank, ",", "-", ":" and ";" separate tokens (a
// minus is never a sign), "{" to the next "}" is a comment, and the end gives "EOF".
class BgTokenizer {
public:
  explicit BgTokenizer(std::string_view text) : s(text) {}
  std::string BgToken();
  // Passes over a title: up to and including the second double quote and one character more.
  void skiptitle();
  // Where the text stands (after the character that ended the last token).
  std::size_t position() const { return pos; }

private:
  std::string_view s;
  std::size_t pos = 0;
};

// The first token is "DATUM" and the next one, after any title, "SECTION", in any case.
bool isbgdatumFile(const QByteArray& content);

// Reads the ranges into `data` and the dictionary beside `data.path`. readdeclined when the first
// token is not "DATUM"; 1 with the reason when the file is malformed or makes too large a sheet.
int ReadBgDatumFile(LoadedData& data, const QByteArray& content, QString& error);

// The dictionary of the file `fname` (".dct" in place of its extension) into `data`: at most 3000
// entries of a code and a name. Says so when it found one.
void readbgdictionary(LoadedData& data, const QString& fname);

// Limits on what one file may make, checked before the sheet is sized.
inline constexpr long maxdatumspan = 100000;       // levels of one section
inline constexpr long long maxdatumcells = 20000000;   // cells of the whole sheet
