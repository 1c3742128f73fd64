/*
 * Turns FASTA text into sheet rows, one per header, and sheet rows back into FASTA text. Reading
 * gathers names and states first, checks the size, then fills a copy of the grid that replaces
 * data.grid only at the end, so a refused file leaves no half-filled sheet. Writing finds the used
 * area, builds the whole text in memory and passes it on only if each cell fits the format.
 */
#include "fileformats/fastafile.h"

#include <algorithm>

#include "fileformats/exchange.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

bool isfastafile(const QByteArray& content) { return startsmarked(content, ">"); }

int readfastafile(LoadedData& data, const QByteArray& content, QString& error)
{
  // Lines and names are views into this text, so it has to live until the names are in the grid.
  const QByteArray text = exchangetext(data, content);
  const std::vector<std::string_view> lines = textlines(asview(text));
  if (lines.empty() || lines[0].empty() || lines[0][0] != '>') {
    error = QStringLiteral("A FASTA file begins with a header line (\">\", line 1)");
    return 1;
  }
  SheetGrid g = data.grid;
  StateMatrix states;
  std::vector<std::string_view> names;
  // The first line is known to be a header, so `seq` is 0 or more before any state is set.
  int seq = -1, pos = 0;
  std::string state;
  for (std::string_view line : lines) {
    if (!line.empty() && line[0] == '>') {
      names.push_back(trimmed(line.substr(1)));
      // Creates the row even when no sequence follows, keeping matrix rows and names in step.
      // `pos` restarts only here, so a sequence may run over several lines.
      states.touchrow(++seq);
      pos = 0;
      continue;
    }
    // A line that begins with ";" is a comment (the older layout's remarks under a header).
    if (!line.empty() && line[0] == ';') continue;
    const std::string_view bases = trimmed(line);
    for (std::size_t i = 0; i < bases.size();) {
      // Blanks inside a sequence line only group the positions (blocks of ten, as many writers
      // lay them out).
      if (bases[i] == ' ' || bases[i] == '\t') {
        ++i;
        continue;
      }
      const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(bases[i]))),
                                                    bases.size() - i);
      state.assign(bases.substr(i, len));
      i += len;
      if (state.size() == 1) {
        char& ch = state[0];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        // Runs after capitalising, so "acn-T" becomes A, C, ?, ?, T.
        if (ch == '-' || ch == 'N') ch = '?';
      }
      states.set(seq, pos++, state);
    }
  }
  // Three rows and four columns precede the data: 10 sequences of 200 positions need 13 by 204.
  // The sum is checked as long long before the casts to int below.
  if (!filesheetfits(static_cast<long long>(names.size()) + 3, states.width() + 4LL, content.size(), error)) return 1;
  growgrid(g, static_cast<int>(names.size()) + 3, states.width() + 4);
  numbercolumns(g, 4);
  for (std::size_t i = 0; i < names.size(); ++i) g.setcell(static_cast<int>(i) + 3, 3, names[i]);
  states.putinto(g, 3, 4);
  data.grid = std::move(g);
  return 0;
}

bool fastatext(const SheetGrid& g, int maxrow, int maxcol, std::string& out, QString& error)
{
  out.clear();
  // The max calls keep a negative count from turning into a huge unsigned size.
  out.reserve(static_cast<std::size_t>(std::max(maxrow - 2, 0)) * static_cast<std::size_t>(std::max(maxcol - 3, 0) + 24));
  for (int r = 3; r <= maxrow; ++r) {
    out += '>';
    out += g.cell(r, 3);
    out += '\n';
    // Empty cells at the end of a row are not written, while gaps before the last filled cell
    // become "?".
    int last = maxcol;
    while (last >= 4 && g.cellempty(r, last)) --last;
    // A sequence line that began with ">" or ";" would read back as a header or a comment: the
    // blank before it is trimmed away on reading.
    if (last >= 4 && (g.cell(r, 4) == ">" || g.cell(r, 4) == ";")) out += ' ';
    for (int c = 4; c <= last; ++c) {
      const std::string_view cell = g.cell(r, c);
      if (cell.empty()) {
        out += '?';
      } else if (charcount(cell) == 1 && static_cast<unsigned char>(cell[0]) > ' ') {
        out += cell;
      } else {
        error = QStringLiteral("The cell at %1 holds \"%2\": a FASTA sequence takes one character per cell")
                    .arg(cellplace(g, r, c), qtext(cell));
        return false;
      }
    }
    out += '\n';
  }
  return true;
}

FileBytes fastabytes(const DataSheet& sheet)
{
  int maxrow = 0, maxcol = 0;
  boundgrid(sheet, maxrow, maxcol);
  // Sequences without positions are kept by their names.
  maxrow = std::max(maxrow, lastnamedrow(sheet.grid()));
  FileBytes made;
  if (maxrow < 3) {
    made.error = QStringLiteral("There are no sequences to write");
    return made;
  }
  std::string text;
  // On failure `text` holds a partial result, which is dropped: `made` then carries only the
  // error.
  if (fastatext(sheet.grid(), maxrow, maxcol, text, made.error)) made.bytes = QByteArray::fromStdString(text);
  return made;
}

int writeFASTA(Workbook& wb, const QString& filename) { return writetextfile(wb, filename, fastabytes(wb.sheet)); }
