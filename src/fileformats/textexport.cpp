#include "fileformats/textexport.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "fileformats/savefile.h"
#include "workbench/datasheet.h"
#include "workbench/readers.h"
#include "workbench/workbook.h"

namespace {

void usedbounds(const DataSheet& sheet, int& lastrow, int& lastcol)
{
  boundgrid(sheet, lastrow, lastcol);
  lastrow = std::max(lastrow, 2);
  lastcol = std::max(lastcol, 3);
}

QString shown(const DataSheet& sheet, int r, int c)
{
  return (r == 0 && c > 3) || (c == 0 && r > 2) ? sheet.displaytext(r, c) : sheet.cell(r, c);
}

QStringList celllines(const QString& text)
{
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

qsizetype characters(const QString& s) { return static_cast<qsizetype>(s.toUcs4().size()); }

} // namespace

std::string padtext(const DataSheet& sheet)
{
  int lastrow = 0, lastcol = 0;
  usedbounds(sheet, lastrow, lastcol);
  std::vector<qsizetype> width(static_cast<std::size_t>(lastcol) + 1, 0);
  for (int r = 0; r <= lastrow; ++r)
    for (int c = 0; c <= lastcol; ++c)
      for (const QString& l : celllines(shown(sheet, r, c)))
        width[static_cast<std::size_t>(c)] = std::max(width[static_cast<std::size_t>(c)], characters(l));
  QString out;
  for (int r = 0; r <= lastrow; ++r) {
    std::vector<QStringList> cells;
    qsizetype height = 1;
    for (int c = 0; c <= lastcol; ++c) {
      cells.push_back(celllines(shown(sheet, r, c)));
      height = std::max(height, cells.back().size());
    }
    for (qsizetype k = 0; k < height; ++k) {
      for (int c = 0; c <= lastcol; ++c) {
        const QStringList& l = cells[static_cast<std::size_t>(c)];
        const QString part = k < l.size() ? l[k] : QString();
        out += part;
        out += QString(width[static_cast<std::size_t>(c)] + 1 - characters(part), QLatin1Char(' '));
      }
      out += QStringLiteral("\r\n");
    }
  }
  return out.toStdString();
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

int writeText(Workbook& wb, const QString& filename) { return savefile(filename, padtext(wb.sheet)); }

int writeRTF(Workbook& wb, const QString& filename) { return savefile(filename, rtftable(wb.sheet)); }
