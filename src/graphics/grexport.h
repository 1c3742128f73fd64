#pragma once
// Helpers of the SVG and PDF writers: numbers, colours, escaping, the PDF page content and its
// ellipse paths. SVG lines are UTF-8; PDF text is Windows-1252 ("?" for what it lacks), one byte
// per character, so content lengths and object offsets count bytes.

#include <QByteArray>
#include <QString>

#include <stdexcept>

#include "graphics/grcontext.h"

// A failed write to the export file; grdraw ends the pass and reports it in exporterror.
class GrWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// General format, 15 significant digits, "." always.
QString grnum(double x);
// A single-precision value written as its double value (0.3 gives 0.300000011920929).
inline QString grnumf(float x) { return grnum(static_cast<double>(x)); }

QString grsvgcolor(TAlphaColor color);
inline QString svgcolor(TAlphaColor color) { return grsvgcolor(color); }
// Three channel fractions with 3 significant digits ("0.678 0.847 0.902").
QString grpdfcolor(TAlphaColor color);
inline QString pdfcolor(TAlphaColor color) { return grpdfcolor(color); }

QString grxmlescape(const QString& text);
// The font-family value of the graph's SVG texts: the family its bitmap is drawn in (the chosen
// one, or what stands in for it when it is not installed), then a generic family, escaped for an
// attribute.
QString grsvgfontfamily(grcontextP grc);
// A PDF literal string body: backslash and both parentheses escaped.
QString grpdfescape(const QString& text);
QByteArray grwin1252(const QString& text);

// One SVG line (CR LF appended) or raw SVG text without line end.
void grsvgline(grcontextP grc, const QString& line);
void grsvgraw(grcontextP grc, const QString& text);

// One line of PDF page content; pdfcontent is the older name.
void grpdfop(grcontextP grc, const QString& s);
inline void pdfcontent(grcontextP grc, const QString& s) { grpdfop(grc, s); }
// One line of the PDF file outside the content stream.
void grpdfline(QIODevice* f, const QByteArray& s, long long& offset);
void grpdftext(grcontextP grc, const QString& text, double x, double y, TAlphaColor color, float size);

QString grpdfellipse(double cx, double cy, double rx, double ry, bool stroke, bool fill, bool clip,
                     const QString& strokecolor, const QString& fillcolor, double linewidth,
                     bool transparent, const QString& prefix = QString());
QString grpdfrotellipse(grcontextP grc, double a, double b, double angle, double xa, double xb, double ya,
                        double yb, bool stroke, bool fill, bool clip, const QString& strokecolor,
                        const QString& fillcolor, double linewidth, bool transparent);

// An SVG element on one line: <name a="v" .../>.
QString grsvgelement(const char* name, std::initializer_list<std::pair<const char*, QString>> attributes);
