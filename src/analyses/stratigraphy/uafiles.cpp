/*
 * Converts grids of strings to TAB-separated text and back, and builds an SVG chart from a table
 * of codes. The conversions work on bytes in memory, with readgridfile and writegridfile adding
 * file access and messages around them. The chart is composed as one string by uachartsvg and
 * stored by saveuachart; both writers go through grwritesafely.
 */
#include "analyses/stratigraphy/uafiles.h"

#include <QIODevice>
#include <QFile>
#include <QRegularExpression>

#include "fileformats/filetext.h"
#include "graphics/grexport.h"
#include "graphics/grsave.h"
#include "workbench/dialogs.h"

namespace unitary {

namespace {

// An element without content on one line, closed by a blank and "/>".
QString element(const char* name, std::initializer_list<std::pair<const char*, QString>> attributes)
{
  // Attribute values go in as they are, which suits the numbers and fixed words passed below; free
  // text has to go through grxmlescape first.
  QString s = QLatin1Char('<') + QLatin1String(name);
  for (const auto& [k, v] : attributes) s += QLatin1Char(' ') + QLatin1String(k) + QStringLiteral("=\"") + v + QLatin1Char('"');
  return s + QStringLiteral(" />");
}

// Blanks removed at both ends; nothing else, so that no-break spaces, vertical tabs and form
// feeds in a name come back as they were written.
QString blanktrimmed(const QString& t)
{
  qsizetype b = 0, e = t.size();
  while (b < e && t[b] == QLatin1Char(' ')) ++b;
  while (e > b && t[e - 1] == QLatin1Char(' ')) --e;
  // For a text of blanks alone b has reached e, so the length is 0 and the result empty.
  return t.mid(b, e - b);
}

} // namespace

std::vector<QStringList> readgridtext(const QByteArray& content, int K, EightBitLines* eightbit)
{
  const QString text = QString::fromUtf8(datafiletext(content, eightbit));
  // CR LF stands first among the alternatives, so that the pair ends one line instead of two.
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  while (!lines.isEmpty() && blanktrimmed(lines.back()).isEmpty()) lines.removeLast();
  // Empty lines between filled ones stay as rows of empty cells and keep the later row numbers
  // right; those at the end are already gone.
  std::vector<QStringList> rows;
  for (const QString& line : lines) {
    QStringList tokens;
    if (line.contains(QLatin1Char('\t'))) {
      tokens = line.split(QLatin1Char('\t'));
      for (QString& t : tokens) t = blanktrimmed(t);
    } else {
      // A run of blanks counts as one separator, while two TABs in a row enclose an empty cell:
      // "a", two blanks, "b" gives two tokens, but with two TABs three.
      tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    QStringList row;
    for (int c = 0; c < K; ++c) {
      // Gives the row exactly K cells: missing ones become empty and surplus ones are dropped.
      // That includes the empty token after the closing TAB that gridfiletext writes; for K = 2
      // such a line splits into three tokens.
      const QString t = c < tokens.size() ? tokens[c] : QString();
      row << (t.startsWith(QLatin1Char('.')) ? QString() : t);
    }
    rows.push_back(row);
  }
  return rows;
}

QByteArray gridfiletext(const std::vector<QStringList>& rows, int K)
{
  // Stays -1 when no row is used, and the content is then empty. An unused row before the last
  // used one is still written, as "." cells, so the rows keep their places.
  int last = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    if (!rows[static_cast<std::size_t>(r)].value(0).isEmpty() || !rows[static_cast<std::size_t>(r)].value(1).isEmpty()) last = r;
  QByteArray out;
  for (int r = 0; r <= last; ++r) {
    for (int c = 0; c < K; ++c) {
      const QString cell = rows[static_cast<std::size_t>(r)].value(c);
      out += cell.isEmpty() ? QByteArray(".") : cell.toUtf8();
      out += '\t';
    }
    out += "\r\n";
  }
  return out;
}

bool readgridfile(const QString& path, int K, std::vector<QStringList>& rows)
{
  QFile f(path);
  // On failure rows is left as the caller passed it.
  if (!f.open(QIODevice::ReadOnly)) {
    dialogs().error(QStringLiteral("Could not open file"));
    return false;
  }
  EightBitLines eightbit;
  rows = readgridtext(f.readAll(), K, &eightbit);
  const QString note = eightbitnotice(eightbit);
  if (!note.isEmpty()) dialogs().information(note);
  return true;
}

bool writegridfile(const QString& path, int K, const std::vector<QStringList>& rows, QString& error)
{
  const QByteArray text = gridfiletext(rows, K);
  // write gives the number of bytes taken, or -1 on an error, so comparing with the full size also
  // catches a partly written text.
  return grwritesafely(path, error, [&](QIODevice& d) { return d.write(text) == text.size(); });
}

QString uachartsvg(const TarrayII& table, int U, int T, const QStringList& headers, bool discontinuities)
{
  // W and H just enclose the last cell. With T = 3 and U = 4 they are 170 and 180, and the last
  // square reaches from (152, 162) to (168, 178).
  const int R = U + 1, W = 20 * T + 110, H = 20 * R + 80;
  auto n = [](int v) { return QString::number(v); };
  QStringList out;
  out << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "viewBox=\"0 0 %1 %2\" width=\"100%\" height=\"100%\">")
             .arg(W)
             .arg(H);
  for (int i = 1; i <= T; ++i) {
    out << element("line", {{"x1", n(20 * i + 100)}, {"y1", n(100)}, {"x2", n(20 * i + 100)}, {"y2", n(H)},
                                 {"stroke-width", QStringLiteral("0.5")}, {"stroke", QStringLiteral("black")}});
    // The name is put in by the last arg, so a "%1" inside it is not taken for a place marker.
    // Escaping keeps characters such as "<" and "&" from breaking the XML.
    out << QStringLiteral("<text transform=\"translate(%1,96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
                          "text-anchor=\"end\">%2</text>")
               .arg(20 * i + 97)
               .arg(grxmlescape(headers.value(i - 1)));
  }
  for (int i = 1; i <= R - 1; ++i) {
    // Rows are drawn from the top down but numbered from the bottom up: with U = 4 the first row
    // is UA 4.
    const int u = U - i + 1;
    out << element("line", {{"x1", n(110)}, {"y1", n(20 * i + 90)}, {"x2", n(W)}, {"y2", n(20 * i + 90)},
                                 {"stroke-width", QStringLiteral("0.5")}, {"stroke", QStringLiteral("black")}});
    out << QStringLiteral("<text x=\"85\" y=\"%1\" font-size=\"16\" fill=\"black\" font-family=\"Arial\">%2</text>").arg(20 * i + 95).arg(u);
    for (int j = 1; j <= T; ++j) {
      const int v = table[static_cast<std::size_t>(u)][static_cast<std::size_t>(j)];
      // Top left corner of a 16 by 16 square centred where the two grid lines cross: x + 8 = 20 *
      // j + 100 and y + 8 = 20 * i + 90.
      const int x = 20 * j + 92, y = 20 * i + 82;
      // Code 1 gives a gray square, 2 a black one, and 3 a black one or a cross depending on
      // discontinuities. Other codes draw nothing, and the bare grid lines show there.
      if (v == 2 || v == 1 || (v == 3 && !discontinuities)) {
        out << element("rect", {{"x", n(x)}, {"y", n(y)}, {"width", n(16)}, {"height", n(16)},
                                     {"fill", v == 1 ? QStringLiteral("gray") : QStringLiteral("black")}, {"stroke", QStringLiteral("none")}});
      } else if (v == 3) {
        out << element("line", {{"x1", n(x)}, {"y1", n(y)}, {"x2", n(x + 16)}, {"y2", n(y + 16)},
                                     {"stroke-width", QStringLiteral("1")}, {"stroke", QStringLiteral("black")}});
        out << element("line", {{"x1", n(x + 16)}, {"y1", n(y)}, {"x2", n(x)}, {"y2", n(y + 16)},
                                     {"stroke-width", QStringLiteral("1")}, {"stroke", QStringLiteral("black")}});
      }
    }
  }
  out << QStringLiteral("</svg>");
  return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool saveuachart(const QString& path, const QString& svg, QString& error)
{
  const QByteArray bytes = svg.toUtf8();
  return grwritesafely(path, error, [&](QIODevice& d) { return d.write(bytes) == bytes.size(); });
}

} // namespace unitary
