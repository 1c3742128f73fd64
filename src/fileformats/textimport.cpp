#include "fileformats/textimport.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "workbench/datasheet.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

TextLines::TextLines(const QByteArray& raw)
{
  if (raw.startsWith("\xEF\xBB\xBF")) {
    text = datafiletext(raw.mid(3));
  } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
    QStringDecoder dec(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    text = QString(dec(raw.mid(2))).toUtf8();
  } else {
    text = datafiletext(raw);
  }
  const char* p = text.constData();
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::size_t b = 0;
  while (b < n) {
    std::size_t e = b;
    while (e < n && p[e] != '\r' && p[e] != '\n') ++e;
    starts.push_back(b);
    ends.push_back(e);
    if (e < n && p[e] == '\r' && e + 1 < n && p[e + 1] == '\n') ++e;
    b = e + 1;
  }
}

namespace {

std::string_view rtrim(std::string_view s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

} // namespace

void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields)
{
  fields.clear();
  const std::size_t n = line.size();
  if (sep == TextSeparator::Whitespace) {
    std::size_t i = 0;
    for (;;) {
      while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i >= n) return;
      const std::size_t b = i;
      while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
      fields.push_back(line.substr(b, i - b));
    }
  }
  if (n == 0) return;
  const char s = sep == TextSeparator::Tab ? '\t' : ',';
  std::size_t b = 0;
  for (;;) {
    const std::size_t e = line.find(s, b);
    if (e == std::string_view::npos) {
      fields.push_back(rtrim(line.substr(b)));
      return;
    }
    fields.push_back(rtrim(line.substr(b, e - b)));
    b = e + 1;
    if (b >= n) return;   // a separator at the very end adds no field
  }
}

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error)
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  const std::size_t nlines = lines.size();
  std::vector<std::string_view> fields;
  std::size_t widest = 0;
  for (std::size_t i = 0; i < nlines; ++i) {
    splitfields(lines.line(i), choice.separator, fields);
    widest = std::max(widest, fields.size());
  }
  // At least one data row, so that the sheet stays a sheet even for an empty file.
  const long long wantrows = std::max(static_cast<long long>(nlines) + r0, 4LL);
  const long long wantcols = std::max(30LL, c0 + static_cast<long long>(widest));
  if (!filesheetfits(wantrows, wantcols, static_cast<long long>(lines.bytes()), error)) return false;
  const int rows = static_cast<int>(wantrows), cols = static_cast<int>(wantcols);

  DataSheet empty;
  initializeGrid(empty);
  SheetGrid g = empty.grid();
  const int initrows = g.rowcount(), initcols = g.colcount();
  g.resize(rows, cols);

  constexpr int blockrows = SheetGrid::blockrows;
  std::vector<std::string> colnames(static_cast<std::size_t>(cols));
  for (int c = 4; c < cols; ++c) colnames[static_cast<std::size_t>(c)] = std::to_string(c - 3);
  std::vector<std::string> rownumbers(blockrows);
  std::vector<std::vector<std::string_view>> linefields(blockrows);
  std::vector<bool> hasline(blockrows);
  std::vector<std::string_view> texts(blockrows);

  for (int blk = 0; blk * blockrows < rows; ++blk) {
    const int top = blk * blockrows;
    std::size_t blockwidest = 0;
    for (int i = 0; i < blockrows; ++i) {
      const int r = top + i;
      rownumbers[static_cast<std::size_t>(i)] = r >= 3 ? std::to_string(r - 2) : std::string();
      const long line = static_cast<long>(r) - r0;
      hasline[static_cast<std::size_t>(i)] = r < rows && line >= 0 && line < static_cast<long>(nlines);
      if (hasline[static_cast<std::size_t>(i)])
        splitfields(lines.line(static_cast<std::size_t>(line)), choice.separator, linefields[static_cast<std::size_t>(i)]);
      else linefields[static_cast<std::size_t>(i)].clear();
      blockwidest = std::max(blockwidest, linefields[static_cast<std::size_t>(i)].size());
    }
    for (int c = 0; c < cols; ++c) {
      // Below the attribute rows, a data column that no line of the block reaches stays as the
      // grid grew it, empty: most of the sheet of a ragged file.
      if (top >= 3 && c >= 4 && c - c0 >= static_cast<long long>(blockwidest) && (top >= initrows || c >= initcols)) continue;
      for (int i = 0; i < blockrows; ++i) {
        const int r = top + i;
        const auto ui = static_cast<std::size_t>(i);
        std::string_view t = g.cell(r, c);
        if (r >= 3) {
          if (c == 1) t = "Black";
          else if (c == 2) t = "Dot";
          else if (c == 3 || (c == 0 && r >= 102)) t = rownumbers[ui];
          else if (c >= 4) t = {};
        } else if (c >= 4) {
          if (r == 1) t = "-";
          else if (r == 2) t = colnames[static_cast<std::size_t>(c)];
        }
        const int k = c - c0;
        if (hasline[ui] && k >= 0 && k < static_cast<int>(linefields[ui].size())) t = linefields[ui][static_cast<std::size_t>(k)];
        texts[ui] = t;
      }
      g.setblock(c, blk, texts.data());
    }
  }
  g.setcell(0, 0, {});
  fixgrid(g);
  grid = std::move(g);
  return true;
}

void committextimport(Workbook& wb, const QString& fname, SheetGrid grid)
{
  DataSheet& sheet = wb.sheet;
  sheet.beginbatch();
  initializeGrid(sheet);
  sheet.setgrid(grid);
  sheet.endbatch();
  const QFileInfo info(fname);
  wb.PathName = fname;
  wb.pathisqarn = false;
  sheet.setcaption(info.fileName());
  wb.opendir = info.absolutePath();
  wb.undostore.doundo = true;
  wb.undostore.undosave(false);
  sheet.dirtyflag = false;
}
