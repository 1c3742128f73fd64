/*
 * Turns numbers, colours and text into SVG and PDF syntax, and writes or collects the result. SVG
 * text goes straight to grc->svgfile as UTF-8. PDF page content gathers in grc->pdfcontent, with
 * its byte count kept in step in pdfcontentlength, while other PDF lines go to the device through
 * grpdfline, which advances the caller's offset. Both device paths share writeall, which reports
 * failure by throwing GrWriteError. The ellipse and element builders only return strings and write
 * nothing.
 */
#include "graphics/grexport.h"

#include "graphics/grbasics.h"
#include "graphics/grcanvas.h"
#include "numerics/numbers.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QIODevice>

#include <cmath>

QString grnum(double x) { return QString::fromStdString(formatgeneral(x, 15, '.')); }

// The top byte, alpha, is dropped: 0xFF008000 gives rgb(0,128,0).
QString grsvgcolor(TAlphaColor c)
{
  return QStringLiteral("rgb(%1,%2,%3)").arg((c >> 16) & 0xFF).arg((c >> 8) & 0xFF).arg(c & 0xFF);
}

QString grpdfcolor(TAlphaColor c)
{
  // Each channel 0..255 becomes a fraction 0..1, so 128 gives 0.502.
  auto ch = [](unsigned v) { return QString::fromStdString(formatgeneral(v / 255.0, 3, '.')); };
  return ch((c >> 16) & 0xFF) + QLatin1Char(' ') + ch((c >> 8) & 0xFF) + QLatin1Char(' ') + ch(c & 0xFF);
}

QString grxmlescape(const QString& text)
{
  QString s = text;
  // The ampersand goes first; later it would also hit the ampersands of the references inserted
  // for the angle brackets.
  s.replace(QLatin1Char('&'), QStringLiteral("&#38;"));
  s.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
  s.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
  // Latin-1 letters become numeric references, é (233) giving &#233;, apart from the codes
  // excluded here. Characters above 255 stay as they are and reach the file as UTF-8.
  auto letter = [](int code) {
    return !(code < 192 || code > 255 || code == 208 || code == 215 || code == 222 || code == 223 ||
             code == 240 || code == 247 || code == 254);
  };
  QString out;
  out.reserve(s.size());
  for (QChar ch : s) {
    const int code = ch.unicode();
    if (letter(code)) out += QStringLiteral("&#%1;").arg(code);
    else out += ch;
  }
  return out;
}

QString grsvgfontfamily(grcontextP grc)
{
  // Resolving a family asks the font database: once per family name, not once per text.
  thread_local QString asked, value;
  // Tells a filled cache from a fresh one: without it an empty family name would match the initial
  // empty key and return an empty value.
  thread_local bool known = false;
  const QFont font = grfont(grc->font, grc->fontsize);
  const QString key = font.family();
  if (known && key == asked) return value;
  const QString family = QFontInfo(font).family();
  const QString lower = family.toLower();
  const char* generic = "sans-serif";
  // Fixed pitch is tested first, so it wins over a name containing "serif". The "sans" test keeps
  // names such as "Sans Serif" out of the serif group.
  if (QFontDatabase::isFixedPitch(family)) generic = "monospace";
  else if ((lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans"))) || lower.contains(QLatin1String("times")))
    generic = "serif";
  // A CSS string: any family name is safe quoted, with its quote and backslash escaped.
  QString quoted = family;
  // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
  // before a quote would be doubled too.
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  QString v = family.isEmpty() ? QString::fromLatin1(generic)
                               : QLatin1Char('\'') + quoted + QStringLiteral("', ") + QLatin1String(generic);
  // grxmlescape leaves double quotes alone, and one would end the attribute. They are replaced
  // after it, or the ampersand of &#34; would itself be escaped.
  v = grxmlescape(v).replace(QLatin1Char('"'), QStringLiteral("&#34;"));
  asked = key;
  value = v;
  known = true;
  return value;
}

QString grpdfescape(const QString& text)
{
  QString out;
  out.reserve(text.size() + 4);
  for (QChar ch : text) {
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('(') || ch == QLatin1Char(')')) out += QLatin1Char('\\');
    out += ch;
  }
  return out;
}

QByteArray grwin1252(const QString& text)
{
  // Code points of 0x80..0x9F in Windows-1252 (0 where the code is unused).
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    char b = '?';
    // U+0080..U+009F are not copied, because those byte values mean other characters in
    // Windows-1252.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      b = static_cast<char>(u);
    } else {
      for (int i = 0; i < 32; ++i)
        if (high[i] == u && u != 0) {
          b = static_cast<char>(0x80 + i);
          break;
        }
    }
    out.append(b);
  }
  return out;
}

namespace {

// A short write counts as a failure, and so does a null device.
void writeall(QIODevice* f, const QByteArray& bytes)
{
  if (!f || f->write(bytes) != bytes.size()) {
    throw GrWriteError(f ? f->errorString().isEmpty() ? std::string("Write error") : f->errorString().toStdString()
                         : std::string("No export file open"));
  }
}

} // namespace

void grsvgline(grcontextP grc, const QString& line) { writeall(grc->svgfile, line.toUtf8() + "\r\n"); }

void grsvgraw(grcontextP grc, const QString& text) { writeall(grc->svgfile, text.toUtf8()); }

// Nothing reaches the file here. The length is taken after conversion and includes CR LF, so "q"
// adds 3.
void grpdfop(grcontextP grc, const QString& s)
{
  const QByteArray b = grwin1252(s);
  grc->pdfcontent += b;
  grc->pdfcontent += "\r\n";
  grc->pdfcontentlength += b.size() + 2;
}

