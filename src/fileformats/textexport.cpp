#include "fileformats/textexport.h"

#include <algorithm>
#include <vector>

#include "fileformats/qarnfile.h"
#include "fileformats/savefile.h"
#include "workbench/datasheet.h"
#include "workbench/gridtext.h"
#include "workbench/workbook.h"

namespace {

// The area in use as the spreadsheet and the own format write it: data, and the rows and columns
// whose attributes the user set; the name row and the name column at least.
void usedbounds(const DataSheet& sheet, int& lastrow, int& lastcol)
{
  usedarea(sheet.grid(), lastrow, lastcol);
  lastrow = std::max(lastrow, 2);
  lastcol = std::max(lastcol, 3);
}

} // namespace

QByteArray sheettabtext(const DataSheet& sheet, const std::function<bool(double)>& keepgoing)
{
  int lastrow = 0, lastcol = 0;
  usedbounds(sheet, lastrow, lastcol);
  // A row at least, whose colour and symbol mark the layout for the import however few columns
  // the sheet uses (a first row as the sheet resets it reads back the same).
  lastrow = std::max(lastrow, 3);
  const SheetGrid& g = sheet.grid();
  return gridtoutf8(lastrow, lastcol, [&g](int r, int c) { return g.cell(r + 1, c + 1); }, true, keepgoing);
}

namespace {

std::string rtfescape(const QString& s)
{
  std::string out;
  QString t = s;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar ch : t) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\n' || u == '\r') {
      out += "\\line ";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + '?';
    }
  }
  return out;
}

} // namespace

std::string rtftable(const DataSheet& sheet, const std::function<bool(double)>& keepgoing)
{
  int lastrow = 0, lastcol = 0;
  usedbounds(sheet, lastrow, lastcol);
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\f0\\fs20\r\n";
  for (int r = 2; r <= lastrow; ++r) {
    out += "\\trowd\\trgaph70";
    for (int c = 3; c <= lastcol; ++c) out += "\\cellx" + std::to_string((c - 2) * 1440);
    out += "\r\n\\pard\\intbl ";
    for (int c = 3; c <= lastcol; ++c) out += rtfescape(sheet.cell(r, c)) + "\\cell ";
    out += "\\row\r\n";
    if (keepgoing && r % 1024 == 0 && !keepgoing(static_cast<double>(r) / lastrow)) return {};
  }
  out += "\\pard\\par\r\n}\r\n";
  return out;
}

int writeText(Workbook& wb, const QString& filename)
{
  const QByteArray text = sheettabtext(wb.sheet);
  return savefile(filename, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

int writeRTF(Workbook& wb, const QString& filename) { return savefile(filename, rtftable(wb.sheet)); }

FileBytes textbytes(const DataSheet& sheet, const std::function<bool(double)>& keepgoing)
{
  return {sheettabtext(sheet, keepgoing), {}};
}

FileBytes rtfbytes(const DataSheet& sheet, const std::function<bool(double)>& keepgoing)
{
  return {QByteArray::fromStdString(rtftable(sheet, keepgoing)), {}};
}
