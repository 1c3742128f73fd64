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

std::string sheettabtext(const DataSheet& sheet)
{
  int lastrow = 0, lastcol = 0;
  usedbounds(sheet, lastrow, lastcol);
  // A row at least, whose colour and symbol mark the layout for the import however few columns
  // the sheet uses (a first row as the sheet resets it reads back the same).
  lastrow = std::max(lastrow, 3);
  return gridtotext(lastrow, lastcol, [&sheet](int r, int c) { return sheet.cell(r + 1, c + 1); }).toStdString();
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

std::string rtftable(const DataSheet& sheet)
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
  }
  out += "\\pard\\par\r\n}\r\n";
  return out;
}

int writeText(Workbook& wb, const QString& filename) { return savefile(filename, sheettabtext(wb.sheet)); }

int writeRTF(Workbook& wb, const QString& filename) { return savefile(filename, rtftable(wb.sheet)); }