// The offset moves only after the write has succeeded, since writeall throws first.
void grpdfline(QIODevice* f, const QByteArray& s, long long& offset)
{
  writeall(f, s + "\r\n");
  offset += s.size() + 2;
}

// The text is escaped here and converted to Windows-1252 in grpdfop. There is no q/Q pair around
// it, so the fill colour stays set for the content that follows. The page resources must define
// the font name F1.
void grpdftext(grcontextP grc, const QString& text, double x, double y, TAlphaColor color, float size)
{
  grpdfop(grc, grpdfcolor(color) + QStringLiteral(" rg BT /F1 ") + grnumf(size) + QStringLiteral(" Tf ") + grnum(x) +
                   QLatin1Char(' ') + grnum(y) + QStringLiteral(" Td (") + grpdfescape(text) +
                   QStringLiteral(")Tj ET "));
}

namespace {

// Length of a curve handle as a fraction of the radius, with which four cubic curves closely
// follow an ellipse: radius 10 gives handles of 5.51784.
const double bezk = 0.551784;

// Opens a saved graphics state with q, which ellipsetail closes with Q; the two must be used as a
// pair. The prefix comes after q, so its settings end with the ellipse.
QString ellipsehead(const QString& prefix, bool stroke, bool fill, const QString& strokecolor,
                    const QString& fillcolor, double linewidth, bool transparent)
{
  QString s = QStringLiteral("q ");
  if (!prefix.isEmpty()) s += prefix + QLatin1Char(' ');
  // A width of 1 is PDF's initial line width and is not written, so it holds only while the
  // surrounding content has set no other.
  if (linewidth != 1) s += grnum(linewidth) + QStringLiteral(" w ");
  if (stroke) s += strokecolor + QStringLiteral(" RG ");
  if (fill) s += fillcolor + QStringLiteral(" rg ");
  if (transparent) s += QStringLiteral("/GS1 gs ");
  return s;
}

// Fill with stroke is tested before either alone: a painting operator uses up the path, so
// separate fill and stroke operators would leave the second with nothing to paint.
QString ellipsetail(bool stroke, bool fill, bool clip)
{
  QString s;
  if (clip) s = QStringLiteral("W n ");
  else if (fill && stroke) s = QStringLiteral("B ");
  else if (fill) s = QStringLiteral("f ");
  else if (stroke) s = QStringLiteral("S ");
  return s + QStringLiteral("Q ");
}

QString nums(std::initializer_list<double> v)
{
  QString s;
  for (double x : v) s += grnum(x) + QLatin1Char(' ');
  return s;
}

} // namespace

// Starts at the leftmost point and returns to it in four quarter curves, each given as two control
// points and an end point. The colours are operand text as grpdfcolor makes it; the operators are
// added in ellipsehead.
QString grpdfellipse(double cx, double cy, double rx, double ry, bool stroke, bool fill, bool clip,
                     const QString& strokecolor, const QString& fillcolor, double linewidth, bool transparent,
                     const QString& prefix)
{
  const double kx = bezk * rx, ky = bezk * ry;
  QString s = ellipsehead(prefix, stroke, fill, strokecolor, fillcolor, linewidth, transparent);
  s += nums({cx - rx, cy}) + QStringLiteral("m ");
  s += nums({cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry}) + QStringLiteral("c ");
  s += nums({cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy}) + QStringLiteral("c ");
  s += nums({cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry}) + QStringLiteral("c ");
  s += nums({cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy}) + QStringLiteral("c ");
  return s + ellipsetail(stroke, fill, clip);
}

QString grpdfrotellipse(grcontextP grc, double a, double b, double angle, double xa, double xb, double ya,
                        double yb, bool stroke, bool fill, bool clip, const QString& strokecolor,
                        const QString& fillcolor, double linewidth, bool transparent)
{
  // Halving before adding keeps the midpoint of two huge values from overflowing.
  const double cx = grpixels(xa / 2 + xb / 2, grc->xscalestart, grc->scalex) + 60;
  const double cy = grpixels(ya / 2 + yb / 2, grc->yscalestart, grc->scaley) + 70;
  const double th = angle * M_PI / 180, co = std::cos(th), si = std::sin(th);
  // Maps a point given along the ellipse's own axes to the page: rotated in data units first, then
  // scaled for each axis. With unequal scales the page angle therefore differs from the given one.
  // At 90 degrees (a, 0) lands at cy + a * scaley.
  auto pt = [&](double u, double v) {
    return grnum(cx + (u * co - v * si) * grc->scalex) + QLatin1Char(' ') +
           grnum(cy + (u * si + v * co) * grc->scaley) + QLatin1Char(' ');
  };
  const double ka = bezk * a, kb = bezk * b;
  QString s = ellipsehead(QString(), stroke, fill, strokecolor, fillcolor, linewidth, transparent);
  s += pt(-a, 0) + QStringLiteral("m ");
  s += pt(-a, kb) + pt(-ka, b) + pt(0, b) + QStringLiteral("c ");
  s += pt(ka, b) + pt(a, kb) + pt(a, 0) + QStringLiteral("c ");
  s += pt(a, -kb) + pt(ka, -b) + pt(0, -b) + QStringLiteral("c ");
  s += pt(-ka, -b) + pt(-a, -kb) + pt(-a, 0) + QStringLiteral("c ");
  return s + ellipsetail(stroke, fill, clip);
}

// Values go in unchanged, so the caller must already have escaped quotes, ampersands and angle
// brackets.
QString grsvgelement(const char* name, std::initializer_list<std::pair<const char*, QString>> attributes)
{
  QString s = QLatin1Char('<') + QLatin1String(name);
  for (const auto& [k, v] : attributes) s += QLatin1Char(' ') + QLatin1String(k) + QStringLiteral("=\"") + v + QLatin1Char('"');
  return s + QStringLiteral("/>");
}
